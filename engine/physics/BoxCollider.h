#pragma once

#include "engine/physics/Collider.h"

// A box around center, size along the object's local axes (scaled by the object's scale).
class BoxCollider final : public Collider {
public:
    Vec3 center;
    Vec3 size = Vec3::One();

    static void Fields(FieldSet<BoxCollider>& f) {
        ColliderFields(f);
        f.Field("center", &BoxCollider::center);
        f.Field("size", &BoxCollider::size);
    }

    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Box;
        s.center = center;
        s.size = size;
        return s;
    }
};
