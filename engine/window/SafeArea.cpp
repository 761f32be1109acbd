#include "engine/window/SafeArea.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page (web/touch.js) keeps the insets in CSS pixels; the canvas's drawable may be larger.
// clang-format off
EM_JS(double, tumblerun_safe_inset, (int side), {
    var touch = window['TumblerunTouch'];
    var insets = touch ? touch['insets'] : null;
    var canvas = Module['canvas'];
    if (!insets || !canvas || !canvas.clientWidth) return 0;
    return (+insets[side] || 0) * (canvas.width / canvas.clientWidth);
});
// clang-format on

SafeInsets SafeArea::OfWindow(int drawableWidth, int drawableHeight) {
    SafeInsets insets{static_cast<float>(tumblerun_safe_inset(0)), static_cast<float>(tumblerun_safe_inset(1)),
                      static_cast<float>(tumblerun_safe_inset(2)), static_cast<float>(tumblerun_safe_inset(3))};
    // Never more than a third of a side: a page that reports nonsense still leaves a screen.
    const float w = static_cast<float>(drawableWidth) / 3, h = static_cast<float>(drawableHeight) / 3;
    insets.left = std::clamp(insets.left, 0.0f, w);
    insets.right = std::clamp(insets.right, 0.0f, w);
    insets.top = std::clamp(insets.top, 0.0f, h);
    insets.bottom = std::clamp(insets.bottom, 0.0f, h);
    return insets;
}
#else
SafeInsets SafeArea::OfWindow(int, int) { return {}; }
#endif
