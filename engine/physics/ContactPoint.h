#pragma once

#include "engine/core/Vec3.h"

class Collider;

// One point of a contact, seen from the collider whose handler receives it: the normal points
// from the other collider towards this one; separation is negative while they overlap.
struct ContactPoint {
    Vec3 point;
    Vec3 normal;
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};
