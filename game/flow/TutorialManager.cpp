/*
 * Pauses the game by setting the time scale to 0 under an overlay, and resumes it on the first key
 * press in a later frame.
 */
#include "game/flow/TutorialManager.h"

#include "engine/input/Input.h"

GameObject* TutorialManager::Overlay() const {
    Transform* first = transform().GetChild(0);
    return first ? &first->gameObject() : nullptr;
}

void TutorialManager::StartTutorial() {
    if (GameObject* overlay = Overlay()) overlay->SetActive(true);
    Time::SetTimeScale(0);
    _showing = true;
    _shownInFrame = Time::frameCount();
}

void TutorialManager::EndTutorial() {
    // Recorded only when a pause really ends, so a repeated call keeps the earlier frame.
    if (_showing) _endedInFrame = Time::frameCount();
    _showing = false;
    Time::SetTimeScale(1);
    if (GameObject* overlay = Overlay()) overlay->SetActive(false);
}

void TutorialManager::Update() {
    if (_showing && Time::frameCount() != _shownInFrame && Input::anyKeyDown()) EndTutorial();
}
