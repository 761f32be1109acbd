#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/data/FieldSet.h"

class RectTransform;

// A user-interface element that the window view draws: text, images. Its rectangle is the
// RectTransform on the same object, added with default values when the element first needs one.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;  // pointer presses stop here

    RectTransform& rectTransform();

protected:
    Graphic() = default;

    template <typename T>
    static void GraphicFields(FieldSet<T>& f) {
        f.Field("color", &Graphic::color);
        f.Field("raycastTarget", &Graphic::raycastTarget);
    }
};
