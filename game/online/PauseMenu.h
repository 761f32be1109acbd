#pragma once

#include <cstdint>

#include "engine/Engine.h"

// The course's pause menu: Escape (or the corner's leave button) opens it; Resume closes it,
// and Leave asks once more before the course is left (its Yes button carries the leaving itself).
// Offline the game stands still while it is open; online the race goes on underneath.
class PauseMenu : public Component {
public:
    Ref<GameObject> menu;     // Resume and Leave
    Ref<GameObject> confirm;  // "Leave the race?" with Yes and No

    void Open();
    void Resume();
    void AskLeave();
    void CancelLeave();
    bool IsOpen() const;

    static void Fields(FieldSet<PauseMenu>& f) {
        f.Field("menu", &PauseMenu::menu);
        f.Field("confirm", &PauseMenu::confirm);
        f.Method("Open", &PauseMenu::Open);
        f.Method("Resume", &PauseMenu::Resume);
        f.Method("AskLeave", &PauseMenu::AskLeave);
        f.Method("CancelLeave", &PauseMenu::CancelLeave);
    }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Escape belongs to the tutorial's pause while it shows, and in the frame that ended it.
    bool TutorialHasTheKey() const;
    void Freeze(bool frozen);
    bool _frozen = false;
};
