/*
 * Opens the lobby's settings panel as a player would and checks that its quality, vibration and
 * sound controls change both the engine's settings and what the panel shows. The tests start from
 * OpenPanel and then click buttons, move sliders or call the panel directly. The sound test also
 * reads the saved values back into a second AudioSystem on the same store, which stands for the
 * next start.
 */
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/QualityLevels.h"
#include "engine/render/QualitySettings.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/camera/SettingsManager.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

// The shipped lobby's settings panel: three quality buttons over quality.json's three levels.
class Settings : public FlowFixture {
protected:
    // Writes the "game" entry before the scenes run, waits for the lobby, then clicks the settings
    // button; a frame after the scene and another after the click let each step take effect before
    // the next lookup. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    SettingsManager& OpenPanel() {
        PlayerPrefs::SetString("game", "played");
        EXPECT_TRUE(RunUntilScene("Lobby"));
        host->Frame(1.0f / 60);
        GameObject* button = GameObject::Find("SettingsButton");
        EXPECT_TRUE(button);
        button->GetComponent<Button>()->Click();
        host->Frame(1.0f / 60);
        auto* panel = Component::FindObjectOfType<SettingsManager>();
        EXPECT_TRUE(panel);
        return *panel;
    }
    // The icon is the Image on the button's first child, not the button's own, and is compared by
    // sprite name.
    static const std::string& Icon(const Ref<Button>& button) {
        return button->transform().GetChild(0)->gameObject().GetComponent<Image>()->sprite.name;
    }
};

TEST_F(Settings, QualityButtonsMarkTheActiveLevelOnly) {
    SettingsManager& panel = OpenPanel();
    ASSERT_EQ(panel.graphicsButtons.size(), 3u);
    struct Case {
        int level;
        int marked;  // -1: none
    };
    // The order counts: going from 2 to 0 shows that the earlier mark is removed, and 3 lies past
    // the three buttons, so none may stay marked.
    const Case cases[] = {{2, 2}, {0, 0}, {3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        if (c.level < 3) {
            panel.graphicsButtons[static_cast<size_t>(c.level)]->Click();
        } else {
            // A level beyond the last button: the engine's list is longer than the panel's row.
            auto longer = QualityLevels::Parse(R"({"levels": ["Low", "Medium", "High", "Ultra"]})", "quality.json");
            ASSERT_TRUE(longer);
            // Four names make index 3 a valid level for the engine while the panel still has
            // buttons 0 to 2 only.
            host->System<QualityLevels>().SetLevels(longer.Value());
            // Enlarged by hand so that the check for scale one below proves a reset and does not
            // pass by itself.
            panel.graphicsButtons[2]->transform().SetLocalScale({1.2f, 1.2f, 1});  // as the pressed one grew
            panel.SetGraphics(3);
        }
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
        for (int i = 0; i < 3; ++i) {
            const Ref<Button>& button = panel.graphicsButtons[static_cast<size_t>(i)];
            // Only the marked button shows the enabled sprite; the others must show their own
            // disabled sprite and be back at normal size. The marked one's size is left unchecked.
            if (i == c.marked) {
                EXPECT_EQ(Icon(button), panel.enabledSprite.name);
                EXPECT_EQ(button->colors.normalColor, Color::White());
            } else {
                EXPECT_EQ(Icon(button), panel.disabledSprites[static_cast<size_t>(i)].name) << i;
                EXPECT_EQ(button->transform().localScale(), Vec3::One()) << i;
            }
            EXPECT_EQ(button->colors.highlightedColor, Color::White());
        }
    }
}

TEST_F(Settings, VibrationSwitchFlipsAndMusicFollowsTheSlider) {
    SettingsManager& panel = OpenPanel();
    EXPECT_TRUE(panel.TEMPvibration);
    GameObject* vibration = GameObject::Find("VibrationButton");
    ASSERT_TRUE(vibration);
    // Clicked twice, so that both directions of the switch and both sprites are seen.
    vibration->GetComponent<Button>()->Click();
    EXPECT_FALSE(panel.TEMPvibration);
    EXPECT_EQ(panel.vibrationImage->sprite, panel.disabledVibrationSprite);
    vibration->GetComponent<Button>()->Click();
    EXPECT_TRUE(panel.TEMPvibration);
    EXPECT_EQ(panel.vibrationImage->sprite, panel.enabledSprite);

    GameObject::Find("MusicSlider")->GetComponent<Slider>()->SetValue(0.25f);
    EXPECT_FLOAT_EQ(AudioSystem::Current().musicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(panel.backgroundMusicSource->volume(), 1) << "the source keeps the scene's level under the music's";
}

// The sound settings outlast the run: saved in the store, read back by the next start and shown
// by the panel; a saved value out of range reads as its nearest.
TEST_F(Settings, SoundSettingsAreSavedAndShownAtTheNextStart) {
    SettingsManager& panel = OpenPanel();
    // Music is set through the panel's method, effects and mute through their widgets; all three
    // must end up in the store.
    panel.SetBackgroundMusicLevel(0.4f);
    GameObject::Find("EffectsSlider")->GetComponent<Slider>()->SetValue(0);
    GameObject::Find("MuteToggle")->GetComponent<Button>()->Click();
    EXPECT_TRUE(AudioSystem::Current().muted());
    EXPECT_EQ(panel.muteImage->sprite, panel.enabledSprite) << "the switch shows it is on";
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(AudioSettings::MusicVolumeKey), 0.4f);
    // The default of 1 is passed on purpose: a 0 can then only be the saved value, not a missing
    // key.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(AudioSettings::EffectsVolumeKey, 1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(AudioSettings::MutedKey), 1);

    AudioSystem next(*host);  // the next start's sound, on the same store
    AudioSettings::Load(next);
    EXPECT_FLOAT_EQ(next.musicVolume(), 0.4f);
    EXPECT_FLOAT_EQ(next.effectsVolume(), 0);
    EXPECT_TRUE(next.muted());
    // 7 is above the top of the range and loads as 1, the nearest value allowed.
    PlayerPrefs::SetFloat(AudioSettings::MusicVolumeKey, 7);
    AudioSettings::Load(next);
    EXPECT_FLOAT_EQ(next.musicVolume(), 1);
    // Flips the running system's mute, which the click above had switched on, so it is now off.
    panel.SetMute();
    EXPECT_FALSE(AudioSystem::Current().muted());
}

}  // namespace
