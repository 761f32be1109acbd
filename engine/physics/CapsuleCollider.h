#pragma once

#include "engine/physics/Collider.h"

// A capsule around center along a local axis (direction 0 x, 1 y, 2 z). height is the whole
// length, caps included; a height below twice the radius makes a sphere.
class CapsuleCollider final : public Collider {
    Vec3 _center;          // "center"
    float _radius = 0.5f;  // "radius"
    float _height = 2;     // "height"
    int _direction = 1;    // "direction"

public:
    static void Fields(FieldSet<CapsuleCollider>& f) {
        ColliderFields(f);
        f.Field("center", &CapsuleCollider::_center);
        f.Field("radius", &CapsuleCollider::_radius, {0, 1e6});
        f.Field("height", &CapsuleCollider::_height, {0, 1e6});
        f.Field("direction", &CapsuleCollider::_direction, {0, 2});
    }

    Vec3 center() const { return _center; }
    void SetCenter(Vec3 center) { Retune(_center, center); }
    float radius() const { return _radius; }
    void SetRadius(float radius) { Retune(_radius, radius); }
    float height() const { return _height; }
    void SetHeight(float height) { Retune(_height, height); }
    int direction() const { return _direction; }
    void SetDirection(int direction) { Retune(_direction, direction); }

    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Capsule;
        s.center = _center;
        s.radius = _radius;
        s.height = _height;
        s.direction = _direction;
        return s;
    }
};
