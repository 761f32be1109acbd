#pragma once

struct BodyState;
struct ColliderState;

// What the physics world has on one transform, reached from the transform itself.
struct TransformWatch {
    BodyState* body = nullptr;           // an object has one body; a second is left out
    ColliderState* colliders = nullptr;  // the first; the rest follow ColliderState::nextHere
};
