/*
 * A plain value type that stores a corner and a size, and works out the far corner and centre from
 * them on each call.
 */
#pragma once

#include "engine/core/Vec2.h"
#include "engine/data/FieldSet.h"

// An axis-aligned rectangle: lower-left corner and size, y up.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight) {}
    constexpr Rect(Vec2 position, Vec2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

    constexpr Vec2 position() const { return {x, y}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
    // The edges count as inside, so a point on the border between two touching rectangles is in
    // both. A negative width or height contains nothing.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }

    // Compares the floats exactly, with no tolerance for rounding.
    constexpr bool operator==(const Rect& o) const = default;

    static void Fields(FieldSet<Rect>& f) {
        f.Field("x", &Rect::x);
        f.Field("y", &Rect::y);
        f.Field("width", &Rect::width);
        f.Field("height", &Rect::height);
    }
};
