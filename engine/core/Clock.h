#pragma once

#include <cstdint>

// A host's clock. Game time is scaled by timeScale; real time is not. Real time is whatever the
// host is driven with: the wall clock in a window, the frame clock headless and in tests.
struct Clock {
    float deltaTime = 0;  // scaled, clamped to maximumDeltaTime
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1;
    double time = 0;       // scaled seconds since start
    double fixedTime = 0;  // time of the last physics step
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    uint64_t frameCount = 0;
    uint64_t physicsStepCount = 0;
    int targetFrameRate = -1;  // -1: the platform's default
    bool inFixedStep = false;  // a physics step is running: time reads as fixedTime
};
