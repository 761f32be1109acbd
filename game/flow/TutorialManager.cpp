/*
 * Shows or hides the first child and sets the time scale to 0 or 1 with it; without a child only
 * the time scale changes.
 */
#include "game/flow/TutorialManager.h"

GameObject* TutorialManager::Overlay() const {
    Transform* first = transform().GetChild(0);
    return first ? &first->gameObject() : nullptr;
}

void TutorialManager::StartTutorial() {
    if (GameObject* overlay = Overlay()) overlay->SetActive(true);
    Time::SetTimeScale(0);
}

void TutorialManager::EndTutorial() {
    Time::SetTimeScale(1);
    if (GameObject* overlay = Overlay()) overlay->SetActive(false);
}
