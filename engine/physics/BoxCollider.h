#pragma once

#include "engine/physics/Collider.h"

// A box around center, size along the object's local axes (scaled by the object's scale).
class BoxCollider final : public Collider {
    Vec3 _center;              // "center"
    Vec3 _size = Vec3::One();  // "size"

public:
    static void Fields(FieldSet<BoxCollider>& f) {
        ColliderFields(f);
        f.Field("center", &BoxCollider::_center);
        f.Field("size", &BoxCollider::_size);
    }

    Vec3 center() const { return _center; }
    void SetCenter(Vec3 center) { Retune(_center, center); }
    Vec3 size() const { return _size; }
    void SetSize(Vec3 size) { Retune(_size, size); }

    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Box;
        s.center = _center;
        s.size = _size;
        return s;
    }
};
