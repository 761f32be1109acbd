#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Vec3.h"

// A triangle mesh for a MeshCollider: vertices in the collider's local space, three vertex indices
// per triangle. Shared and never changed once made, so a shape can be rebuilt from it at any time.
struct TriangleMesh {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
};

// What a collider asks the physics world to build, in the collider object's local space before
// its scale. The world compares it with what it built last to see run-time changes.
struct ColliderShape {
    enum class Kind : uint8_t { None, Box, Sphere, Capsule, Mesh };

    Kind kind = Kind::None;
    Vec3 center;
    Vec3 size;           // box
    float radius = 0;    // sphere, capsule
    float height = 0;    // capsule, caps included
    int direction = 1;   // capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const TriangleMesh> mesh;

    bool operator==(const ColliderShape& o) const = default;
};
