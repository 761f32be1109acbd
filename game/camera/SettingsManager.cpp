/*
 * Connects the settings panel's controls to the engine's quality level and the audio system. The
 * graphics and mute handlers change the setting first and then redraw from what the engine
 * reports, so the panel holds no copy of either that could drift. Vibration is the exception: its
 * state lives in this component.
 */
#include "game/camera/SettingsManager.h"

#include <fmt/core.h>

#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Host.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace {
// A graphics button's icon: the image on its first child.
Image* Icon(Button& button) {
    // The child count is tested first, so a button without children yields null, which
    // RefreshButtons reports and tolerates.
    Transform* first = button.transform().childCount() > 0 ? button.transform().GetChild(0) : nullptr;
    return first ? first->gameObject().GetComponent<Image>() : nullptr;
}
}  // namespace

void SettingsManager::Start() {
    RefreshButtons();
    ShowSoundSettings();
}

void SettingsManager::SetGraphics(int qualityIndex) {
    QualitySettings::SetQualityLevel(qualityIndex, true);
    RefreshButtons();
}

void SettingsManager::SetBackgroundMusicLevel(float value) {
    // The source is not needed to set the volume: without it there is a warning, and the level is
    // still applied.
    if (!backgroundMusicSource) Debug::LogWarning("SettingsManager: backgroundMusicSource is not set");
    AudioSettings::SetMusicVolume(AudioSystem::Current(), value);
}

void SettingsManager::SetEffectsLevel(float value) { AudioSettings::SetEffectsVolume(AudioSystem::Current(), value); }

void SettingsManager::SetMute() {
    AudioSystem& audio = AudioSystem::Current();
    AudioSettings::SetMuted(audio, !audio.muted());
    ShowSoundSettings();
}

void SettingsManager::ShowSoundSettings() {
    const AudioSystem& audio = AudioSystem::Current();
    // Setting the sliders without notifying keeps this display step from running their change
    // handlers, which would send the same volume back as if the player had moved them.
    if (Slider* slider = musicSlider.Get()) slider->SetValueWithoutNotify(audio.musicVolume());
    if (Slider* slider = effectsSlider.Get()) slider->SetValueWithoutNotify(audio.effectsVolume());
    if (Image* icon = muteImage.Get()) icon->sprite = audio.muted() ? enabledSprite : muteOffSprite;
}

void SettingsManager::SetVibration() {
    // The state flips even when there is no image to show it on.
    TEMPvibration = !TEMPvibration;
    if (vibrationImage) vibrationImage->sprite = TEMPvibration ? enabledSprite : disabledVibrationSprite;
    else Debug::LogWarning("SettingsManager: vibrationImage is not set");
}

void SettingsManager::RefreshButtons() {
    // The position in the list is the quality level: at level 2 the third button gets the active
    // look and the others the inactive one. A level beyond the list leaves no button active.
    const int current = QualitySettings::GetQualityLevel();
    for (size_t i = 0; i < graphicsButtons.size(); ++i) {
        Button* button = graphicsButtons[i].Get();
        // An empty slot is skipped but still counts, so later buttons keep their levels.
        if (!button) continue;
        Image* icon = Icon(*button);
        if (!icon)
            Debug::LogWarning(fmt::format("SettingsManager: graphics button {} has no icon on its first child", i));
        if (static_cast<int>(i) == current) {
            button->colors.normalColor = Color::White();
            button->colors.highlightedColor = Color::White();
            if (icon) icon->sprite = enabledSprite;
        } else {
            button->transform().SetLocalScale(Vec3::One());
            button->colors.highlightedColor = Color::White();
            if (icon) {
                // The picture list may be shorter than the button list: with three buttons and two
                // pictures, button 2 keeps its present icon and a warning is logged.
                if (i < disabledSprites.size()) icon->sprite = disabledSprites[i];
                else Debug::LogWarning(fmt::format("SettingsManager: disabledSprites has no picture for button {}", i));
            }
        }
    }
}
