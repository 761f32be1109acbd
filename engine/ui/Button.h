#pragma once

#include "engine/core/Event.h"
#include "engine/data/FieldSet.h"
#include "engine/ui/Selectable.h"

// A push button. Content binds its onClick to operations; code adds listeners.
class Button : public Selectable {
public:
    Event<> onClick;
    // Clicks as the press lands rather than on its release: for the race's jump and booster
    // buttons, which a thumb taps and which must answer at once.
    bool clickOnPress = false;

    // A press released over the button: calls onClick, only while the button is interactable.
    void Click();

    static void Fields(FieldSet<Button>& f) {
        SelectableFields(f);
        f.Field("onClick", &Button::onClick);
        f.Field("clickOnPress", &Button::clickOnPress);
    }
};
