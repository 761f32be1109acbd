#pragma once

#include <bitset>
#include <vector>

#include <SDL_events.h>

#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"
#include "engine/window/UiPointer.h"

// The window's keyboard and mouse as the game reads them. Events are queued as the window
// delivers them and handled in the host's input step: keys (WASD and the arrows also hold the
// on-screen joysticks, Space jumps, F boosts, Escape is the back key), the mouse on the interface
// (UiPointer: buttons, the joystick, sliders, input fields) and "Mouse X"/"Mouse Y" from its
// movement. A key pressed and released between two frames still counts as down for one frame.
class WindowInputSource final : public InputSource {
public:
    explicit WindowInputSource(UiPointer& pointer) : _pointer(pointer) {}

    void Queue(const SDL_Event& event);
    // The window's size in pixels and the drawable's scale over window coordinates (high-DPI).
    void SetWindowSize(int width, int height, float pixelScale);

    void Sample(InputFrame& frame) override;

    static KeyCode FromScancode(SDL_Scancode scancode);

private:
    void Handle(const SDL_Event& event);
    Vec2 Pixels(int x, int y) const {
        return {static_cast<float>(x) * _pixelScale, static_cast<float>(y) * _pixelScale};
    }

    UiPointer& _pointer;
    std::vector<SDL_Event> _queue;
    std::bitset<KeyCodeCount> _held;
    std::bitset<KeyCodeCount> _releaseAfterSample;
    std::bitset<KeyCodeCount> _downThisSample;
    Vec2 _pointerPixels;
    Vec2 _pointerDelta;
    int _height = 0;
    float _pixelScale = 1;
};
