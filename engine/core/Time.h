#pragma once

#include <cstdint>

// The current host's clock, read as the game reads time. Inside FixedUpdate deltaTime is the
// physics step and time the physics time.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float timeScale();
    static void SetTimeScale(float scale);
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static int64_t frameCount();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
};
