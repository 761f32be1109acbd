#pragma once

#include <vector>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/render/Sprite.h"


// The settings panel: graphics quality buttons (button i stands for quality level i), the
// background music volume and the vibration switch. Nothing here is saved: the quality level
// belongs to the engine, the volume to the music source, and vibration starts on with every load.
class SettingsManager : public Component {
public:
    std::vector<Ref<Button>> graphicsButtons;
    std::vector<Sprite> disabledSprites;  // each button's icon while its level is not active
    Sprite enabledSprite;
    Sprite disabledVibrationSprite;
    Ref<Image> vibrationImage;
    bool TEMPvibration = true;
    Ref<AudioSource> backgroundMusicSource;

    void SetGraphics(int qualityIndex);
    // value: the source's volume, 0 to 1.
    void SetBackgroundMusicLevel(float value);
    void SetVibration();

    static void Fields(FieldSet<SettingsManager>& f) {
        f.Field("graphicsButtons", &SettingsManager::graphicsButtons);
        f.Field("disabledSprites", &SettingsManager::disabledSprites);
        f.Field("enabledSprite", &SettingsManager::enabledSprite);
        f.Field("disabledVibrationSprite", &SettingsManager::disabledVibrationSprite);
        f.Field("vibrationImage", &SettingsManager::vibrationImage);
        f.Field("TEMPvibration", &SettingsManager::TEMPvibration);
        f.Field("backgroundMusicSource", &SettingsManager::backgroundMusicSource);
        f.Method("SetGraphics", &SettingsManager::SetGraphics);
        f.Method("SetBackgroundMusicLevel", &SettingsManager::SetBackgroundMusicLevel);
        f.Method("SetVibration", &SettingsManager::SetVibration);
    }

    void Start() override;

private:
    void RefreshButtons();
};
