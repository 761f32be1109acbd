#pragma once

#include <vector>

#include "engine/core/Vec3.h"

// A triangle mesh for a MeshCollider: vertices in the collider's local space, three vertex indices
// per triangle. Shared and never changed once made, so a shape can be rebuilt from it at any time.
struct TriangleMesh {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
};
