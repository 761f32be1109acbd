#pragma once

#include <bitset>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vec2.h"
#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"

// Input set by code: tests and the game's autopilot. Everything set here is seen from the next
// sample on, so a key pressed during a frame goes down in the following frame.
class ScriptedInputSource final : public InputSource {
public:
    void Press(KeyCode key);
    void Release(KeyCode key);
    // Down in the next frame, up in the one after.
    void Tap(KeyCode key);
    void ReleaseAll();

    // Holds a named axis at a value until cleared ("Horizontal" at 1 as if D were held).
    void SetAxis(std::string_view name, float value);
    void ClearAxis(std::string_view name);

    // Pointer movement delivered with the next sample (it then reads as zero again).
    void MovePointer(Vec2 delta);
    void SetPointerPosition(Vec2 position);

    // Holds every on-screen joystick at a value (each component clamped to -1..1) until released.
    void HoldJoystick(Vec2 value);
    void ReleaseJoystick();

    // Clicks the button at a scene path ("Canvas/PlayButton") in the next frame's input step.
    void Click(std::string_view buttonPath);
    // A finger touches the screen in the next sample (a tap, as far as the keys are concerned:
    // Mouse0 is not held).
    void Touch() { _touched = true; }
    // The screen takes touches (a phone), from the next sample on.
    void SetTouchScreen(bool touchScreen) { _touchScreen = touchScreen; }

    void Sample(InputFrame& frame) override;

private:
    std::bitset<KeyCodeCount> _held;
    std::bitset<KeyCodeCount> _releaseAfterSample;
    std::map<std::string, float, std::less<>> _axes;
    Vec2 _pointerPosition;
    Vec2 _pointerDelta;
    std::optional<Vec2> _joystick;
    std::vector<std::string> _clicks;
    bool _touched = false;
    bool _touchScreen = false;
};
