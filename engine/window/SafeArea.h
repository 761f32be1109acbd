#pragma once

#include "engine/window/UiLayout.h"

// What the system keeps of the window's edges for itself, in drawable pixels: in the browser the
// page's CSS safe-area insets (a phone's notch and home bar, measured by web/touch.js); none on
// the desktop.
class SafeArea {
public:
    static SafeInsets OfWindow(int drawableWidth, int drawableHeight);
};
