#pragma once

#include <cstdint>
#include <memory>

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

    // What every step looks at first, together.
    GameObject* object = nullptr;
    Transform* transform = nullptr;
    uint64_t seenStamp = 0;
    int layer = 0;
    bool resolve = true;   // look for the body it belongs to again
    bool changed = false;  // a tuning value changed
    bool root = false;     // the transform had no parent when last seen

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
};
