#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "engine/ui/Rect.h"

class GameObject;

// Where a canvas lies in the window: pixel = origin + (x × scale.x, −y × scale.y), pixels from the
// window's top left, canvas units y up.
struct CanvasMap {
    Vec2 origin;
    Vec2 scale{1, 1};
    float textScale = 1;   // font pixels per canvas unit: uniform, so glyphs never stretch
    bool fitText = false;  // text no taller than its rectangle (labels over characters, near the camera)

    Vec2 ToPixels(Vec2 canvas) const { return {origin.x + canvas.x * scale.x, origin.y - canvas.y * scale.y}; }
    Vec2 ToCanvas(Vec2 pixels) const { return {(pixels.x - origin.x) / scale.x, (origin.y - pixels.y) / scale.y}; }
    // A canvas rectangle in pixels: (left, top, width, height), y down.
    Rect ToPixels(const Rect& r) const {
        const Vec2 topLeft = ToPixels(Vec2{r.x, r.y + r.height});
        return {topLeft.x, topLeft.y, r.width * scale.x, r.height * scale.y};
    }
};

// The edges of the window that the screen's shape or the system keeps for itself (a notch, rounded
// corners, a home bar), in window pixels: screen canvases lie inside them. Zero on the desktop.
struct SafeInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeInsets&) const = default;
};

// What the last drawn interface showed, front-most last: the pointer finds what it presses here.
struct UiLayout {
    struct Target {
        Ref<GameObject> object;
        Rect pixels;  // left, top, width, height
        CanvasMap map;
    };
    std::vector<Target> targets;

    // The front-most target under a point in window pixels, or null.
    const Target* Hit(Vec2 pixel) const {
        for (auto it = targets.rbegin(); it != targets.rend(); ++it)
            if (it->object && it->pixels.Contains(pixel)) return &*it;
        return nullptr;
    }
};
