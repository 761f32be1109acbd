#pragma once

#include "engine/Engine.h"
#include "engine/ui/Slider.h"


// The boot controller: runs the loading bar while the managers start and the cloud signs in,
// then sends a returning player to the lobby and a first-time player to the training course.
class LoadingManager : public Component {
public:
    static constexpr const char* GameKey = "game";
    static constexpr const char* PlayedValue = "played";

    Ref<Slider> loadingSlider;
    int maxValue = 30;
    bool isLoading = false;
    bool hasCompletedTutorial = false;

    // Lets the bar run on to its end; only the first call has an effect.
    void LoadedSaves();
    void Load();
    // Marks the game played; the tutorial reward's claim does it too, in one step with the coins.
    static void Save();
    Task StartCountDownForLoadedSaves();

    static void Fields(FieldSet<LoadingManager>& f) {
        f.Field("loadingSlider", &LoadingManager::loadingSlider);
        f.Method("LoadedSaves", &LoadingManager::LoadedSaves);
    }

    void Start() override;
    void Update() override;
};
