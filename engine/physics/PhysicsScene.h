#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Vec3.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/ContactGatherer.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/PhysicsQueries.h"
#include "engine/physics/PhysicsSync.h"
#include "engine/physics/SceneRecords.h"

class Collider;
class Host;
class Rigidbody;

// One host's physics on Bullet: the records that tie Bullet's objects to the host's components,
// and the step. Its parts: PhysicsSync brings code's changes to Bullet, PhysicsQueries answers
// rays and overlaps without changing anything, ContactGatherer and ContactTracker turn a step's
// contacts into notifications. Everything runs in creation order, so the same scene steps the
// same way every time, whatever was queried in between.
class PhysicsScene {
public:
    explicit PhysicsScene(Host& host);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    // A collider's tuning value changed.
    void Retuned(Collider& collider);

    // One fixed step: code's changes, queued forces and moves, Bullet's step, write-back, drag, notifications.
    void Step(float dt);

    Vec3 gravity() const;
    void SetGravity(Vec3 g);
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const { return (_bullet.ignoredLayers(a) >> b) & 1u; }

    PhysicsQueries& queries() { return _queries; }
    // Bullet's own world, for benchmarks that set the same world beside it.
    BulletWorld& bullet() { return _bullet; }
    PhysicsSync& sync() { return _sync; }

    // For the components.
    Rigidbody* AttachedBodyOf(const Collider& collider) const;
    // The object's frame of a body as Bullet has it.
    static btTransform ObjectPoseOf(const BodyState& b) { return b.bt->getWorldTransform() * b.offsetInverse; }

    size_t bodyCount() const { return _records.bodies.size(); }
    size_t colliderCount() const { return _records.colliders.size(); }
    // Bullet objects in the world, for tests that check nothing is left behind.
    int bulletObjectCount() const;

private:
    void ApplyQueued(float dt);
    void WriteBack(float dt);

    Host& _host;
    BulletWorld _bullet;
    SceneRecords _records;
    PhysicsSync _sync;
    PhysicsQueries _queries;
    ContactGatherer _gatherer;
    ContactTracker _contacts;
    std::vector<BodyState*> _writeBack;  // kept between steps to save allocations
};
