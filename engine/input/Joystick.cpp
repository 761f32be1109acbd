/*
 * Turns a pointer's canvas position into a stick value kept in _input, which places the handle and
 * which Direction returns unless the input system holds a joystick value.
 */
#include "engine/input/Joystick.h"

#include "engine/core/Host.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"

Vec2 Joystick::Direction() const {
    if (auto held = host().System<InputSystem>().heldJoystick()) return *held;
    return _input;
}

void Joystick::OnPointerDown(Vec2 canvasPoint) { OnDrag(canvasPoint); }

void Joystick::OnDrag(Vec2 canvasPoint) {
    RectTransform& area = background ? *background : RectTransform::Of(gameObject());
    const Rect rect = area.CanvasRect();
    const Vec2 radius = rect.size() / 2;
    // A flat rectangle would mean dividing by zero below, so the last value stays.
    if (radius.x <= 0 || radius.y <= 0) return;
    const Vec2 offset = canvasPoint - rect.center();
    Vec2 input{offset.x / radius.x, offset.y / radius.y};
    if (axisOptions == AxisOptions::Horizontal) input.y = 0;
    if (axisOptions == AxisOptions::Vertical) input.x = 0;
    const float magnitude = input.Magnitude();
    // With a half-size of 50, an offset of (60, 80) gives (1.2, 1.6), length 2, scaled back to
    // (0.6, 0.8).
    if (magnitude <= deadZone) input = Vec2::Zero();
    else if (magnitude > 1) input = input / magnitude;
    _input = input;
    MoveHandle(radius);
}

void Joystick::OnPointerUp() {
    _input = Vec2::Zero();
    MoveHandle(Vec2::Zero());
}

void Joystick::MoveHandle(Vec2 radius) {
    if (RectTransform* h = handle.Get()) h->anchoredPosition = Vec2{_input.x * radius.x, _input.y * radius.y} * handleRange;
}
