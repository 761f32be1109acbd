/*
 * Reads and sets the current host's clock, fetched on every call so that a change of host takes
 * effect at once. During a fixed step, deltaTime and time report the fixed values instead of the
 * frame's.
 */
#include "engine/core/Time.h"

#include "engine/core/Host.h"

namespace {
Clock& C() { return Host::Current().clock(); }
}  // namespace

float Time::deltaTime() { return C().inFixedStep ? C().fixedDeltaTime : C().deltaTime; }
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) {
    // Zero, negative and NaN steps are ignored, keeping the previous one.
    if (seconds > 0) C().fixedDeltaTime = seconds;
}
float Time::timeScale() { return C().timeScale; }
// Negative scales are stored as 0, so -2 stops scaled time rather than reversing it.
void Time::SetTimeScale(float scale) { C().timeScale = scale < 0 ? 0 : scale; }
float Time::time() { return static_cast<float>(C().inFixedStep ? C().fixedTime : C().time); }
float Time::unscaledTime() { return static_cast<float>(C().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(C().realtimeSinceStartup); }
int64_t Time::frameCount() { return static_cast<int64_t>(C().frameCount); }
int Time::targetFrameRate() { return C().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { C().targetFrameRate = fps; }
