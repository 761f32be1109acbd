#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Vec3.h"
#include "engine/physics/BulletIncludes.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"

class BulletWorld;
class Collider;
class PhysicsSync;
struct BodyState;
struct ColliderState;
struct PhysicsObjectInfo;
struct SceneRecords;

// Rays and sphere overlaps. A query reads and never writes: it walks Bullet's bounding-volume
// trees as the last step left them and passes by the objects whose records say they changed
// since (PhysicsObjectInfo::overlaid), testing those colliders as they are now from the records
// instead. So a query sees every change code made at once, and the next step computes exactly
// what it would have without the query. Buffers are kept between queries: a query allocates
// nothing once they have grown.
class PhysicsQueries {
public:
    PhysicsQueries(BulletWorld& bullet, PhysicsSync& sync, const SceneRecords& records);

    bool queriesHitTriggers = true;

    // The nearest hit, or with anyHit the first one found.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                      QueryTriggerInteraction triggers, bool anyHit);
    // The colliders overlapping the sphere, in creation order, into `out` (cleared first).
    void OverlapSphere(Vec3 centre, float radius, int layerMask, QueryTriggerInteraction triggers,
                       std::vector<Collider*>& out);
    bool CheckSphere(Vec3 centre, float radius, int layerMask, QueryTriggerInteraction triggers);
    // Takes in code's changes now, as every query does first.
    void TakeIn();

private:
    struct Query;
    bool HitTriggers(QueryTriggerInteraction triggers) const;
    // Fills _found; true when it found any.
    bool Sphere(Vec3 centre, float radius, int layerMask, QueryTriggerInteraction triggers, bool anyHit);
    void Walk(Query& q);
    void Object(Query& q, const btCollisionObject& object);
    void Overlay(Query& q);
    void Test(Query& q, ColliderState& c, const btCollisionShape& shape, const btTransform& pose);
    bool RayExact(Query& q, ColliderState& c, const btCollisionShape& shape, const btTransform& pose);
    bool SphereTouches(const btCollisionShape& shape, const btTransform& pose, const btVector3& centre,
                       btScalar radius);
    template <typename Fn>
    static void EachSolid(const BodyState& b, const btTransform& pose, Fn fn);
    void Refresh(ColliderState& c);
    // Brings _overlay up to the pending colliders as they are now.
    void SyncOverlay();

    BulletWorld& _bullet;
    PhysicsSync& _sync;
    const SceneRecords& _records;
    std::vector<const btDbvtNode*> _stack;  // the tree walk's, grown (rarely) by doubling
    std::vector<ColliderState*> _found;
    // The pending colliders' query views in the pending list's order, packed so that a query's
    // pass over them reads one array: a query between steps meets a dozen or more of them.
    struct OverlayEntry {
        btVector3 min, max;
        uint32_t layerBit = 0;  // none when it would not be in the world
        bool trigger = false;
        ColliderState* collider = nullptr;
    };
    std::vector<OverlayEntry> _overlay;
    uint64_t _overlayGeneration = ~uint64_t{0};
    // A stand-in for the object a collider belongs to, and the probe sphere, for Bullet's own tests.
    btCollisionObject _target;
    btCollisionObject _probe;
    btSphereShape _probeShape{1};
};
