#pragma once

#include "engine/core/Color.h"
#include "engine/data/FieldSet.h"

// The colours a control's graphic is tinted with in each state, times colorMultiplier, blended
// over fadeDuration seconds when the state changes.
struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.961f, 0.961f, 0.961f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color selectedColor{0.961f, 0.961f, 0.961f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;

    constexpr bool operator==(const ColorBlock& o) const = default;

    static void Fields(FieldSet<ColorBlock>& f) {
        f.Field("normalColor", &ColorBlock::normalColor);
        f.Field("highlightedColor", &ColorBlock::highlightedColor);
        f.Field("pressedColor", &ColorBlock::pressedColor);
        f.Field("selectedColor", &ColorBlock::selectedColor);
        f.Field("disabledColor", &ColorBlock::disabledColor);
        f.Field("colorMultiplier", &ColorBlock::colorMultiplier, {1, 5});
        f.Field("fadeDuration", &ColorBlock::fadeDuration, {0, 10});
    }
};
