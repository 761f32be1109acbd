/*
 * Sets up the popups once, then listens for scene loads to decide when the rating popup is
 * offered. Loading the training course sets a flag that stays set until that popup is next shown,
 * while the check itself runs only on a lobby load.
 */
#include "game/ui/PopupsManager.h"

#include <fmt/core.h>

#include "game/flow/GameValuesManager.h"
#include "game/flow/ManagerInstance.h"
#include "game/flow/SceneNames.h"
#include "game/ui/Popup_Base.h"
#include "game/ui/RateOurApp.h"

namespace UI::Popups {

void PopupsManager::Awake() {
    if (!ManagerInstance::KeepFirst(*this, Instance)) return;
    DontDestroyOnLoad(gameObject());
    for (auto& popup : popups)
        if (popup) popup->Init();
    // The listener tests this reference first, so a scene load after the manager is gone does
    // nothing.
    Ref<PopupsManager> self = this;
    _sceneLoadedListener = host().scenes().sceneLoaded.Add([self](const std::string& scene) {
        if (self) self->OnSceneLoaded(scene);
    });
}

void PopupsManager::OnDestroy() {
    // An instance that left Awake early never subscribed and has nothing to remove.
    if (_sceneLoadedListener) host().scenes().sceneLoaded.Remove(_sceneLoadedListener);
}

void PopupsManager::OnSceneLoaded(const std::string& scene) {
    if (scene == SceneNames::Training) isPreviuoseLevelIsTutorialLevel = true;
    if (scene != SceneNames::Lobby) return;
    RateOurApp* rate = nullptr;
    for (auto& popup : popups)
        if (auto* r = dynamic_cast<RateOurApp*>(popup.Get())) {
            rate = r;
            break;
        }
    if (!rate) return;
    // Without a GameValuesManager the count is 0.
    int finished = GameValuesManager::Instance ? GameValuesManager::Instance->GetCountFinishLevels() : 0;
    Debug::Log(fmt::format("ratedApp: {}, finished games: {}", rate->IsRatedApp() ? "true" : "false", finished));
    if (rate->IsRatedApp()) return;
    if (finished >= 0 || isPreviuoseLevelIsTutorialLevel) {
        rate->Show();
        isPreviuoseLevelIsTutorialLevel = false;
    }
}

}  // namespace UI::Popups
