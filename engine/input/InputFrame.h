#pragma once

#include <bitset>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Vec2.h"
#include "engine/input/KeyCode.h"

// What an input source reports for one frame. The input system turns it into key transitions and
// axis values; a source only says what is held and what happened since the last sample.
struct InputFrame {
    std::bitset<KeyCodeCount> keys;  // held now
    Vec2 pointerPosition;            // in screen pixels
    Vec2 pointerDelta;               // movement since the last sample, in screen pixels
    // Axes given a value directly; they read so instead of what the keys or pointer say.
    std::map<std::string, float, std::less<>> axes;
    // The on-screen joysticks are held at this value, each component in -1..1.
    std::optional<Vec2> joystick;
    // Buttons clicked since the last sample, by scene path ("Canvas/PlayButton").
    std::vector<std::string> clicks;
    // A finger touched the screen since the last sample.
    bool touched = false;
    // The screen takes touches: until a key is pressed the player is taken to play by touch.
    bool touchScreen = false;

    // The stick the held movement keys point it at (WASD or the arrows, diagonals of length 1),
    // as a thumb would hold it; none when no movement key is held.
    std::optional<Vec2> KeysStick() const;
};
