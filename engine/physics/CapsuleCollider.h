#pragma once

#include "engine/physics/Collider.h"

// A capsule around center along a local axis (direction 0 x, 1 y, 2 z). height is the whole
// length, caps included; a height below twice the radius makes a sphere.
class CapsuleCollider final : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;
    float height = 2;
    int direction = 1;

    static void Fields(FieldSet<CapsuleCollider>& f) {
        ColliderFields(f);
        f.Field("center", &CapsuleCollider::center);
        f.Field("radius", &CapsuleCollider::radius, {0, 1e6});
        f.Field("height", &CapsuleCollider::height, {0, 1e6});
        f.Field("direction", &CapsuleCollider::direction, {0, 2});
    }

    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Capsule;
        s.center = center;
        s.radius = radius;
        s.height = height;
        s.direction = direction;
        return s;
    }
};
