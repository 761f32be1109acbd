#include <gtest/gtest.h>

#include "game/economy/CurrencyBank.h"
#include "game/flow/TutorialManager.h"
#include "game/ui/TutorialRewardPopup.h"
#include "tests/window/WindowFixture.h"

namespace {

using UI::Popups::TutorialRewardPopup;

// A person's first start in the window: an empty data folder, keys and a click only.
class FirstRunWindow : public WindowFixture {
protected:
    // The app started again on an empty folder, as a first-time player starts it.
    void StartFresh(uint64_t seed) { Start(seed, false); }
    static bool RewardShown() {
        return TutorialRewardPopup::Instance && TutorialRewardPopup::Instance->gameObject().activeInHierarchy();
    }
};

TEST_F(FirstRunWindow, OneKeyPassesThePauseHoldingForwardWinsTheTrainingAndAClickClaimsTheReward) {
    for (uint64_t seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        StartFresh(seed);
        ASSERT_TRUE(RunUntilScene("Level_training"));
        auto* tutorial = Component::FindObjectOfType<TutorialManager>();
        ASSERT_TRUE(RunUntil([&] { return tutorial && tutorial->IsShowing(); }, 2));

        PushKey(SDL_SCANCODE_W, true);  // pressed, and held from here on
        Frame();
        Frame();
        EXPECT_FALSE(tutorial->IsShowing()) << "one key passes the pause";
        for (int frame = 0; frame < 60 * 40 && !RewardShown(); ++frame) {
            if (frame % 100 == 50) PushKey(SDL_SCANCODE_SPACE, true);
            if (frame % 100 == 52) PushKey(SDL_SCANCODE_SPACE, false);
            Frame(frame % 30 == 0);  // the software renderer is slow: a picture twice a second
        }
        PushKey(SDL_SCANCODE_W, false);
        ASSERT_TRUE(RewardShown()) << "the training ended without its reward, in " << host->scenes().activeSceneName();
        const int place = GameValuesManager::Instance->place;
        EXPECT_GE(place, 1);
        EXPECT_LE(place, 15);

        Frame();
        GameObject* claim = host->FindByName("ClaimButton");
        ASSERT_TRUE(claim);
        const Vec2 at = Centre(PixelRect(*claim));
        PushMouseButton(at, true);
        Frame();
        PushMouseButton(at, false);
        ASSERT_TRUE(RunUntilScene("Lobby"));
        Frame();
        EXPECT_EQ(CurrencyBank::Instance->coins, 300);
    }
}

}  // namespace
