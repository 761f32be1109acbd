#pragma once

#include "engine/Engine.h"

class Race;
class Rigidbody;
struct Collision;

// A heavy cheese that waits frozen until the race runs, then rolls down the course (towards
// lower z), driven until it passes 5 units/s, and trips characters only while that fast.
class Cheeze : public Component {
public:
    Ref<Rigidbody> rig;
    Ref<Race> race;

    static void Fields(FieldSet<Cheeze>&) {}

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;

    static constexpr float kTripSpeed = 5;
    static constexpr float kDrive = 10;
};
