/*
 * Draws a side once at the start, then pushes the body that way on every physics step.
 */
#include "game/level/Swing.h"

#include <fmt/core.h>

#include "engine/physics/Rigidbody.h"

void Swing::Start() {
    rig = GetComponent<Rigidbody>();
    if (!rig) Debug::LogWarning(fmt::format("{}: Swing has no Rigidbody to push", gameObject().name));
    // The integer range leaves out its upper end, so the draw is 0 or 1 at even odds.
    isSwingingLeft = Random::Range(0, 2) == 1;
}

void Swing::FixedUpdate() {
    if (Rigidbody* body = rig.Get())
        body->AddForce((isSwingingLeft ? Vec3::Left() : Vec3::Right()) * SwingForce, ForceMode::Acceleration);
}
