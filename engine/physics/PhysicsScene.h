#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Vec3.h"
#include "engine/physics/BodyState.h"
#include "engine/physics/ColliderState.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/StatePool.h"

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
    void MarkCollidersDirty() { _collidersDirty = true; }
    // Brings Bullet's bounds of what code moved up to date, for queries (a step does it itself).
    void RefreshBounds();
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
    static btTransform ObjectPoseOf(const BodyState& b) { return b.bt->getWorldTransform() * b.offsetInverse; }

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
    void BuildShape(ColliderState& c, const ColliderShape& described, Vec3 scale);
    void BuildLone(ColliderState& c);
    void MoveLone(ColliderState& c);
    void TakeOut(BodyState& b);
    void RebuildBody(BodyState& b);
    void ApplyMass(BodyState& b);
    void ApplyGravity(BodyState& b);
    void ApplyConstraints(BodyState& b);
    btTransform ColliderWorldPose(const ColliderState& c) const;
    btTransform LocalPoseInBody(const ColliderState& c) const;
    void Moved(btRigidBody& object);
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
    StatePool<ColliderState> _colliderPool;
    std::vector<ColliderState*> _colliders;  // in the order they joined
    std::unordered_map<const Transform*, BodyState*> _bodyAt;
    bool _bodiesChanged = false;  // every collider looks for its body again
    bool _collidersDirty = true;  // a collider was added or retuned since the last sync
    uint64_t _syncedStamp = ~uint64_t{0};  // the host's transform stamp at the last sync
    // Objects code moved since Bullet last updated their bounds; queries refresh them, a step does.
    std::vector<btCollisionObject*> _staleBounds;
    ContactTracker _contacts;
    // Kept between steps to save allocations.
    std::vector<BodyState*> _writeBack;
    std::vector<ContactTracker::Touch> _touches;
    std::vector<ContactPoint> _points;
};
