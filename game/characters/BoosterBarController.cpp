/*
 * Moves the shown booster value in small timed steps and redraws the widgets after each one.
 * Pickups and the fill to full run as routines that add to the same actualPoints, so overlapping
 * pickups sum up. The fill first stops whatever is running.
 */
#include "game/characters/BoosterBarController.h"

#include <fmt/core.h>

void BoosterBarController::ChangeSliderValue(float value) {
    actualPoints += value;
    Show();
}

void BoosterBarController::Show() {
    if (slider) slider->SetValue(actualPoints);
    if (fillBack) fillBack->SetFillAmount(actualPoints);
    if (readyLabel) {
        // Many small float steps may add up to just under 1, so 0.99995 already counts as ready.
        const bool ready = actualPoints >= 1 - 1e-4f;
        if (readyLabel->activeSelf() != ready) readyLabel->SetActive(ready);
    }
    // The bar is fed ten times a second: say it once.
    if ((!slider || !fillBack) && !_reportedMissingWidget) {
        _reportedMissingWidget = true;
        Debug::LogWarning(fmt::format("BoosterBarController on \"{}\": {} is not set", gameObject().name,
                                      !slider ? "slider" : "fillBack"));
    }
}

void BoosterBarController::BoosterPickedUp(float boosterValue) {
    newPointsToAdd = boosterValue;
    StartRoutine(AddPointsAnimation());
}

Routine BoosterBarController::AddPointsAnimation() {
    const float passes = timeToAddPoints / Time::fixedDeltaTime();
    // Fixed for this run, so a later pickup that overwrites newPointsToAdd leaves it alone. With
    // an engine step of 0.02 s and timeToAddPoints 1, 0.5 points become about 50 passes of 0.01.
    const float step = newPointsToAdd / passes;
    // A tick of 0 would never let time pass between passes.
    if (fixedDeltaTime <= 0 && passes > 0) {
        Debug::LogError("BoosterBarController: fixedDeltaTime must be above 0; the pickup is shown at once");
        ChangeSliderValue(newPointsToAdd);
        co_return;
    }
    for (int pass = 0; static_cast<float>(pass) < passes; ++pass) {
        actualPoints += step;
        Show();
        co_await Wait(fixedDeltaTime);
    }
}

void BoosterBarController::NormalizeSliderValue() {
    // A pickup still being added would otherwise carry the bar past full.
    StopAllRoutines();
    StartRoutine(FastFill());
}

Routine BoosterBarController::FastFill() {
    if (fixedDeltaTime <= 0) {
        Debug::LogError("BoosterBarController: fixedDeltaTime must be above 0; the bar is filled at once");
        if (actualPoints < 1) actualPoints = 1;
        Show();
        co_return;
    }
    // From 0.4 with a tick of 0.02 this is about 30 passes; at 1 or above the loop does not run.
    const float passes = (1 - actualPoints) / fixedDeltaTime;
    for (int pass = 0; static_cast<float>(pass) < passes; ++pass) {
        actualPoints += fixedDeltaTime;
        Show();
        co_await Wait(fixedDeltaTime);
    }
}
