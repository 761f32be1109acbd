#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "engine/input/KeyCode.h"
#include "engine/physics/Rigidbody.h"
#include "game/online/PauseMenu.h"
#include "tests/game/flow/FlowFixture.h"
#include "tests/game/round/RoundFixture.h"

namespace {

using UI::Popups::TutorialRewardPopup;

// The first run through the game's own scenes: boot, the training course, its reward.
class TrainingRound : public FlowFixture {
protected:
    // A first start on an empty data folder.
    void FreshStart(uint64_t seed) {
        scope.reset();
        host.reset();
        std::filesystem::remove_all(_folder);
        Start(seed);
    }
    static bool RewardShown() {
        return TutorialRewardPopup::Instance && TutorialRewardPopup::Instance->gameObject().activeSelf();
    }
    // The training's pause, reached as a first-time player reaches it.
    TutorialManager* Paused() {
        if (!RunUntilScene("Level_training")) return nullptr;
        host->Frames(2);
        auto* tutorial = Component::FindObjectOfType<TutorialManager>();
        return tutorial && tutorial->IsShowing() ? tutorial : nullptr;
    }
};

TEST_F(TrainingRound, WhateverAPersonTriesFirstEndsTheTutorialPause) {
    for (KeyCode key :
         {KeyCode::W, KeyCode::UpArrow, KeyCode::Space, KeyCode::Escape, KeyCode::Return, KeyCode::Mouse0}) {
        SCOPED_TRACE(static_cast<int>(key));
        FreshStart(3);
        TutorialManager* tutorial = Paused();
        ASSERT_TRUE(tutorial);
        // Frozen until then: no time passes however long the person looks.
        const float before = Time::time();
        host->Run(5);
        EXPECT_EQ(Time::time(), before);
        EXPECT_EQ(Time::timeScale(), 0);
        input->Tap(key);
        host->Frames(2);
        EXPECT_FALSE(tutorial->IsShowing());
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_FALSE(GameObject::Find("TutorialOverlay")) << "the overlay is hidden";
        auto* pause = Component::FindObjectOfType<PauseMenu>();
        ASSERT_TRUE(pause);
        EXPECT_FALSE(pause->IsOpen()) << "the key that ended the tutorial's pause opens no other";
    }
}

// Only keys, as a person presses them: one to pass the pause, forward held, a jump now and then.
TEST_F(TrainingRound, HoldingForwardAndJumpingNowAndThenQualifiesOnEverySeed) {
    std::string places;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        FreshStart(seed);
        ASSERT_TRUE(Paused());
        input->Press(KeyCode::W);
        for (int frame = 0; frame < 60 * 40 && !RewardShown() && Active() == "Level_training"; ++frame) {
            if (frame % 100 == 50) input->Tap(KeyCode::Space);
            host->Frame(1.0f / 60);
        }
        input->Release(KeyCode::W);
        ASSERT_TRUE(RewardShown()) << "the training ended without its reward, in " << Active();
        const int place = GameValuesManager::Instance->place;
        EXPECT_GE(place, 1);
        EXPECT_LE(place, 15);
        places += " " + std::to_string(place);

        input->Click("PopupsManager/TutorialRewardPopup/ClaimButton");
        ASSERT_TRUE(RunUntilScene("Lobby"));
        host->Frames(2);
        EXPECT_EQ(CurrencyBank::Instance->coins, 300);
    }
    std::cout << "places by seed:" << places << "\n";
}

TEST_F(TrainingRound, QualifyingInTrainingGivesTheRewardPopupAndNoNextCourse) {
    ASSERT_TRUE(RunUntilScene("Level_training"));
    host->Frames(2);
    auto* tutorial = Component::FindObjectOfType<TutorialManager>();
    ASSERT_TRUE(tutorial);
    tutorial->EndTutorial();

    auto* round = Component::FindObjectOfType<GameManager>();
    ASSERT_TRUE(round);
    for (int i = 0; i < 400 && round->gameState != round->GameInProgress; ++i) host->Frame(1.0f / 60);
    ASSERT_EQ(round->gameState, round->GameInProgress);
    EXPECT_EQ(host->FindObjectsOfType<BotMovement>().size(), 19u);

    Ref<Player> player = round->localPlayer;
    ASSERT_TRUE(player);
    auto* finish = Component::FindObjectOfType<Finish>();
    ASSERT_TRUE(finish);
    player->transform().SetPosition(finish->transform().position());
    player->body()->SetVelocity(Vec3::Zero());
    host->Frames(3);
    EXPECT_FALSE(player);
    EXPECT_EQ(GameValuesManager::Instance->place, 1);

    // The bots fill the places within 3 s; 3.5 s later the popup comes up.
    host->Run(3.2f);
    EXPECT_EQ(round->gameState, round->GameEnd);
    ASSERT_TRUE(TutorialRewardPopup::Instance);
    host->Run(3.6f);
    EXPECT_TRUE(TutorialRewardPopup::Instance->gameObject().activeSelf());
    EXPECT_FALSE(host->log().Contains("Try show ads")) << "no interstitial after the training course";
    host->Run(3);
    EXPECT_EQ(Active(), "Level_training");
    // A runner still arriving after the end (the round's number has moved on by now) leaves the
    // count as the round ended, not over the next round's quota.
    ASSERT_TRUE(round->qualifiedText);
    EXPECT_EQ(round->qualifiedText->text, "15/15");
    BotMovement* late = nullptr;
    for (BotMovement* bot : host->FindObjectsOfType<BotMovement>())
        if (std::none_of(round->botsQualified.begin(), round->botsQualified.end(),
                         [bot](const Ref<BotMovement>& counted) { return counted.Get() == bot; }))
            late = bot;
    ASSERT_TRUE(late);
    round->BotHasQualified(*late);
    EXPECT_EQ(round->qualified, 15);
    EXPECT_EQ(round->qualifiedText->text, "15/15");

    TutorialRewardPopup::Instance->ClaimButton();
    ASSERT_TRUE(RunUntilScene("Lobby"));
    host->Frames(2);
    EXPECT_EQ(CurrencyBank::Instance->coins, 300);
}

}  // namespace
