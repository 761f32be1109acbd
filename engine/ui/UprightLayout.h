#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vec2.h"
#include "engine/data/FieldSet.h"

// Where an interface element goes while its screen is held upright (taller than wide): its own
// RectTransform's values hold for a screen held sideways, these replace them upright. A value
// left out (kSame) keeps the element's own. The root canvas puts every element in place when the
// window turns; one that comes later (a template, an object shown again) takes its place as it
// is enabled.
class UprightLayout : public Component {
public:
    static constexpr Vec2 kSame{-1e9f, -1e9f};

    Vec2 anchorMin = kSame;
    Vec2 anchorMax = kSame;
    Vec2 anchoredPosition = kSame;
    Vec2 sizeDelta = kSame;
    Vec2 pivot = kSame;

    // Moves the element to its upright place, or back to its own.
    void Apply(bool upright);
    bool upright() const { return _upright; }

    void OnEnable() override;

    static void Fields(FieldSet<UprightLayout>& f) {
        f.Field("anchorMin", &UprightLayout::anchorMin);
        f.Field("anchorMax", &UprightLayout::anchorMax);
        f.Field("anchoredPosition", &UprightLayout::anchoredPosition);
        f.Field("sizeDelta", &UprightLayout::sizeDelta);
        f.Field("pivot", &UprightLayout::pivot);
    }

private:
    struct Place {
        Vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
    };

    bool _upright = false;
    Place _own{};
};
