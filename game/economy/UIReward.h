/*
 * Declares a component that keeps its state in doublingReward and shows it by which button objects
 * are active.
 */
#pragma once

#include "engine/Engine.h"
#include "engine/ui/Button.h"


// The placement panel's switch between its plain form and its doubling offer.
class UIReward : public Component {
public:
    Ref<Button> defaultMenu;
    Ref<Button> doublingMenu;
    Ref<Button> doublingButton;
    // Starting as false does not switch the objects: they stay as the scene has them until
    // SetDoublingReward is first called, and writing the flag directly does not move them either.
    bool doublingReward = false;

    bool DoublingReward() const { return doublingReward; }
    void SetDoublingReward(bool value);

    static void Fields(FieldSet<UIReward>& f) {
        f.Field("defaultMenu", &UIReward::defaultMenu);
        f.Field("doublingMenu", &UIReward::doublingMenu);
        f.Field("doublingButton", &UIReward::doublingButton);
    }

    void Start() override;

private:
    void OnDoublingClicked();
};
