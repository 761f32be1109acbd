#pragma once

#include <cstdint>

#include "engine/Engine.h"

// Freezes the game while the tutorial overlay (the first child) is shown. Its presence in a scene
// also marks the training course. Whatever a person tries first (a key, a click, a touch anywhere)
// ends the pause, as does the overlay's own button.
class TutorialManager : public Component {
public:
    void StartTutorial();
    void EndTutorial();
    bool IsShowing() const { return _showing; }
    // The frame the pause last ended in, or -1.
    int64_t EndedInFrame() const { return _endedInFrame; }

    static void Fields(FieldSet<TutorialManager>& f) {
        f.Method("StartTutorial", &TutorialManager::StartTutorial);
        f.Method("EndTutorial", &TutorialManager::EndTutorial);
    }

    void Update() override;

private:
    GameObject* Overlay() const;
    bool _showing = false;
    // The frame the pause began in: the press that started the scene does not end it too.
    int64_t _shownInFrame = -1;
    int64_t _endedInFrame = -1;
};
