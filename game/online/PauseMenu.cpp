/*
 * Keeps a three-state menu (closed, menu, confirm) whose state is read back from the two panels'
 * active flags. Escape steps back from confirm to menu, closes the menu, or opens it. Freeze keeps
 * its own flag so that OnDestroy restarts only a clock this component stopped.
 */
#include "game/online/PauseMenu.h"

#include "engine/input/Input.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/TutorialManager.h"

void PauseMenu::Start() {
    if (menu) menu->SetActive(false);
    if (confirm) confirm->SetActive(false);
}

bool PauseMenu::IsOpen() const { return (menu && menu->activeSelf()) || (confirm && confirm->activeSelf()); }

void PauseMenu::Update() {
    if (!Input::GetKeyDown(KeyCode::Escape) || TutorialHasTheKey()) return;
    if (confirm && confirm->activeSelf()) CancelLeave();
    else if (IsOpen()) Resume();
    else Open();
}

bool PauseMenu::TutorialHasTheKey() const {
    const auto* tutorial = FindObjectOfType<TutorialManager>();
    return tutorial && (tutorial->IsShowing() || tutorial->EndedInFrame() == Time::frameCount());
}

void PauseMenu::Open() {
    if (confirm) confirm->SetActive(false);
    if (menu) menu->SetActive(true);
    Freeze(true);
}

void PauseMenu::Resume() {
    if (menu) menu->SetActive(false);
    if (confirm) confirm->SetActive(false);
    Freeze(false);
}

void PauseMenu::AskLeave() {
    if (menu) menu->SetActive(false);
    if (confirm) confirm->SetActive(true);
    Freeze(true);
}

void PauseMenu::CancelLeave() {
    if (confirm) confirm->SetActive(false);
    // No Freeze call is needed: AskLeave already made it, and the menu holds the clock just as the
    // question did.
    if (menu) menu->SetActive(true);
}

void PauseMenu::Freeze(bool frozen) {
    // A room's race cannot wait for one player.
    const bool offline = !GameValuesManager::Instance || GameValuesManager::Instance->isOffline;
    // Repeated calls stop here: Open then AskLeave sets the scale to 0 once, and Resume on a
    // closed menu leaves it untouched.
    if (!offline || frozen == _frozen) return;
    _frozen = frozen;
    Time::SetTimeScale(frozen ? 0.0f : 1.0f);
}

void PauseMenu::OnDestroy() {
    // Left with the menu open: the next scene starts with time running.
    if (_frozen) Time::SetTimeScale(1);
}
