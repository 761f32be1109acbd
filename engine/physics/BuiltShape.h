#pragma once

#include <memory>
#include <string>

#include "engine/core/Vec3.h"
#include "engine/physics/BulletIncludes.h"
#include "engine/physics/ColliderShape.h"

class Collider;

// Bullet's shape for what a collider describes at a scale. A mesh shape refers to its mesh data,
// so the data is kept beside it and must outlive it.
struct BuiltShape {
    std::unique_ptr<btTriangleMesh> meshData;
    std::unique_ptr<btCollisionShape> shape;

    // A fault in the description (an unknown mesh, a bad capsule axis) is written to `error`, when
    // given, and the shape is built as well as it can be (or not at all).
    static BuiltShape Build(const ColliderShape& described, Vec3 scale, const Collider& collider, std::string* error);
};
