#pragma once

#include <memory>
#include <string_view>

#include "engine/Engine.h"
#include "engine/ui/Slider.h"


// The loading screen that covers scene loads made without the multiplayer service. One instance
// lives for the app's whole run; its screen is made from a template and kept across loads.
class GameSceneLoadingManager : public Component {
public:
    static inline InstanceSlot<GameSceneLoadingManager> Instance;

    Template loadingScreenTemplate;

    Ref<GameObject> loadingScreen;
    Ref<Slider> loadingSlider;
    std::shared_ptr<AsyncOperation> loadingOperation;

    // Loads a scene asynchronously behind the loading screen.
    void StartLoadingSceneOffline(std::string_view sceneName);
    // Hides the screen 3 s after the manager started, whatever showed it in between.
    Task ShowLoadingScreenFor3Sec();

    static void Fields(FieldSet<GameSceneLoadingManager>& f) {
        f.Field("loadingScreenTemplate", &GameSceneLoadingManager::loadingScreenTemplate);
        f.Method("StartLoadingSceneOffline", &GameSceneLoadingManager::StartLoadingSceneOffline);
    }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CreateLoadingScreen();
    void SetBar(float value);
    void HideScreen();

    int _localPlayers = 0;  // this client's characters in the scene (GameEvents)
    bool _playerArrivedSinceLoad = false;
    uint64_t _presence = 0;
};
