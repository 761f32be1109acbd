#include <gtest/gtest.h>

#include <vector>

#include "game/flow/GameEvents.h"
#include "tests/game/round/RoundFixture.h"

using namespace round_test;

namespace {

// What GameEvents announced, in order.
struct Heard {
    std::vector<RoundStarted> started;
    std::vector<CharacterQualified> qualified;
    std::vector<RoundEnded> ended;
    std::vector<RunEnded> runs;

    void Listen(Host& host) {
        GameEvents& events = host.System<GameEvents>();
        events.roundStarted.Add([this](const RoundStarted& e) { started.push_back(e); });
        events.characterQualified.Add([this](const CharacterQualified& e) { qualified.push_back(e); });
        events.roundEnded.Add([this](const RoundEnded& e) { ended.push_back(e); });
        events.runEnded.Add([this](const RunEnded& e) { runs.push_back(e); });
    }
};

class RoundEvents : public RoundFixture {};

// The final round, second place, the reward doubled: every fact comes from the game, once.
TEST_F(RoundEvents, AFinalRoundAnnouncesItsStartEachQualifierItsEndAndTheRunsEnd) {
    Heard heard;
    Begin({.round = 3, .beforeStart = [&](GameManager&) { heard.Listen(*host); }});
    round->StartTheGame();  // a start signal sent again is not a second round
    ASSERT_EQ(heard.started.size(), 1u);
    EXPECT_EQ(heard.started[0].course, "RoundCourse");
    EXPECT_EQ(heard.started[0].round, 3);
    EXPECT_EQ(heard.started[0].runners, 5);
    EXPECT_EQ(heard.started[0].quota, 3);
    EXPECT_FALSE(heard.started[0].training);

    ASSERT_TRUE(RaceStarted());
    std::vector<BotMovement*> bots = Bots();
    ASSERT_EQ(bots.size(), 4u);
    Touch(*bots[0], -8);
    Teleport(*round->localPlayer, 0);
    ASSERT_TRUE(RunUntil([&] { return round->localPlayerIsQualified(); }, 0.2f));
    EXPECT_TRUE(heard.ended.empty());
    Touch(*bots[1], 8);
    Touch(*bots[2], 4);  // after the end: not counted, not announced

    ASSERT_EQ(heard.qualified.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(heard.qualified[static_cast<size_t>(i)].place, i + 1);
    EXPECT_FALSE(heard.qualified[0].localPlayer);
    EXPECT_TRUE(heard.qualified[1].localPlayer);
    ASSERT_EQ(heard.ended.size(), 1u);
    const RoundEnded& ended = heard.ended[0];
    EXPECT_EQ(ended.round, 3);
    EXPECT_EQ(ended.quota, 3);
    EXPECT_EQ(ended.qualified, 3);
    EXPECT_TRUE(ended.playerQualified);
    EXPECT_EQ(ended.place, 2);
    EXPECT_GT(ended.raceTime, round->elapsedTime) << "the race ran on after the HUD's timer stopped";

    // The placement screen after the way-on delay; the video doubles the reward; the lobby pays it.
    ASSERT_TRUE(RunUntil([&] { return values->placementUI.Get() != nullptr; }, 4));
    values->DoubleReward();
    EXPECT_TRUE(heard.runs.empty());
    GameSceneManager::Instance->LoadLobby();
    ASSERT_TRUE(RunUntil([&] { return Scene() == "Lobby"; }, 2));
    host->Frames(3, kFrame);
    ASSERT_EQ(heard.runs.size(), 1u);
    EXPECT_EQ(heard.runs[0].place, 2);
    EXPECT_EQ(heard.runs[0].reward, 400);
    EXPECT_TRUE(heard.runs[0].doubled);
    EXPECT_EQ(heard.runs[0].coins, 400);
}

// The player first; the bots sent to the finish end the round later. The HUD's timer stops at the
// player's finish, the round's figures follow the race: each is the time of its qualification.
TEST_F(RoundEvents, TheRacesFiguresRunOnAfterThePlayerQualifiesFirst) {
    Heard heard;
    std::vector<double> qualifiedAt;
    Begin({.round = 3, .beforeStart = [&](GameManager&) {
               heard.Listen(*host);
               host->System<GameEvents>().characterQualified.Add(
                   [&](const CharacterQualified&) { qualifiedAt.push_back(host->clock().time); });
           }});
    ASSERT_TRUE(RaceStarted());
    const double go = host->clock().time;
    host->Run(2);
    Teleport(*round->localPlayer, 0);
    ASSERT_TRUE(RunUntil([&] { return !heard.ended.empty(); }, 5));
    const float hud = round->elapsedTime;

    ASSERT_EQ(qualifiedAt.size(), 3u);
    ASSERT_TRUE(heard.qualified[0].localPlayer);
    const RoundEnded& ended = heard.ended[0];
    EXPECT_LT(ended.firstFinish, ended.lastQualifier);
    EXPECT_LE(ended.lastQualifier, ended.raceTime);
    EXPECT_NEAR(ended.firstFinish, qualifiedAt[0] - go, 1e-3);
    EXPECT_NEAR(ended.lastQualifier, qualifiedAt[2] - go, 1e-3);
    EXPECT_NEAR(ended.raceTime, qualifiedAt[2] - go, 1e-3) << "the last qualifier ended the round";
    EXPECT_GT(ended.raceTime - ended.firstFinish, 0.9f) << "bots reach the finish 1 to 3 s after the player";
    EXPECT_NEAR(hud, ended.firstFinish, 2 * kFrame) << "the HUD stopped at the player's finish";
}

// Eliminated in the first round: the run ends in the lobby without a place; the training course
// is no run at all.
TEST_F(RoundEvents, AnEliminationEndsTheRunWithoutAPlaceAndTrainingIsNoRun) {
    for (const bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial ? "training" : "course");
        Heard heard;
        Begin({.tutorial = tutorial, .beforeStart = [&](GameManager&) { heard.Listen(*host); }});
        ASSERT_EQ(heard.started.size(), 1u);
        EXPECT_EQ(heard.started[0].training, tutorial);
        ASSERT_TRUE(RaceStarted());
        std::vector<BotMovement*> bots = Bots();
        for (size_t i = 0; i < 15; ++i) Teleport(*bots[i], -9.0f + static_cast<float>(i));
        host->Frames(3, kFrame);
        ASSERT_EQ(heard.ended.size(), 1u);
        EXPECT_FALSE(heard.ended[0].playerQualified);
        EXPECT_EQ(heard.ended[0].place, 0);
        ASSERT_TRUE(RunUntil([&] { return Scene() == "Lobby"; }, 5));
        host->Frames(3, kFrame);
        ASSERT_EQ(heard.runs.size(), tutorial ? 0u : 1u);
        if (!tutorial) {
            EXPECT_EQ(heard.runs[0].place, 0);
            EXPECT_EQ(heard.runs[0].reward, 0);
            EXPECT_FALSE(heard.runs[0].doubled);
        }
    }
}

}  // namespace
