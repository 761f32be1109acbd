#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include <SDL_events.h>

#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"
#include "engine/window/TextEntry.h"
#include "engine/window/TouchScreen.h"
#include "engine/window/UiPointer.h"

// The window's keyboard, mouse and touch screen as the game reads them. Events are queued as the
// window delivers them and handled in the host's input step: keys (WASD and the arrows also hold
// the on-screen joysticks, Space jumps, F boosts, Escape is the back key), the mouse and each
// finger on the interface (UiPointer: buttons, the joystick, sliders, input fields) and
// "Mouse X"/"Mouse Y" from the mouse's movement. A finger holds Mouse0 as a click would, once:
// the mouse events SDL makes up from touches (and the touches it makes up from the mouse) are
// dropped, so a tap never counts twice. A key pressed and released between two frames still
// counts as down for one frame.
class WindowInputSource final : public InputSource {
public:
    explicit WindowInputSource(UiPointer& pointer) : _pointer(pointer) {}

    void Queue(const SDL_Event& event);
    // The window's size in pixels and the drawable's scale over window coordinates (high-DPI).
    void SetWindowSize(int width, int height, float pixelScale);

    void Sample(InputFrame& frame) override;
    TextEntry& textEntry() { return _textEntry; }

    static KeyCode FromScancode(SDL_Scancode scancode);

private:
    void Handle(const SDL_Event& event);
    void HandleFinger(const SDL_TouchFingerEvent& finger, uint32_t type);
    void HandleMouseButton(const SDL_MouseButtonEvent& button, bool down);
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    Vec2 Pixels(int x, int y) const {
        return {static_cast<float>(x) * _pixelScale, static_cast<float>(y) * _pixelScale};
    }

    UiPointer& _pointer;
    TextEntry _textEntry;
    std::vector<SDL_Event> _queue;
    std::bitset<KeyCodeCount> _held;
    std::bitset<KeyCodeCount> _releaseAfterSample;
    std::bitset<KeyCodeCount> _downThisSample;
    Vec2 _pointerPixels;
    Vec2 _pointerDelta;
    std::vector<SDL_FingerID> _fingers;  // down now, the first one moves the pointer position
    bool _touchedThisSample = false;
    bool _touchScreen = HasTouchScreen();
    int _width = 0;
    int _height = 0;
    float _pixelScale = 1;
};
