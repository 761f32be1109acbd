/*
 * Turns queued SDL events into the held keys, pointer position and pointer movement of an
 * InputFrame. Queue just stores an event; Sample takes the whole queue and runs it through Handle,
 * which updates the key bitsets and passes presses, moves and releases on to the UiPointer. Three
 * bitsets share the key state: _held is what the frame reports, _downThisSample marks presses made
 * during the current Sample, and _releaseAfterSample holds releases put off until the frame is
 * filled. SetWindowSize has to come before finger events are sampled, because their fractions are
 * scaled by a size that starts at zero.
 */
#include "engine/window/WindowInputSource.h"

#include <algorithm>
#include <cmath>

namespace {

size_t Index(KeyCode key) { return static_cast<size_t>(key); }

}  // namespace

// Relies on KeyCode keeping A to Z and Alpha1 to Alpha9 consecutive, as SDL does: SDL_SCANCODE_D
// is three past A, so it becomes KeyCode::A + 3.
KeyCode WindowInputSource::FromScancode(SDL_Scancode s) {
    // By position on the keyboard, so WASD stays where it is on any layout.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
    // SDL places 0 after 9, so 0 falls outside this range and has its own case.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
    switch (s) {
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_RETURN: return KeyCode::Return;
        case SDL_SCANCODE_KP_ENTER: return KeyCode::KeypadEnter;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        default: return KeyCode::None;
    }
}

void WindowInputSource::Queue(const SDL_Event& event) { _queue.push_back(event); }

void WindowInputSource::SetWindowSize(int width, int height, float pixelScale) {
    _width = width;
    _height = height;
    _pixelScale = pixelScale > 0 ? pixelScale : 1;
}

// Dropping a pending release matters for press, release, press within one sample: the key must
// stay held afterwards.
void WindowInputSource::PressKey(KeyCode key) {
    _held.set(Index(key));
    _downThisSample.set(Index(key));
    _releaseAfterSample.reset(Index(key));
}

// A key pressed in this same sample stays in _held until the frame has copied it; a key from an
// earlier sample is let go at once.
void WindowInputSource::ReleaseKey(KeyCode key) {
    if (_downThisSample.test(Index(key))) _releaseAfterSample.set(Index(key));
    else _held.reset(Index(key));
}

void WindowInputSource::Handle(const SDL_Event& e) {
    // Read again for each event, so a click that focuses a field affects the key events queued
    // right after it.
    const bool typing = _pointer.focusedField() != nullptr;
    switch (e.type) {
        case SDL_KEYDOWN: {
            if (typing) {
                if (e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) _pointer.Backspace();
                if (e.key.keysym.scancode == SDL_SCANCODE_RETURN || e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER)
                    _pointer.Submit();
                // Letters typed into a field do not also steer or jump.
                if (e.key.keysym.scancode != SDL_SCANCODE_ESCAPE) break;
            }
            const KeyCode key = FromScancode(e.key.keysym.scancode);
            // Auto-repeat is dropped here, after the typing branch, so holding Backspace in a
            // field still deletes repeatedly.
            if (key == KeyCode::None || e.key.repeat) break;
            PressKey(key);
            break;
        }
        case SDL_KEYUP: {
            // Releases are handled even while typing; otherwise a key held when a field took the
            // focus would stay stuck.
            const KeyCode key = FromScancode(e.key.keysym.scancode);
            if (key != KeyCode::None) ReleaseKey(key);
            break;
        }
        case SDL_TEXTINPUT:
            if (typing) _pointer.Type(e.text.text);
            break;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            const Vec2 p = Pixels(e.motion.x, e.motion.y);
            // Movement adds up over the events of a sample. SDL counts y downwards, so it is
            // negated: xrel 3, yrel -2 at scale 2 adds (6, 4).
            _pointerDelta = _pointerDelta +
                            Vec2{static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)} * _pixelScale;
            _pointerPixels = p;
            _pointer.Move(p);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: HandleMouseButton(e.button, e.type == SDL_MOUSEBUTTONDOWN); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: HandleFinger(e.tfinger, e.type); break;
        default: break;
    }
}

void WindowInputSource::HandleMouseButton(const SDL_MouseButtonEvent& b, bool down) {
    if (b.which == SDL_TOUCH_MOUSEID) return;  // a finger, already taken as one
    const Vec2 p = Pixels(b.x, b.y);
    _pointerPixels = p;
    const KeyCode key = b.button == SDL_BUTTON_LEFT    ? KeyCode::Mouse0
                        : b.button == SDL_BUTTON_RIGHT ? KeyCode::Mouse1
                                                       : KeyCode::Mouse2;
    if (down) PressKey(key);
    else ReleaseKey(key);
    if (key != KeyCode::Mouse0) return;
    if (down) _pointer.Press(p);
    else _pointer.Release(p);
}

void WindowInputSource::HandleFinger(const SDL_TouchFingerEvent& f, uint32_t type) {
    if (f.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse, already taken as itself
    // Finger positions come as fractions of the window.
    const Vec2 p{f.x * static_cast<float>(_width), f.y * static_cast<float>(_height)};
    const auto at = std::find(_fingers.begin(), _fingers.end(), f.fingerId);
    const bool known = at != _fingers.end();
    const UiPointer::Id id = static_cast<UiPointer::Id>(f.fingerId);
    if (type == SDL_FINGERDOWN) {
        if (!known) _fingers.push_back(f.fingerId);
        _touchedThisSample = true;
        // A second finger makes the size 2 and does not press Mouse0 again.
        if (_fingers.size() == 1) PressKey(KeyCode::Mouse0);
        if (_fingers.front() == f.fingerId) _pointerPixels = p;
        _pointer.Press(p, id);
        return;
    }
    // A move or lift without a recorded press is ignored.
    if (!known) return;
    if (_fingers.front() == f.fingerId) _pointerPixels = p;
    if (type == SDL_FINGERMOTION) {
        _pointer.Move(p, id);
        return;
    }
    _pointer.Release(p, id);
    // When the first finger lifts, the next one in the list takes over the pointer position from
    // its next event on.
    _fingers.erase(at);
    if (_fingers.empty()) ReleaseKey(KeyCode::Mouse0);
}

void WindowInputSource::Sample(InputFrame& frame) {
    _downThisSample.reset();
    _textEntry.TakeTyped(_pointer);
    std::vector<SDL_Event> events;
    // Swapping first means an event queued while these are handled waits for the next sample.
    events.swap(_queue);
    for (const SDL_Event& e : events) Handle(e);

    _textEntry.Follow(_pointer);

    frame.keys = _held;
    // The frame measures y from the bottom: at height 720, a pointer at y 100 reports 620.
    frame.pointerPosition = {_pointerPixels.x, static_cast<float>(_height) - _pointerPixels.y};
    frame.pointerDelta = _pointerDelta;
    frame.touched = _touchedThisSample;
    frame.touchScreen = _touchScreen;
    _touchedThisSample = false;
    _pointerDelta = Vec2::Zero();
    // Must follow the copy into frame.keys, or a quick tap would be lost.
    _held &= ~_releaseAfterSample;
    _releaseAfterSample.reset();

    // The keys steer the on-screen stick, as a thumb would, unless the mouse is dragging it.
    if (auto stick = frame.KeysStick(); stick && !_pointer.draggingJoystick()) frame.joystick = stick;
}
