#pragma once

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

// The booster bar on the player's canvas. The shown value (actualPoints) moves with the same
// events as the player's boosterPoints but is animated on its own, so the two may differ a little.
class BoosterBarController : public Component {
public:
    Ref<Slider> slider;
    Ref<Image> fillBack;
    // Shown while the bar is full, so the player sees the booster is ready; may be empty.
    Ref<GameObject> readyLabel;
    float actualPoints = 0;
    float newPointsToAdd = 0;
    float timeToAddPoints = 1.0f;  // seconds over which a pickup is animated
    float fixedDeltaTime = 0.02f;  // the bar's own tick, seconds

    // Adds to the shown value at once.
    void ChangeSliderValue(float value);
    // Animates a pickup's points onto the bar over timeToAddPoints.
    void BoosterPickedUp(float boosterValue);
    // Stops every running bar animation and rises to full at 1 per second.
    void NormalizeSliderValue();

    static void Fields(FieldSet<BoosterBarController>& f) {
        f.Field("slider", &BoosterBarController::slider);
        f.Field("fillBack", &BoosterBarController::fillBack);
        f.Field("readyLabel", &BoosterBarController::readyLabel);
        f.Field("actualPoints", &BoosterBarController::actualPoints);
        f.Field("newPointsToAdd", &BoosterBarController::newPointsToAdd);
        f.Field("timeToAddPoints", &BoosterBarController::timeToAddPoints);
        f.Field("fixedDeltaTime", &BoosterBarController::fixedDeltaTime);
    }

private:
    void Show();
    Routine AddPointsAnimation();
    Routine FastFill();

    bool _reportedMissingWidget = false;
};
