/*
 * Drives the app from the boot scene on a simulated clock and checks where it lands, when it gets
 * there and what it saves. The "game" key decides the way: "played" leads to the lobby, an empty
 * value to the training level. RunUntilScene steps frames of 1/60 second and stops as soon as the
 * scene is active, so the clock then gives the boot time. Tests that change the cloud set
 * beforeBoot and call Restart, because SetUp has already started one app.
 */
#include <algorithm>
#include <map>

#include "FlowFixture.h"
#include "engine/input/KeyCode.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/economy/CurrencyBank.h"
#include "game/flow/GameSceneLoadingManager.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/LoadingManager.h"
#include "game/ui/RateOurApp.h"
#include "game/ui/TutorialRewardPopup.h"

namespace {

using UI::Popups::RateOurApp;
using UI::Popups::TutorialRewardPopup;

class BootFlow : public FlowFixture {};

TEST_F(BootFlow, ReturningPlayerReachesTheLobbyWithoutTheTutorial) {
    // The boot scene is loaded by now but no frame has run, and the key is still read in time to
    // choose the next scene.
    PlayerPrefs::SetString("game", "played");
    // Held as a Ref because the object is destroyed during the test; the Ref then tests false,
    // where a raw pointer would dangle.
    Ref<LoadingManager> boot = Component::FindObjectOfType<LoadingManager>();
    ASSERT_TRUE(RunUntilScene("Lobby"));
    // The flag is set on the way into training, as the first-run test shows, so it stays false for
    // a returning player.
    EXPECT_FALSE(boot->hasCompletedTutorial);
    host->Frame(1.0f / 60);
    EXPECT_FALSE(boot);  // the boot controller leaves on the lobby's first frame
    EXPECT_EQ(PlayerPrefs::GetString("game"), "played");
}

TEST_F(BootFlow, FirstRunGoesThroughTrainingAndMarksTheGamePlayedWithItsReward) {
    Ref<LoadingManager> boot = Component::FindObjectOfType<LoadingManager>();
    ASSERT_TRUE(RunUntilScene("Level_training"));
    EXPECT_TRUE(boot->hasCompletedTutorial);
    EXPECT_EQ(PlayerPrefs::GetString("game"), "");  // closing the app now starts training again

    // The training ends with the reward popup; claiming it saves the coins and the flag together
    // and goes back to the lobby.
    TutorialRewardPopup::Instance->Show();
    // Both values are checked right after the claim, before a frame runs: they are saved by the
    // call itself and not by the scene change that follows.
    TutorialRewardPopup::Instance->ClaimButton();
    EXPECT_EQ(PlayerPrefs::GetString("game"), "played");
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 300);
    ASSERT_TRUE(RunUntilScene("Lobby"));
    host->Frames(2);
    EXPECT_FALSE(boot);
    EXPECT_EQ(PlayerPrefs::GetString("game"), "played");
    // Still 300 in the bank, the save and the label once the lobby runs, so the reward is not
    // added a second time.
    EXPECT_EQ(CurrencyBank::Instance->coins, 300);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 300);
    EXPECT_EQ(GameObject::Find("CoinsText")->GetComponent<Text>()->text, "300");
}

// RunUntilScene returns without running a further frame once the lobby is active, so the click
// arrives while the boot controller still exists. Its leaving must not stop the course from
// loading.
TEST_F(BootFlow, PlayInTheLobbysFirstFrameStartsACourse) {
    PlayerPrefs::SetString("game", "played");
    ASSERT_TRUE(RunUntilScene("Lobby"));
    ASSERT_TRUE(Component::FindObjectOfType<LoadingManager>());  // the boot controller has not left yet
    GameObject::Find("PlayOfflineButton")->GetComponent<Button>()->Click();
    host->Run(1.0f);
    const auto& levels = GameSceneManager::Instance->Levels();
    EXPECT_NE(std::find(levels.begin(), levels.end(), Active()), levels.end()) << Active();
}

// The boot again, with a cloud that never answers its dependency check.
void SilentCloud(Host& host) {
    // Start makes the host current before it calls beforeBoot, so Services::Current() is the new
    // host's. The clock lambda keeps a reference to that host.
    Services::Current().SetCloud(std::make_unique<LocalCloudPlatform>(
        "", host.log(), [&host] { return host.clock().realtimeSinceStartup; }, LocalCloudPlatform::Failure::NoAnswer));
}

TEST_F(BootFlow, TheCloudSignInReleasesTheBarAtOnce) {
    PlayerPrefs::SetString("game", "played");
    ASSERT_TRUE(RunUntilScene("Lobby"));
    EXPECT_TRUE(host->log().Contains("Successfully signed in: "));
    EXPECT_EQ(host->log().Count("Loaded saves in "), 1);
    // The same five seconds as when the answer is given by hand in the next test; without an
    // answer the boot takes nine.
    EXPECT_NEAR(host->clock().time, 5.0, 0.1);
}

TEST_F(BootFlow, CloudAnswerAfterHalfASecondShortensTheBar) {
    beforeBoot = SilentCloud;
    Restart();
    PlayerPrefs::SetString("game", "played");
    LoadingManager* boot = Component::FindObjectOfType<LoadingManager>();
    host->Run(0.5f);
    // The silent cloud never reports, so the test gives the answer itself, half a second into the
    // boot.
    boot->LoadedSaves();
    boot->LoadedSaves();  // only the first call counts
    EXPECT_EQ(host->log().Count("Loaded saves in "), 1);
    ASSERT_TRUE(RunUntilScene("Lobby"));
    // 100 units at 20 a second: full after 5 s rather than 9.
    EXPECT_NEAR(host->clock().time, 5.0, 0.1);
}

TEST_F(BootFlow, NoCloudAnswerWaitsAtThirtyForTheCountDown) {
    beforeBoot = SilentCloud;
    Restart();
    PlayerPrefs::SetString("game", "played");
    Slider* bar = Component::FindObjectOfType<LoadingManager>()->loadingSlider.Get();
    // At 20 units a second the bar gets to 30 after 1.5 s, so at 3 s it has been standing there
    // for a while.
    host->Run(3.0f);
    EXPECT_GE(bar->value(), 30.0f);
    EXPECT_LT(bar->value(), 31.0f);
    ASSERT_TRUE(RunUntilScene("Lobby"));
    // The lobby still comes without an answer, four seconds later than with one.
    EXPECT_NEAR(host->clock().time, 9.0, 0.1);
}

TEST_F(BootFlow, TwoBackPressesInTheLobbyQuitOnlyWithinTwoSeconds) {
    PlayerPrefs::SetString("game", "played");
    ASSERT_TRUE(RunUntilScene("Lobby"));
    GameObject* hint = &GameObject::Find("ApplicationManager")->transform().GetChild(0)->gameObject();
    EXPECT_FALSE(hint->activeSelf());  // hidden until the first press

    input->Tap(KeyCode::Escape);
    host->Frames(2);
    EXPECT_TRUE(hint->activeSelf());
    host->Run(2.1f);
    EXPECT_FALSE(hint->activeSelf());
    // The hint is gone by now, so this press counts as a first one and shows it again. The next
    // press comes about 1.9 s later, inside the two seconds, and quits.
    input->Tap(KeyCode::Escape);
    host->Frames(2);
    EXPECT_FALSE(host->quitRequested());  // 2.1 s apart: the hint again, no quit

    host->Run(1.9f);
    input->Tap(KeyCode::Escape);
    host->Frames(2);
    EXPECT_TRUE(host->quitRequested());
}

TEST_F(BootFlow, NextCourseAfterTheHexCourseIsNeverItAndLeansToItsNeighbour) {
    PlayerPrefs::SetString("game", "played");
    ASSERT_TRUE(RunUntilScene("Lobby"));
    GameSceneManager& scenes = *GameSceneManager::Instance;
    std::map<int, int> picks;
    const int draws = 3000;
    for (int i = 0; i < draws; ++i)
        picks[scenes.GetRandomIntExcept(0, 3, scenes.GetCurrentSceneIndex("Level_5_hex"))]++;
    EXPECT_EQ(picks[1], 0);
    EXPECT_NEAR(picks[0] / double(draws), 2.0 / 3, 0.03);
    EXPECT_NEAR(picks[2] / double(draws), 1.0 / 3, 0.03);
    EXPECT_TRUE(host->log().Contains(" random int"));
}

TEST_F(BootFlow, OfflinePlayFromTheLobbyLoadsACourseOnceAndTheLobbyPathShowsTheLoadingScreen) {
    PlayerPrefs::SetString("game", "played");
    ASSERT_TRUE(RunUntilScene("Lobby"));
    host->Frame(1.0f / 60);
    GameObject::Find("PlayOfflineButton")->GetComponent<Button>()->Click();
    EXPECT_TRUE(GameValuesManager::Instance->isOffline);
    GameSceneManager::Instance->LoadNextRound();  // a second request before the load issues none
    host->Frame(1.0f / 60);
    const std::string course = Active();
    const auto& levels = GameSceneManager::Instance->Levels();
    EXPECT_NE(std::find(levels.begin(), levels.end(), course), levels.end());
    // The click and the direct call both log this line, hence two, though only one load follows.
    EXPECT_EQ(host->log().Count("Loading next online round"), 2);
    EXPECT_FALSE(GameSceneManager::Instance->sceneIsLoading);

    // Back to the lobby behind the loading screen: the bar follows the load, then the screen goes.
    GameSceneLoadingManager& loading = *GameSceneLoadingManager::Instance;
    host->Run(3.5f);  // past the three-second routine
    GameSceneManager::Instance->LoadLobby();
    EXPECT_TRUE(loading.loadingScreen->activeSelf());
    // Starts below the slider's lowest value so the first reading of 0 passes.
    float last = -1;
    while (Active() != "Lobby") {
        host->Frame(1.0f / 60);
        // The slider is read only while the course is still active, because it goes back to 0 once
        // the lobby is there.
        if (Active() != "Lobby") {
            EXPECT_GE(loading.loadingSlider->value(), last);
            last = loading.loadingSlider->value();
        }
    }
    // Shows that the bar really moved; a slider stuck at 0 would pass the check in the loop.
    EXPECT_GT(last, 0.5f);
    host->Frame(1.0f / 60);
    EXPECT_FALSE(loading.loadingScreen->activeSelf());
    EXPECT_EQ(loading.loadingSlider->value(), 0.0f);
}

TEST_F(BootFlow, RateUsPopupShowsOnAFreshInstallAndNeverAgainOnceClosed) {
    PlayerPrefs::SetString("game", "played");
    ASSERT_TRUE(RunUntilScene("Lobby"));
    GameObject* popup = &RateOurApp::Instance->gameObject();
    EXPECT_TRUE(popup->activeSelf());
    GameObject::Find("RateUsCloseButton")->GetComponent<Button>()->Click();
    EXPECT_FALSE(popup->activeSelf());
    // Closing stores the same key that IsRatedApp reads after the restart, so a player who only
    // closed the popup counts as having rated.
    EXPECT_EQ(PlayerPrefs::GetString("ratedApp"), "true");
    EXPECT_EQ(CurrencyBank::Instance->coins, 0);  // closing pays nothing

    Restart();
    ASSERT_TRUE(RunUntilScene("Lobby"));
    EXPECT_TRUE(RateOurApp::Instance->IsRatedApp());
    EXPECT_FALSE(RateOurApp::Instance->gameObject().activeSelf());
}

TEST_F(BootFlow, RatingPaysOnceOpensTheStorePageAndCloses) {
    PlayerPrefs::SetString("game", "played");
    ASSERT_TRUE(RunUntilScene("Lobby"));
    // Checked without a frame in between: the click itself pays 300 coins, hides the popup and
    // opens the store page, which the log records.
    GameObject::Find("RateButton")->GetComponent<Button>()->Click();
    EXPECT_EQ(CurrencyBank::Instance->coins, 300);
    EXPECT_FALSE(RateOurApp::Instance->gameObject().activeSelf());
    EXPECT_TRUE(host->log().Contains("store/apps/details?id=com.Quorvelle.Tumblerun"));
}

}  // namespace
