#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/physics/BulletIncludes.h"

class ContactGatherer;
struct PhysicsObjectInfo;

// Bullet's dispatcher, knowing who decides the pairs it does not hand to Bullet's own contact
// generation (trigger overlaps).
class PairDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    ContactGatherer* gatherer = nullptr;
};

// Bullet's side of one host's physics: the dynamics world with its broadphase, dispatcher and
// solver, and the layer matrix that filters its pairs. What the filter needs of an object is kept
// in its proxy's group and mask (see ProxyGroup), so most pairs are decided inside the broadphase.
class BulletWorld {
public:
    BulletWorld();
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    btDiscreteDynamicsWorld& world() { return *_world; }
    PairDispatcher& dispatcher() { return *_dispatcher; }
    btDbvtBroadphase& broadphase() { return *_broadphase; }
    // The layer matrix's pair filter, which reads the objects' PhysicsObjectInfo.
    btOverlapFilterCallback& filter() { return *_filter; }

    // Puts an object in with its layer's filter and wakes what rests on it.
    void AddObject(btRigidBody& object);
    void RemoveObject(btRigidBody& object);
    // Bodies resting on something that appears, changes or goes must notice; Bullet would leave them asleep.
    void WakeNeighbours(btCollisionObject& object);

    // Bit b of ignoredLayers(a): layers a and b do not touch. True when the matrix changed.
    bool SetIgnoreLayerCollision(int a, int b, bool ignore);
    uint32_t ignoredLayers(int a) const { return _ignore[static_cast<size_t>(a)]; }

private:
    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<PairDispatcher> _dispatcher;
    std::unique_ptr<btDbvtBroadphase> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;
    std::unique_ptr<btOverlapFilterCallback> _filter;
    std::array<uint32_t, 32> _ignore{};
};

inline const PhysicsObjectInfo* InfoOf(const btCollisionObject* o) {
    return static_cast<const PhysicsObjectInfo*>(o->getUserPointer());
}
