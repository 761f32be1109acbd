#pragma once

#include "engine/physics/Collider.h"

// A sphere around center; the largest axis of the object's scale scales the radius.
class SphereCollider final : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;

    static void Fields(FieldSet<SphereCollider>& f) {
        ColliderFields(f);
        f.Field("center", &SphereCollider::center);
        f.Field("radius", &SphereCollider::radius, {0, 1e6});
    }

    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Sphere;
        s.center = center;
        s.radius = radius;
        return s;
    }
};
