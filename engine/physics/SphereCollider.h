#pragma once

#include "engine/physics/Collider.h"

// A sphere around center; the largest axis of the object's scale scales the radius.
class SphereCollider final : public Collider {
    Vec3 _center;          // "center"
    float _radius = 0.5f;  // "radius"

public:
    static void Fields(FieldSet<SphereCollider>& f) {
        ColliderFields(f);
        f.Field("center", &SphereCollider::_center);
        f.Field("radius", &SphereCollider::_radius, {0, 1e6});
    }

    Vec3 center() const { return _center; }
    void SetCenter(Vec3 center) { Retune(_center, center); }
    float radius() const { return _radius; }
    void SetRadius(float radius) { Retune(_radius, radius); }

    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Sphere;
        s.center = _center;
        s.radius = _radius;
        return s;
    }
};
