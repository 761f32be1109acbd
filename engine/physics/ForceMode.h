#pragma once

// How AddForce and AddTorque read their vector. Force and Acceleration act over one physics step;
// Impulse and VelocityChange act at once. Force and Impulse divide by the mass, the others ignore it.
enum class ForceMode {
    Force,
    Acceleration,
    Impulse,
    VelocityChange,
};
