#pragma once

#include "engine/core/Vec3.h"

// A rotation. Angles are in degrees. Euler angles apply about z, then x, then y:
// Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
// Positive x pitches forward down, positive y yaws forward towards +x, positive z rolls right towards up.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    static Quaternion Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // Each angle in [0, 360). At pitch ±90 the yaw and roll share one axis; the roll is then 0.
    Vec3 EulerAngles() const;

    // A zero axis gives Identity.
    static Quaternion AngleAxis(float degrees, Vec3 axis);
    // degrees in [0, 360] and a unit axis, so that AngleAxis(degrees, axis) rebuilds this rotation;
    // Identity reports 0 about +x.
    void ToAngleAxis(float& degrees, Vec3& axis) const;

    // The result turns Forward onto forward and keeps its up as close to up as it can.
    // A zero forward gives Identity; a forward parallel to up pitches straight up or down.
    static Quaternion LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    // The shortest rotation turning from onto to; Identity if either is zero.
    static Quaternion FromToRotation(Vec3 from, Vec3 to);

    static Quaternion Inverse(Quaternion q);
    // Both take the shortest way; Slerp clamps t to [0, 1], Lerp is normalised linear blending.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    // Turns at most maxDegrees from from towards to, never past it.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
    // The angle in degrees, [0, 180], of the rotation taking a to b.
    static float Angle(Quaternion a, Quaternion b);
    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    // A zero quaternion normalises to Identity.
    Quaternion Normalized() const;

    // (a * b) * v == a * (b * v): b applies first.
    constexpr Quaternion operator*(Quaternion b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    Quaternion& operator*=(Quaternion b) { return *this = *this * b; }

    // Rotates v; assumes a unit quaternion.
    constexpr Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }

    constexpr bool operator==(const Quaternion& o) const = default;
};

// q and -q are the same rotation, so either sign matches.
bool ApproximatelyEqual(Quaternion a, Quaternion b, float tolerance = 1e-5f);
