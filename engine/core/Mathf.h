#pragma once

#include <cfloat>
#include <cmath>
#include <limits>

// Scalar helpers. Angles are in degrees unless the name says otherwise.
namespace Mathf {

constexpr float PI = 3.14159265358979323846f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
constexpr float Infinity = std::numeric_limits<float>::infinity();
// The smallest positive float; for "is this exactly not zero" checks, not for tolerances.
constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
constexpr float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
// Where v sits between a and b, clamped to [0, 1]; 0 when a == b.
constexpr float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

constexpr float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

// Wraps t into [0, length).
float Repeat(float t, float length);
// Bounces t back and forth between 0 and length.
float PingPong(float t, float length);

// The shortest difference from current to target, in (-180, 180].
float DeltaAngle(float current, float target);
// Blends angles the shortest way round; t is clamped.
float LerpAngle(float a, float b, float t);

// Steps at most maxDelta towards target and lands on it exactly when close enough.
float MoveTowards(float current, float target, float maxDelta);
// As MoveTowards, going the shortest way round; the result may leave [0, 360).
float MoveTowardsAngle(float current, float target, float maxDelta);

// Equal within a relative tolerance of about 1e-6, with a small absolute floor near zero.
bool Approximately(float a, float b);

// Critically damped spring towards target that never overshoots it. currentVelocity carries between
// calls; smoothTime is roughly the time to arrive; speed is capped at maxSpeed (Infinity for no cap).
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime);
// As SmoothDamp, the shortest way round; the result may leave [0, 360).
float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                      float deltaTime);

}  // namespace Mathf
