#include "engine/input/Joystick.h"

#include "engine/core/Host.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"

Vec2 Joystick::Direction() const {
    if (auto held = host().System<InputSystem>().heldJoystick()) return *held;
    return _input;
}

void Joystick::OnPointerDown(Vec2 canvasPoint) { OnDrag(canvasPoint); }

Vec2 Joystick::Radius() {
    RectTransform& area = background ? *background : RectTransform::Of(gameObject());
    return area.CanvasRect().size() / 2;
}

void Joystick::LateUpdate() {
    const auto held = host().System<InputSystem>().heldJoystick();
    if (!held && !_showedHeld) return;
    _showedHeld = held.has_value();
    const Vec2 value = held ? *held : _input;
    const Vec2 radius = Radius();
    if (RectTransform* h = handle.Get())
        h->anchoredPosition = Vec2{value.x * radius.x, value.y * radius.y} * handleRange;
}

void Joystick::OnDrag(Vec2 canvasPoint) {
    RectTransform& area = background ? *background : RectTransform::Of(gameObject());
    const Rect rect = area.CanvasRect();
    const Vec2 radius = rect.size() / 2;
    if (radius.x <= 0 || radius.y <= 0) return;
    const Vec2 offset = canvasPoint - rect.center();
    Vec2 input{offset.x / radius.x, offset.y / radius.y};
    if (axisOptions == AxisOptions::Horizontal) input.y = 0;
    if (axisOptions == AxisOptions::Vertical) input.x = 0;
    const float magnitude = input.Magnitude();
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
    if (RectTransform* h = handle.Get())
        h->anchoredPosition = Vec2{_input.x * radius.x, _input.y * radius.y} * handleRange;
}
