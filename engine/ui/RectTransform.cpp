/*
 * CanvasRect asks ParentRect for the enclosing rectangle, and ParentRect asks the nearest
 * RectTransform above for its CanvasRect, so layout recurses upwards until a screen canvas or the
 * top of the hierarchy ends it. Nothing is cached: each call works from the current field values.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace {
Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

Rect RectTransform::ParentRect() const {
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (auto* rect = t->gameObject().GetComponent<RectTransform>()) return rect->CanvasRect();
        // A screen canvas spans the window (in canvas units) whether or not it carries a RectTransform.
        if (auto* canvas = t->gameObject().GetComponent<Canvas>();
            canvas && canvas->renderMode != Canvas::RenderMode::WorldSpace)
            return {Vec2::Zero(), canvas->size()};
    }
    return {};
}

Rect RectTransform::CanvasRect() const {
    if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->renderMode != Canvas::RenderMode::WorldSpace)
        return {Vec2::Zero(), canvas->size()};
    const Rect parent = ParentRect();
    const Vec2 anchorLow = parent.min() + Scale(parent.size(), anchorMin);
    const Vec2 anchorSpan = Scale(parent.size(), anchorMax - anchorMin);
    const Vec2 size = anchorSpan + sizeDelta;
    // In a parent spanning x 0 to 800, anchors 0.25 and 0.75 with sizeDelta 20 and pivot 0.5 give
    // a span of 400, a size of 420, pivotAt 400 and a left edge at 190.
    const Vec2 pivotAt = anchorLow + Scale(anchorSpan, pivot) + anchoredPosition;
    return {pivotAt - Scale(size, pivot), size};
}

void RectTransform::SetSize(Vec2 size) {
    // With the anchors together the span is zero, so sizeDelta alone is the size.
    anchorMax = anchorMin;
    sizeDelta = size;
}

RectTransform& RectTransform::Of(GameObject& object) {
    if (auto* rect = object.GetComponent<RectTransform>()) return *rect;
    return object.AddComponent<RectTransform>();
}
