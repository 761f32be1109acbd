#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Vec3.h"
#include "engine/physics/BulletIncludes.h"
#include "engine/physics/ColliderShape.h"
#include "engine/physics/PhysicsObjectInfo.h"

class Collider;
class GameObject;
class Transform;
struct BodyState;

// The physics world's side of one Collider, from its OnEnable to its OnDisable.
struct ColliderState {
    // Solid: part of its body's shape. Lone: a Bullet object of its own (static or moved world
    // geometry, and every trigger). None: nothing to build.
    enum class Placement : uint8_t { None, Solid, Lone };

    GameObject* object = nullptr;
    Transform* transform = nullptr;
    ColliderState* nextHere = nullptr;  // the next collider on the same object
    int layer = 0;
    bool resolve = true;   // look for the body it belongs to again
    bool changed = false;  // a tuning value changed
    bool root = false;     // the transform had no parent when last seen
    bool pending = false;  // to be brought to Bullet before the next step
    bool moved = false;    // code moved its transform (or one above it) since the last step

    Collider* component = nullptr;
    uint64_t order = 0;  // the component's instance id: creation order
    BodyState* body = nullptr;

    // The built shape and what it was built from.
    ColliderShape described;
    Vec3 scale;
    bool shapeBuilt = false;
    std::unique_ptr<btTriangleMesh> meshData;  // before shape: the mesh shape refers to it
    std::unique_ptr<btCollisionShape> shape;

    Placement placement = Placement::None;
    bool trigger = false;
    float friction = 0;
    float restitution = 0;
    btTransform localPose = btTransform::getIdentity();  // solid: the collider's frame in the body object's frame
    std::unique_ptr<btRigidBody> lone;
    bool loneKinematic = false;
    bool everMoved = false;
    PhysicsObjectInfo info;
    bool reportedMeshOnDynamicBody = false;
    std::string reportedShapeError;  // what was last said about its shape, so it is said once

    // While pending, queries test it as it is now rather than as Bullet has it.
    struct QueryView {
        bool fresh = false;
        size_t overlaySlot = 0;  // where the queries' packed copy of this view is
        bool included = false;   // it would be in the world: it has a shape, and no dynamic body carries a mesh
        int layer = 0;
        bool trigger = false;
        const btCollisionShape* shape = nullptr;  // the built shape, or ownShape when the shape changed
        btTransform pose = btTransform::getIdentity();
        btVector3 min{0, 0, 0}, max{0, 0, 0};
        ColliderShape described;  // what ownShape was built from
        Vec3 scale;
        std::unique_ptr<btTriangleMesh> ownMeshData;
        std::unique_ptr<btCollisionShape> ownShape;
    } query;
};
