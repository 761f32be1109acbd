#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>

// A 3D vector. The world is y up, z forward, x right (left-handed).
struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Back() { return {0, 0, -1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Left() { return {-1, 0, 0}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    friend constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vec3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    constexpr bool operator==(const Vec3& o) const = default;

    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 3 && "Vec3 index must be 0, 1 or 2");
        return i == 0 ? x : (i == 1 ? y : z);
    }
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 3 && "Vec3 index must be 0, 1 or 2");
        return i == 0 ? x : (i == 1 ? y : z);
    }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }

    // Vectors too short to have a direction normalise to zero rather than to NaN.
    Vec3 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? *this / m : Zero();
    }

    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }

    static constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, t < 0 ? 0 : (t > 1 ? 1 : t)); }

    // Steps at most maxDelta towards target and lands on it exactly when close enough.
    static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
        Vec3 d = target - current;
        float dist = d.Magnitude();
        if (dist <= maxDelta || dist == 0) return target;
        return current + d / dist * maxDelta;
    }

    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
    static constexpr Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

    // A degenerate normal has no plane or line to project on: the plane keeps v, the line gives zero.
    static constexpr Vec3 Project(Vec3 v, Vec3 onNormal) {
        float sqr = onNormal.SqrMagnitude();
        if (sqr < 1e-12f) return Zero();
        return onNormal * (Dot(v, onNormal) / sqr);
    }
    static constexpr Vec3 ProjectOnPlane(Vec3 v, Vec3 normal) {
        float sqr = normal.SqrMagnitude();
        if (sqr < 1e-12f) return v;
        return v - normal * (Dot(v, normal) / sqr);
    }

    // Mirrors v off a surface with the given unit normal.
    static constexpr Vec3 Reflect(Vec3 v, Vec3 normal) { return v - normal * (2 * Dot(v, normal)); }

    // Unsigned angle in degrees, [0, 180]; 0 when either vector is zero.
    // atan2 keeps precision for nearly parallel vectors, where acos of the dot does not.
    static float Angle(Vec3 from, Vec3 to) {
        float c = Cross(from, to).Magnitude();
        float d = Dot(from, to);
        if (c == 0 && d == 0) return 0;
        return std::atan2(c, d) * 57.29577951308232f;
    }

    // Angle in degrees, (-180, 180], positive when turning from → to is clockwise seen from above
    // the axis in this left-handed world (e.g. forward → right about up is +90).
    static float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
        float a = Angle(from, to);
        return Dot(axis, Cross(from, to)) < 0 ? -a : a;
    }

    static Vec3 ClampMagnitude(Vec3 v, float maxLength) {
        float sqr = v.SqrMagnitude();
        if (sqr <= maxLength * maxLength) return v;
        return v * (maxLength / std::sqrt(sqr));
    }
};

// Per component, within tolerance absolutely for small values and relatively for large ones.
inline bool ApproximatelyEqual(Vec3 a, Vec3 b, float tolerance = 1e-5f) {
    for (int i = 0; i < 3; ++i) {
        float scale = std::max({1.0f, std::fabs(a[i]), std::fabs(b[i])});
        if (!(std::fabs(a[i] - b[i]) <= tolerance * scale)) return false;
    }
    return true;
}
