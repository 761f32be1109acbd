/*
 * Plays the training course from boot to lobby: it ends the tutorial, waits for the round to
 * start, puts the player on the finish and then runs the clock through the round's end and the
 * reward popup. Claiming the reward must lead to the lobby with 300 coins.
 */
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "tests/game/flow/FlowFixture.h"
#include "tests/game/round/RoundFixture.h"

namespace {

using UI::Popups::TutorialRewardPopup;

// The first run through the game's own scenes: boot, the training course, its reward.
class TrainingRound : public FlowFixture {};

TEST_F(TrainingRound, QualifyingInTrainingGivesTheRewardPopupAndNoNextCourse) {
    ASSERT_TRUE(RunUntilScene("Level_training"));
    host->Frames(2);
    auto* tutorial = Component::FindObjectOfType<TutorialManager>();
    ASSERT_TRUE(tutorial);
    tutorial->EndTutorial();

    auto* round = Component::FindObjectOfType<GameManager>();
    ASSERT_TRUE(round);
    // Capped at 400 frames of 1/60 s, about 6.7 s, so a round that never starts fails the assert
    // below instead of hanging.
    for (int i = 0; i < 400 && round->gameState != round->GameInProgress; ++i) host->Frame(1.0f / 60);
    ASSERT_EQ(round->gameState, round->GameInProgress);
    EXPECT_EQ(host->FindObjectsOfType<BotMovement>().size(), 19u);

    // A Ref, not a plain pointer: it must test false once finishing has destroyed the player.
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

    TutorialRewardPopup::Instance->ClaimButton();
    ASSERT_TRUE(RunUntilScene("Lobby"));
    host->Frames(2);
    EXPECT_EQ(CurrencyBank::Instance->coins, 300);
}

}  // namespace
