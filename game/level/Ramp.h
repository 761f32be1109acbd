#pragma once

#include "engine/Engine.h"

class Collider;
struct Collision;

// Keeps accelerating every rigid body that rests on it by Direction x Acceleration; with the
// default Direction it does nothing.
class Ramp : public Component {
public:
    Vec3 Direction;
    float Acceleration = 5;

    static void Fields(FieldSet<Ramp>& f) {
        f.Field("Direction", &Ramp::Direction);
        f.Field("Acceleration", &Ramp::Acceleration);
    }

    void OnCollisionStay(const Collision& collision) override;
    void OnTriggerStay(Collider& other) override;
};
