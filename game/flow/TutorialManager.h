#pragma once

#include "engine/Engine.h"

// Freezes the game while the tutorial overlay (the first child) is shown. Its presence in a scene
// also marks the training course.
class TutorialManager : public Component {
public:
    void StartTutorial();
    void EndTutorial();

    static void Fields(FieldSet<TutorialManager>& f) {
        f.Method("StartTutorial", &TutorialManager::StartTutorial);
        f.Method("EndTutorial", &TutorialManager::EndTutorial);
    }

private:
    GameObject* Overlay() const;
};
