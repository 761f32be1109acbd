#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vec2.h"
#include "engine/data/FieldSet.h"
#include "engine/ui/Rect.h"

// The rectangle of a user-interface element, laid out in its parent's rectangle. The anchors are
// fractions of the parent's rectangle; with both anchors at one point the element has the size
// sizeDelta, with anchors apart it stretches and sizeDelta is added to the stretched size.
// anchoredPosition places the pivot relative to the anchors' reference point. Canvas coordinates:
// the root canvas spans (0, 0) to its reference resolution, y up. The Transform's scale and
// rotation do not take part in the layout.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    // The laid-out rectangle in canvas coordinates.
    Rect CanvasRect() const;
    Vec2 size() const { return CanvasRect().size(); }
    // Pins both anchors to anchorMin and sets the size outright.
    void SetSize(Vec2 size);

    // The object's RectTransform, added with default values if it has none yet.
    static RectTransform& Of(GameObject& object);

    static void Fields(FieldSet<RectTransform>& f) {
        f.Field("anchorMin", &RectTransform::anchorMin);
        f.Field("anchorMax", &RectTransform::anchorMax);
        f.Field("anchoredPosition", &RectTransform::anchoredPosition);
        f.Field("sizeDelta", &RectTransform::sizeDelta);
        f.Field("pivot", &RectTransform::pivot);
    }

private:
    Rect ParentRect() const;
};
