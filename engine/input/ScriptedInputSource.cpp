/*
 * Collects input set by code and hands it over when the input system samples. Held keys, axes, the
 * joystick and the pointer position persist between samples, while clicks, touches and pointer
 * movement are delivered once and then cleared.
 */
#include "engine/input/ScriptedInputSource.h"

#include <utility>

#include "engine/core/Mathf.h"

namespace {
size_t Index(KeyCode key) { return static_cast<size_t>(key); }
}  // namespace

void ScriptedInputSource::Press(KeyCode key) {
    // None is no real key, and Count would index past the bitset.
    if (key == KeyCode::None || key == KeyCode::Count) return;
    _held.set(Index(key));
    // Cancels a pending tap, so a Press after a Tap keeps the key held.
    _releaseAfterSample.reset(Index(key));
}

void ScriptedInputSource::Release(KeyCode key) {
    if (key == KeyCode::None || key == KeyCode::Count) return;
    _held.reset(Index(key));
    _releaseAfterSample.reset(Index(key));
}

void ScriptedInputSource::Tap(KeyCode key) {
    if (key == KeyCode::None || key == KeyCode::Count) return;
    _held.set(Index(key));
    // This also applies to a key already held by Press: it goes up after the next sample.
    _releaseAfterSample.set(Index(key));
}

void ScriptedInputSource::ReleaseAll() {
    _held.reset();
    _releaseAfterSample.reset();
}

void ScriptedInputSource::SetAxis(std::string_view name, float value) { _axes[std::string(name)] = value; }

void ScriptedInputSource::ClearAxis(std::string_view name) {
    if (auto it = _axes.find(name); it != _axes.end()) _axes.erase(it);
}

void ScriptedInputSource::MovePointer(Vec2 delta) {
    // Several moves between samples add up, whereas SetPointerPosition changes the position
    // without reporting movement.
    _pointerDelta += delta;
    _pointerPosition += delta;
}

void ScriptedInputSource::SetPointerPosition(Vec2 position) { _pointerPosition = position; }

void ScriptedInputSource::HoldJoystick(Vec2 value) {
    _joystick = Vec2{Mathf::Clamp(value.x, -1.0f, 1.0f), Mathf::Clamp(value.y, -1.0f, 1.0f)};
}

void ScriptedInputSource::ReleaseJoystick() { _joystick.reset(); }

void ScriptedInputSource::Click(std::string_view buttonPath) { _clicks.emplace_back(buttonPath); }

void ScriptedInputSource::Sample(InputFrame& frame) {
    frame.keys = _held;
    frame.axes = _axes;
    frame.pointerPosition = _pointerPosition;
    frame.pointerDelta = _pointerDelta;
    // Movement keys steer the stick as they do in a window, unless the stick is held outright.
    frame.joystick = _joystick ? _joystick : frame.KeysStick();
    frame.clicks = std::move(_clicks);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    _clicks.clear();
    frame.touched = std::exchange(_touched, false);
    frame.touchScreen = _touchScreen;
    _pointerDelta = Vec2::Zero();
    // A tapped key has now been seen held for one sample; the next one sees it up.
    _held &= ~_releaseAfterSample;
    _releaseAfterSample.reset();
}
