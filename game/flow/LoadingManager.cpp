/*
 * Drives the loading bar in two stages and then picks the first scene. The bar halts just past
 * maxValue, 30 at first, until LoadedSaves raises the limit to 100; at the slider's own end, Load
 * opens the lobby or requests the training course. The object survives scene loads so that Update
 * can notice the lobby, mark the game as played, announce the end of the boot and destroy itself.
 */
#include "game/flow/LoadingManager.h"

#include <fmt/core.h>

#include "engine/services/Services.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Slider.h"
#include "game/flow/GameEvents.h"
#include "game/flow/SceneNames.h"

void LoadingManager::Start() {
    if (FindObjectsOfType<LoadingManager>().size() > 1) {
        Destroy(gameObject());
        return;
    }
    DontDestroyOnLoad(gameObject());
    isLoading = true;
    SocialSdk& social = Services::Current().social();
    social.Initialize();
    if (social.IsInitialized()) {
        social.FetchDeferredAppLink();
        Debug::Log("Deferred app link requested");
    }
}

void LoadingManager::Update() {
    if (isLoading && loadingSlider) {
        Slider& bar = *loadingSlider;
        // At 20 units a second, a bar starting from 0 needs 1.5 seconds to reach 30.
        if (bar.value() <= static_cast<float>(maxValue)) bar.SetValue(bar.value() + 20.0f * Time::deltaTime());
        // Started again on every such frame; the extra count-downs end in calls without effect.
        if (bar.value() >= 30 && maxValue == 30) StartCountDownForLoadedSaves();
        if (bar.value() >= bar.maxValue) {
            Load();
            isLoading = false;
        }
    } else if (isLoading) {
        Debug::LogError("LoadingManager: the loading bar is not set");
        isLoading = false;
        Load();
    }

    if (SceneManager::GetActiveSceneName() == SceneNames::Lobby) {
        Save();
        GameEvents::Current().bootEnded.Invoke(hasCompletedTutorial);
        Destroy(gameObject());
    }
}

Task LoadingManager::StartCountDownForLoadedSaves() {
    // The object may be destroyed during the four-second wait, so the reference is tested before
    // use.
    Ref<LoadingManager> self = this;
    co_await Delay(4000);
    if (self) self->LoadedSaves();
}

void LoadingManager::LoadedSaves() {
    if (maxValue == 100) return;
    Debug::Log(fmt::format("Loaded saves in {} sec", Time::realtimeSinceStartup()));
    maxValue = 100;
}

void LoadingManager::Load() {
    std::string game = PlayerPrefs::GetString(GameKey, "");
    Debug::Log(game);
    if (game == PlayedValue) {
        SceneManager::LoadScene(SceneNames::Lobby);
        return;
    }
    TrainingRequest request;
    // The listener reports back through `request.started`, which is read right after the call.
    GameEvents::Current().trainingRequested.Invoke(request);
    if (request.started) {
        hasCompletedTutorial = true;
    } else {
        Debug::LogError("LoadingManager: there is no Launcher to start the training course");
    }
}

void LoadingManager::Save() { PlayerPrefs::SetString(GameKey, PlayedValue); }
