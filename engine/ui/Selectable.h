#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldSet.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

// A control the player can use: buttons, sliders, input fields. It takes input only while
// interactable, enabled and on an active object.
class Selectable : public Component {
public:
    bool interactable = true;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;  // tinted by colors

    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    RectTransform& rectTransform();

    // Known to the view from waking to destruction (UiRegistry).
    void Awake() override;
    void OnDestroy() override;

protected:
    Selectable() = default;

    template <typename T>
    static void SelectableFields(FieldSet<T>& f) {
        f.Field("interactable", &Selectable::interactable);
        f.Field("colors", &Selectable::colors);
        f.Field("targetGraphic", &Selectable::targetGraphic);
    }
};
