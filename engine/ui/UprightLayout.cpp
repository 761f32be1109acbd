/*
 * Swaps the element's RectTransform between two sets of values: turning upright saves the current
 * ones in _own and puts the replacements over them, turning back restores all five. OnEnable takes
 * the direction from the root canvas.
 */
#include "engine/ui/UprightLayout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace {
Vec2 Pick(Vec2 upright, Vec2 own) { return upright == UprightLayout::kSame ? own : upright; }
}  // namespace

void UprightLayout::Apply(bool upright) {
    // Applying upright twice would otherwise save the replacements as the element's own values and
    // lose the originals.
    if (upright == _upright) return;
    RectTransform& rect = RectTransform::Of(gameObject());
    if (upright) {
        _own = {rect.anchorMin, rect.anchorMax, rect.anchoredPosition, rect.sizeDelta, rect.pivot};
        rect.anchorMin = Pick(anchorMin, _own.anchorMin);
        rect.anchorMax = Pick(anchorMax, _own.anchorMax);
        rect.anchoredPosition = Pick(anchoredPosition, _own.anchoredPosition);
        rect.sizeDelta = Pick(sizeDelta, _own.sizeDelta);
        rect.pivot = Pick(pivot, _own.pivot);
    } else {
        // Changes made to the rectangle while upright are dropped here.
        rect.anchorMin = _own.anchorMin;
        rect.anchorMax = _own.anchorMax;
        rect.anchoredPosition = _own.anchoredPosition;
        rect.sizeDelta = _own.sizeDelta;
        rect.pivot = _own.pivot;
    }
    _upright = upright;
}

void UprightLayout::OnEnable() {
    if (const Canvas* canvas = GetComponentInParent<Canvas>()) Apply(canvas->RootCanvas().upright());
}
