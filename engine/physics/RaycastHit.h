#pragma once

#include "engine/core/Vec3.h"

class Collider;
class Rigidbody;
class Transform;

// Where a ray met a collider. The pointers are valid for the frame the query ran in.
struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;

    // The body the collider belongs to, or null for a collider of the static world.
    Rigidbody* rigidbody() const;
    // The body's transform if there is one, else the collider's.
    Transform* transform() const;
};
