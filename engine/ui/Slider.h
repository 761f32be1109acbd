#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldSet.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

// A bar with a value between minValue and maxValue (progress bars, volume controls). The value
// always reads clamped to the current range, and rounded with wholeNumbers. The fill and handle
// rectangles are re-anchored to show it.
class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    float value() const { return Clamp(_value); }
    // Calls onValueChanged with the new value when the clamped value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // Where the value sits in the range, 0..1.
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    static void Fields(FieldSet<Slider>& f) {
        SelectableFields(f);
        f.Field("minValue", &Slider::minValue);
        f.Field("maxValue", &Slider::maxValue);
        f.Field("wholeNumbers", &Slider::wholeNumbers);
        f.Enum("direction", &Slider::direction,
               {{"LeftToRight", Direction::LeftToRight},
                {"RightToLeft", Direction::RightToLeft},
                {"BottomToTop", Direction::BottomToTop},
                {"TopToBottom", Direction::TopToBottom}});
        f.Field("fillRect", &Slider::fillRect);
        f.Field("handleRect", &Slider::handleRect);
        f.Field("onValueChanged", &Slider::onValueChanged);
        f.Field("value", &Slider::_value);
    }

    void Start() override;

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();

    float _value = 0;
};
