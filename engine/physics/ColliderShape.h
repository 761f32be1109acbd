#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Vec3.h"
#include "engine/physics/TriangleMesh.h"

// What a collider asks the physics world to build, in the collider object's local space before
// its scale. The world compares it with what it built last to see run-time changes.
struct ColliderShape {
    enum class Kind : uint8_t { None, Box, Sphere, Capsule, Mesh };

    Kind kind = Kind::None;
    Vec3 center;
    Vec3 size;          // box
    float radius = 0;   // sphere, capsule
    float height = 0;   // capsule, caps included
    int direction = 1;  // capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const TriangleMesh> mesh;

    bool operator==(const ColliderShape& o) const = default;
};
