#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Vec3.h"
#include "engine/physics/BodyState.h"
#include "engine/physics/ColliderState.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"

class Collider;
class Host;
class Rigidbody;
class Transform;

// The Bullet side of a PhysicsWorld: one btDiscreteDynamicsWorld per host and the records that tie
// Bullet's objects to the host's components. Code changes reach Bullet in Sync, which runs before
// every step and every query: transforms whose WorldChangeStamp rose, changed fields, layers,
// shapes and colliders that joined or left. Everything runs in creation order, so the same scene
// steps the same way every time.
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

    // Pushes code changes to Bullet.
    void Sync();
    // One fixed step: sync, queued forces and moves, Bullet's step, write-back, drag, notifications.
    void Step(float dt);

    Vec3 gravity() const;
    void SetGravity(Vec3 g);
    bool queriesHitTriggers = true;
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const { return (_ignore[a] >> b) & 1u; }

    std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, int layerMask, QueryTriggerInteraction triggers);
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                      QueryTriggerInteraction triggers);

    // For the components.
    Rigidbody* AttachedBodyOf(const Collider& collider) const;
    // The object's frame of a body as Bullet has it.
    static btTransform ObjectPoseOf(const BodyState& b) { return b.bt->getWorldTransform() * b.offset.inverse(); }

    size_t bodyCount() const { return _bodies.size(); }
    size_t colliderCount() const { return _colliders.size(); }
    // Bullet objects in the world, for tests that check nothing is left behind.
    int bulletObjectCount() const;

private:
    void SyncCollider(ColliderState& c);
    void SyncBody(BodyState& b);
    BodyState* FindBody(Transform& t) const;
    ColliderState::Placement WantedPlacement(ColliderState& c);
    void SetPlacement(ColliderState& c, ColliderState::Placement placement);
    void BuildShape(ColliderState& c, const ColliderShape& spec, Vec3 scale);
    void BuildLone(ColliderState& c);
    void MoveLone(ColliderState& c);
    void TakeOut(BodyState& b);
    void RebuildBody(BodyState& b);
    void ApplyMass(BodyState& b);
    void ApplyGravity(BodyState& b);
    void ApplyConstraints(BodyState& b);
    btTransform ColliderWorldPose(const ColliderState& c) const;
    btTransform LocalPoseInBody(const ColliderState& c) const;
    void AddObject(btRigidBody& object);
    void RemoveObject(btRigidBody& object);
    void WakeNeighbours(btCollisionObject& object);
    void ReportError(const std::string& text);

    void ApplyQueued(float dt);
    void WriteBack(float dt);
    void GatherContacts();
    ColliderState* StateAt(const PhysicsObjectInfo& info, int childIndex) const;
    btVector3 VelocityOf(const PhysicsObjectInfo& info) const;
    bool Accepts(const ColliderState& c, int layerMask, bool hitTriggers) const;
    bool HitTriggers(QueryTriggerInteraction triggers) const;

    Host& _host;
    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btDbvtBroadphase> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;
    std::unique_ptr<btOverlapFilterCallback> _filter;
    btEmptyShape _emptyShape;

    std::array<uint32_t, 32> _ignore{};  // bit b of _ignore[a]: layers a and b do not touch
    std::vector<std::unique_ptr<BodyState>> _bodies;        // in the order they joined
    std::vector<std::unique_ptr<ColliderState>> _colliders; // in the order they joined
    bool _bodiesChanged = false;  // every collider looks for its body again
    ContactTracker _contacts;
    std::vector<BodyState*> _writeBack;  // kept between steps to save allocations
};
