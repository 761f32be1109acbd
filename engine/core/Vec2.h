/*
 * A pair of floats with constexpr arithmetic that works per component; only the length-based
 * functions, which go through std::sqrt, are left out of compile-time use. The binary operators
 * return new values, while the compound ones change the vector in place and return it so that they
 * can be chained.
 */
#pragma once

#include <cmath>

// A 2D vector: screen positions, stick input, planar offsets.
struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float inX, float inY) : x(inX), y(inY) {}

    static constexpr Vec2 Zero() { return {0, 0}; }
    static constexpr Vec2 One() { return {1, 1}; }
    static constexpr Vec2 Up() { return {0, 1}; }
    static constexpr Vec2 Right() { return {1, 0}; }

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    friend constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vec2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    // Exact comparison of both floats with no tolerance, so results of rounded arithmetic may
    // differ from the value expected; a NaN component makes a vector unequal even to itself.
    constexpr bool operator==(const Vec2& o) const = default;

    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }

    // Vectors too short to have a direction normalise to zero rather than to NaN.
    Vec2 Normalized() const {
        float m = Magnitude();
        // (3, 4) has length 5 and gives (0.6, 0.8). A NaN length fails the comparison too, so it
        // also ends as zero.
        return m > 1e-5f ? *this / m : Zero();
    }

    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Magnitude(); }

    static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) {
        // Holding t in 0 to 1 keeps the result between a and b: from (0, 0) to (10, 20), 0.25
        // gives (2.5, 5) and 1.5 gives b.
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
};
