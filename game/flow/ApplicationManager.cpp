/*
 * Runs a two-press exit: the first Escape in the lobby shows the tip and starts a countdown, and a
 * second one before it ends quits. Outside the lobby a press is ignored, though a countdown
 * already started goes on.
 */
#include "game/flow/ApplicationManager.h"

#include "engine/input/Input.h"
#include "game/flow/GameSceneManager.h"

void ApplicationManager::Awake() {
    if (_instance && _instance.Get() != this) {
        Destroy(gameObject());
        return;
    }
    _instance = this;
    DontDestroyOnLoad(gameObject());
}

void ApplicationManager::OnEnable() {
    if (!quitTextTip && transform().childCount() > 0) quitTextTip = &transform().GetChild(0)->gameObject();
    if (quitTextTip) quitTextTip->SetActive(false);
}

void ApplicationManager::Update() {
    // The key is read before the timer is reduced, so a press in the very frame the countdown
    // would end still quits.
    if (Input::GetKeyDown(KeyCode::Escape)) EscapeButtonWasClicked();
    if (quitTimerIsRunning) {
        timer -= Time::deltaTime();
        if (timer <= 0) {
            quitTimerIsRunning = false;
            // Refilled on expiry because a first press starts the countdown without setting the
            // timer.
            timer = quitTime;
            if (quitTextTip) quitTextTip->SetActive(false);
        }
    }
}

void ApplicationManager::EscapeButtonWasClicked() {
    if (!GameSceneManager::Instance || !GameSceneManager::Instance->CheckIfLobbySceneIsActive()) return;
    if (quitTimerIsRunning) {
        Quit();
        return;
    }
    if (quitTextTip) quitTextTip->SetActive(true);
    quitTimerIsRunning = true;
}

void ApplicationManager::Quit() { Application::Quit(); }
