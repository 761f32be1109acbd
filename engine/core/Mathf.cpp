/*
 * Wraps, steps, eases and compares scalars without keeping state; the speed SmoothDamp carries
 * between calls lives in the caller's variable. The angle functions reduce to linear ones:
 * DeltaAngle uses Repeat to find the signed shortest turn, and adding that to the current angle
 * gives a target the linear version can approach directly.
 */
#include "engine/core/Mathf.h"

#include <algorithm>

namespace Mathf {

// Using floor brings negative input into range too: -90 over 360 floors to -1 and gives 270.
float Repeat(float t, float length) {
    if (length <= 0) return 0.0f;
    // The clamp catches floor's rounding, which can land a hair outside the range.
    float r = Clamp(t - std::floor(t / length) * length, 0.0f, length);
    return r == length ? 0.0f : r;
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // With length 3, t = 4 gives 3 - |4 - 3| = 2.
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // From 350 to 10 the wrapped gap is 20; from 10 to 350 it is 340, which becomes -20.
    return d > 180.0f ? d - 360.0f : d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    return MoveTowards(current, current + DeltaAngle(current, target), maxDelta);
}

bool Approximately(float a, float b) {
    float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8.0f * FLT_EPSILON);
    return std::fabs(b - a) < tolerance;
}

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    if (deltaTime <= 0) return current;
    // A zero smooth time would divide by zero; a tiny one still arrives almost at once.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x): at x = 1 both are about 0.368.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed: with maxSpeed 10 and smoothTime 0.5 the spring pulls
    // towards a point at most 5 away.
    float change = Clamp(current - target, -maxChange, maxChange);
    float clampedTarget = current - change;

    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = clampedTarget + (change + temp) * decay;

    // Snap rather than overshoot: past the target the spring would swing back.
    if ((target - current > 0.0f) == (output > target)) {
        // Reached from either side: rising to 10 with an output of 10.2, or falling to 0 with
        // -0.2.
        output = target;
        currentVelocity = 0.0f;
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                      float deltaTime) {
    return SmoothDamp(current, current + DeltaAngle(current, target), currentVelocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace Mathf
