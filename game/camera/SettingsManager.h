#pragma once

#include <vector>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"


// The settings panel: graphics quality buttons (button i stands for quality level i), the music
// and effects volumes, the mute switch and the vibration switch. The quality level belongs to the
// engine and vibration starts on with every load; the sound settings are saved (AudioSettings)
// and the sliders and the mute icon show them when the panel starts.
class SettingsManager : public Component {
public:
    std::vector<Ref<Button>> graphicsButtons;
    std::vector<Sprite> disabledSprites;  // each button's icon while its level is not active
    Sprite enabledSprite;
    Sprite disabledVibrationSprite;
    Ref<Image> vibrationImage;
    bool TEMPvibration = true;
    Ref<AudioSource> backgroundMusicSource;
    Ref<Slider> musicSlider;
    Ref<Slider> effectsSlider;
    Ref<Image> muteImage;  // the mute switch: enabledSprite while muted, muteOffSprite while sound plays
    Sprite muteOffSprite;

    void SetGraphics(int qualityIndex);
    // value: the music's volume, 0 to 1, for every piece of music (the lobby's source keeps the
    // scene's own level under it), saved.
    void SetBackgroundMusicLevel(float value);
    // value: the effects' volume, 0 to 1, saved.
    void SetEffectsLevel(float value);
    // Flips the saved mute switch.
    void SetMute();
    void SetVibration();

    static void Fields(FieldSet<SettingsManager>& f) {
        f.Field("graphicsButtons", &SettingsManager::graphicsButtons);
        f.Field("disabledSprites", &SettingsManager::disabledSprites);
        f.Field("enabledSprite", &SettingsManager::enabledSprite);
        f.Field("disabledVibrationSprite", &SettingsManager::disabledVibrationSprite);
        f.Field("vibrationImage", &SettingsManager::vibrationImage);
        f.Field("TEMPvibration", &SettingsManager::TEMPvibration);
        f.Field("backgroundMusicSource", &SettingsManager::backgroundMusicSource);
        f.Field("musicSlider", &SettingsManager::musicSlider);
        f.Field("effectsSlider", &SettingsManager::effectsSlider);
        f.Field("muteImage", &SettingsManager::muteImage);
        f.Field("muteOffSprite", &SettingsManager::muteOffSprite);
        f.Method("SetGraphics", &SettingsManager::SetGraphics);
        f.Method("SetBackgroundMusicLevel", &SettingsManager::SetBackgroundMusicLevel);
        f.Method("SetVibration", &SettingsManager::SetVibration);
        f.Method("SetEffectsLevel", &SettingsManager::SetEffectsLevel);
        f.Method("SetMute", &SettingsManager::SetMute);
    }

    void Start() override;

private:
    void RefreshButtons();
    void ShowSoundSettings();
};
