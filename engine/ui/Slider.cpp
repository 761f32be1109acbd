/*
 * Keeps a slider's number within its range and shows it by moving the anchors of the fill and
 * handle. Both setters go through Set, which stores, redraws, then notifies. Changing a range or
 * direction field alone redraws nothing.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "engine/ui/RectTransform.h"

float Slider::Clamp(float v) const {
    v = Mathf::Clamp(v, minValue, maxValue);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const { return Mathf::InverseLerp(minValue, maxValue, value()); }

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::Lerp(minValue, maxValue, t)); }

void Slider::SetValue(float v) { Set(v, true); }

void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    const float clamped = Clamp(v);
    // Read through value(), so a stored 5 with maxValue now 1 counts as 1, and setting 1 raises no
    // event.
    const float previous = value();
    _value = clamped;
    UpdateVisuals();
    if (notify && clamped != previous) onValueChanged.Invoke(clamped);
}

void Slider::Start() {
    // A loaded value may lie outside the range; this stores the clamped one without notifying.
    _value = value();
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const float t = normalizedValue();
    auto along = [vertical](Vec2& v, float value) { (vertical ? v.y : v.x) = value; };
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin = Vec2::Zero();
        fill->anchorMax = Vec2::One();
        // At t = 0.25, RightToLeft sets anchorMin.x to 0.75, filling the right quarter.
        along(reversed ? fill->anchorMin : fill->anchorMax, reversed ? 1 - t : t);
    }
    if (RectTransform* handle = handleRect.Get()) {
        handle->anchorMin = Vec2::Zero();
        handle->anchorMax = Vec2::One();
        along(handle->anchorMin, reversed ? 1 - t : t);
        along(handle->anchorMax, reversed ? 1 - t : t);
    }
}
