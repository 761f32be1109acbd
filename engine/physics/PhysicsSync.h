#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/physics/BodyState.h"
#include "engine/physics/BulletIncludes.h"
#include "engine/physics/ColliderState.h"

class BulletWorld;
class Host;
class Transform;
struct SceneRecords;

// Brings code's changes to Bullet, visiting only what changed. Bodies and colliders watch their
// transforms (Transform::Watch): a move, a re-parenting or a layer change lands in the host's list
// of changed transforms, and a tuning change, a join or a leave is marked at once. TakeChanges
// turns the list into pending records without touching Bullet, so queries can take it in as
// often as they like; Apply, before each step, pushes every pending record to Bullet in creation
// order. Only what leaves (taken out at once) and the world's settings (gravity, the layer
// matrix) reach Bullet anywhere else, and never from a query.
class PhysicsSync {
public:
    PhysicsSync(Host& host, BulletWorld& bullet, SceneRecords& records);

    void Joined(BodyState& b);
    void Leaving(BodyState& b);
    void Joined(ColliderState& c);
    void Leaving(ColliderState& c);
    // A collider's tuning value changed.
    void Retuned(ColliderState& c);

    // Marks what the host's changed transforms carry as pending.
    void TakeChanges();
    // Pushes every pending change to Bullet; before each step.
    void Apply();
    // After the step's write-back: what our own write-back moved is not a change by code, but what
    // rides on a moved body (a trigger below a character) must follow it. `written` is what the
    // write-back moved, whose Bullet bounds now lag behind until the next step.
    void TakeWriteBack(const std::vector<BodyState*>& written);
    // Called by the step before Bullet updates the bounds of what it moves.
    void ForgetStepped();

    // What queries test from the records rather than from Bullet's bounds. The list only grows
    // while its generation stays the same.
    const std::vector<ColliderState*>& pendingColliders() const { return _pendingColliders; }
    uint64_t pendingGeneration() const { return _pendingGeneration; }
    // Pending colliders whose query view went stale after queries had refreshed it, since the last call.
    std::vector<ColliderState*>& staleViews() { return _staleViews; }
    // A body the last step moved, with its bounds where the step left it.
    struct Stepped {
        btVector3 min, max;
        uint32_t solidLayers;
        BodyState* body;
    };
    const std::vector<Stepped>& steppedBodies() const { return _stepped; }
    // Takes the stepped bodies' bounds, once after a step and only if a query asks: a step
    // without queries needs none. A pending body is left out (queries test it from the records).
    void BoundStepped();

    // A fault in a collider's shape, once for as long as it lasts.
    void ReportShapeError(ColliderState& c, const std::string& error);
    void SetGravity(const btVector3& g);
    // The shape of a body without solid colliders.
    btCollisionShape& emptyShape() { return _emptyShape; }
    // Where the collider is in its world as it is now, for queries.
    static btTransform CurrentPose(const Transform& t, Vec3 center);

private:
    void Visit(Transform& changed, bool afterWriteBack);
    void MarkMoved(ColliderState& c);
    void MarkMoved(BodyState& b);
    void MarkPending(ColliderState& c);
    void MarkPending(BodyState& b);

    void SyncCollider(ColliderState& c);
    void SyncBody(BodyState& b);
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
    void ReportError(const std::string& text);

    Host& _host;
    BulletWorld& _bullet;
    SceneRecords& _records;
    btEmptyShape _emptyShape;
    bool _applying = false;
    std::vector<ColliderState*> _pendingColliders;
    uint64_t _pendingGeneration = 0;
    std::vector<ColliderState*> _staleViews;
    std::vector<BodyState*> _pendingBodies;
    std::vector<Stepped> _stepped;
    bool _steppedBounded = true;
    std::vector<Transform*> _walk;  // kept between calls to save allocations
};
