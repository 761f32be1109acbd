/*
 * Turns pointer positions into a stick value inside the unit circle and places the handle to
 * match. A press is handled as a drag, after the pad has moved to the thumb when an area is set;
 * release zeroes the value and puts a moved pad back. A value held through the input system takes
 * precedence on reading and drawing but leaves the dragged value alone.
 */
#include "engine/input/Joystick.h"

#include <algorithm>

#include "engine/core/Host.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"

Vec2 Joystick::Direction() const {
    if (auto held = host().System<InputSystem>().heldJoystick()) return *held;
    return _input;
}

RectTransform& Joystick::Background() { return background ? *background : RectTransform::Of(gameObject()); }

void Joystick::OnPointerDown(Vec2 canvasPoint) {
    if (area) ComeToTheTouch(canvasPoint);
    OnDrag(canvasPoint);
}

void Joystick::ComeToTheTouch(Vec2 canvasPoint) {
    RectTransform& pad = Background();
    // A second press before release must not overwrite the resting place with the moved one.
    if (!_floating) _restPosition = pad.anchoredPosition;
    const Rect zone = area->CanvasRect();
    const Rect rect = pad.CanvasRect();
    const Vec2 half = rect.size() / 2;
    // The pad stays whole inside the area, even for a touch at its edge.
    auto keep = [](float v, float lo, float hi) { return lo > hi ? (lo + hi) / 2 : std::clamp(v, lo, hi); };
    // In a zone from 0 to 400, a pad 100 wide touched at 10 is centred at 50. A pad larger than
    // the zone is centred in it, as std::clamp needs lo <= hi.
    const Vec2 centre{keep(canvasPoint.x, zone.x + half.x, zone.x + zone.width - half.x),
                      keep(canvasPoint.y, zone.y + half.y, zone.y + zone.height - half.y)};
    pad.anchoredPosition = pad.anchoredPosition + (centre - rect.center());
    _origin = canvasPoint;
    _floating = true;
}

Vec2 Joystick::Radius() { return Background().CanvasRect().size() / 2; }

void Joystick::LateUpdate() {
    const auto held = host().System<InputSystem>().heldJoystick();
    // One more pass runs after a hold ends, returning the handle to the dragged value.
    if (!held && !_showedHeld) return;
    _showedHeld = held.has_value();
    const Vec2 value = held ? *held : _input;
    const Vec2 radius = Radius();
    if (RectTransform* h = handle.Get())
        h->anchoredPosition = Vec2{value.x * radius.x, value.y * radius.y} * handleRange;
}

void Joystick::OnDrag(Vec2 canvasPoint) {
    const Rect rect = Background().CanvasRect();
    const Vec2 radius = rect.size() / 2;
    // Guards the divisions below; a pad without size keeps its last value.
    if (radius.x <= 0 || radius.y <= 0) return;
    const Vec2 offset = canvasPoint - (_floating ? _origin : rect.center());
    Vec2 input{offset.x / radius.x, offset.y / radius.y};
    // Dropped before measuring the length, so movement across the chosen axis doesn't shorten the
    // value.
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
    if (_floating) Background().anchoredPosition = _restPosition;
    // Cleared before MoveHandle, which would otherwise offset the handle by the old touch point.
    _floating = false;
    MoveHandle(Vec2::Zero());
}

void Joystick::MoveHandle(Vec2 radius) {
    RectTransform* h = handle.Get();
    if (!h) return;
    // Under the thumb: from where it came down, which may lie off the pad's centre at an edge.
    const Vec2 from = _floating ? _origin - Background().CanvasRect().center() : Vec2::Zero();
    h->anchoredPosition = from + Vec2{_input.x * radius.x, _input.y * radius.y} * handleRange;
}
