#pragma once

#include <cstdint>

struct BodyState;
struct ColliderState;

// What the broadphase filter and the queries need to know about one Bullet collision object,
// reached through its user pointer.
struct PhysicsObjectInfo {
    BodyState* body = nullptr;          // the rigid body it is or belongs to
    ColliderState* collider = nullptr;  // set when the object is a single collider of its own
    int layer = 0;
    bool trigger = false;
    bool dynamic = false;        // a body that is not kinematic
    bool collides = true;        // false for a body with no solid collider
    uint32_t solidLayers = ~0u;  // for a body: the layers of its solid colliders, so queries can pass it by
    // Queries test this object's colliders from the physics layer's own record, not from Bullet's
    // bounds: code changed them since the last step, or the step moved them after Bullet's bounds.
    bool overlaid = false;
};
