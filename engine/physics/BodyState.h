#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/BulletIncludes.h"
#include "engine/physics/PhysicsObjectInfo.h"
#include "engine/physics/RigidbodyConstraints.h"

class GameObject;
class Rigidbody;
class Transform;
struct ColliderState;

// The physics world's side of one Rigidbody, from its OnEnable to its OnDisable.
struct BodyState {
    Rigidbody* component = nullptr;
    GameObject* object = nullptr;
    Transform* transform = nullptr;
    uint64_t order = 0;  // the component's instance id: creation order
    std::unique_ptr<btRigidBody> bt;
    std::unique_ptr<btCompoundShape> compound;        // when the body has more than one solid collider
    std::vector<ColliderState*> solids;               // in creation order, which is the compound's child order
    btTransform offset = btTransform::getIdentity();  // the Bullet body's frame in the object's frame
    btTransform offsetInverse = btTransform::getIdentity();
    PhysicsObjectInfo info;
    bool root = false;  // the transform had no parent when last seen
    bool inWorld = false;
    bool dirty = true;         // the shape or the kind of body must be rebuilt before the next use
    bool pending = false;      // to be brought to Bullet before the next step
    bool moved = false;        // code moved its transform (or one above it) since the last step
    bool teleported = false;   // put there by Rigidbody::SetPosition/SetRotation: no move between
    bool stepped = false;      // the last step moved it: Bullet's bounds lag behind its pose
    bool writtenBack = false;  // the step being finished wrote it back

    // What Bullet was last given.
    float mass = 0;
    bool kinematic = false;
    bool useGravity = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    int layer = 0;

    // Queued for the next step.
    btVector3 force{0, 0, 0}, acceleration{0, 0, 0}, impulse{0, 0, 0}, velocityChange{0, 0, 0};
    btVector3 torque{0, 0, 0}, angularAcceleration{0, 0, 0}, angularImpulse{0, 0, 0}, angularVelocityChange{0, 0, 0};
    std::optional<btVector3> movePosition;
    std::optional<btQuaternion> moveRotation;
    bool movedThisStep = false;

    btVector3 stepStartVelocity{0, 0, 0};  // for the relative velocity of contacts
};

// Bullet's linear and angular factors for frozen axes.
inline btVector3 LinearMask(RigidbodyConstraints c) {
    using C = RigidbodyConstraints;
    return {HasAll(c, C::FreezePositionX) ? 0.0f : 1.0f, HasAll(c, C::FreezePositionY) ? 0.0f : 1.0f,
            HasAll(c, C::FreezePositionZ) ? 0.0f : 1.0f};
}
inline btVector3 AngularMask(RigidbodyConstraints c) {
    using C = RigidbodyConstraints;
    return {HasAll(c, C::FreezeRotationX) ? 0.0f : 1.0f, HasAll(c, C::FreezeRotationY) ? 0.0f : 1.0f,
            HasAll(c, C::FreezeRotationZ) ? 0.0f : 1.0f};
}
