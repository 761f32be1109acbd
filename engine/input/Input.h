#pragma once

#include <string_view>

#include "engine/core/Vec2.h"
#include "engine/input/KeyCode.h"

// The current host's input, read as the game reads it (see InputSystem).
class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static Vec2 mousePosition();
    static bool playsByTouch();
};
