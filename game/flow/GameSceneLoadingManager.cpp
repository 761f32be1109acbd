/*
 * Drives a loading screen that outlives scene changes. StartLoadingSceneOffline begins the load
 * and shows the screen; Update moves the bar each frame and hides the screen when the load is
 * done. A second way to hide it is the arrival of the local player's character in a course,
 * reported through GameEvents.
 */
#include "game/flow/GameSceneLoadingManager.h"

#include "engine/ui/Slider.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/ManagerInstance.h"
#include "game/flow/SceneNames.h"

void GameSceneLoadingManager::Start() {
    if (!ManagerInstance::KeepIfOnlyOne<GameValuesManager>(*this, Instance)) return;
    // The lambda holds a plain this pointer, so OnDestroy must remove it before the object goes.
    _presence = GameEvents::Current().localPlayerPresent.Add([this](bool present) {
        _localPlayers += present ? 1 : -1;
        if (present) _playerArrivedSinceLoad = true;
    });
    CreateLoadingScreen();
    ShowLoadingScreenFor3Sec();
}

void GameSceneLoadingManager::OnDestroy() {
    if (_presence) GameEvents::Current().localPlayerPresent.Remove(_presence);
}

void GameSceneLoadingManager::CreateLoadingScreen() {
    GameObject* screen = Instantiate(loadingScreenTemplate, Vec3::Zero(), Quaternion::Identity());
    if (!screen) {
        Debug::LogError("GameSceneLoadingManager: the loading screen template is missing");
        return;
    }
    loadingScreen = screen;
    loadingSlider = screen->GetComponentInChildren<Slider>(true);
    SetBar(0);
    screen->SetActive(false);
    DontDestroyOnLoad(*screen);
}

void GameSceneLoadingManager::SetBar(float value) {
    if (loadingSlider) loadingSlider->SetValue(value);
}

void GameSceneLoadingManager::HideScreen() {
    if (loadingScreen) loadingScreen->SetActive(false);
}

Task GameSceneLoadingManager::ShowLoadingScreenFor3Sec() {
    if (SceneManager::GetActiveSceneName() == SceneNames::LoadingScreen) co_return;
    Ref<GameSceneLoadingManager> self = this;
    Debug::Log("A");
    SetBar(0);
    co_await Delay(2500);
    // The manager may be destroyed during either wait, so the reference is tested before its
    // members are used again.
    if (!self) co_return;
    SetBar(1);
    co_await Delay(500);
    if (!self) co_return;
    HideScreen();
    SetBar(0);
}

void GameSceneLoadingManager::StartLoadingSceneOffline(std::string_view sceneName) {
    if (SceneManager::GetActiveSceneName() == SceneNames::LoadingScreen) return;
    if (!loadingScreen) CreateLoadingScreen();
    loadingOperation = SceneManager::LoadSceneAsync(sceneName);
    // Characters of the old course may still be counted at this point. Clearing the flag makes
    // Update wait for a new arrival before it hides the screen.
    _playerArrivedSinceLoad = false;
    // An unknown scene is logged by the loader; a screen with nothing behind it would never go.
    if (loadingOperation && loadingScreen) loadingScreen->SetActive(true);
}

void GameSceneLoadingManager::Update() {
    if (loadingOperation) {
        if (!loadingOperation->isDone) {
            // Progress is scaled so that 0.9 fills the bar: 0.45 shows as half, and anything above
            // 0.9 is clamped to 1.
            SetBar(Mathf::Clamp01(loadingOperation->progress / 0.9f));
        } else {
            loadingOperation.reset();
            SetBar(0);
            HideScreen();
        }
    }
    // A course with this client's character in it is under way: nothing is loading any more. A
    // load begun while the character was there is the way out of its course, and keeps the screen.
    const bool lobby = !GameSceneManager::Instance || GameSceneManager::Instance->CheckIfLobbySceneIsActive();
    // Leaving a course, the count may still be 1 but the flag is false, so the screen stays. When
    // the next character arrives the flag turns true and the screen goes. Without a
    // GameSceneManager the scene counts as the lobby, and this way of hiding is off.
    if (_localPlayers > 0 && _playerArrivedSinceLoad && !lobby) {
        loadingOperation.reset();
        SetBar(0);
        HideScreen();
    }
}
