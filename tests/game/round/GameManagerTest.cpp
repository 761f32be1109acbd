/*
 * Plays an offline race round from the spawn points to the way on, and checks what the game shows
 * and counts at each stage. All tests but the one on the timer's format call Begin first; the
 * fixture's host, round and values then give access to the running course, its manager and the
 * run's figures. RaceStarted brings the round past its countdown, and Touch or Teleport put
 * characters at the finish. From there a round ends by its quota or by its time limit, and the
 * tests follow the player to the lobby, the next course, the placement screen or the tutorial
 * reward. Time moves only as the tests run frames, so delays are checked by running to just before
 * and just after them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/Text.h"
#include "game/camera/SpectateControls.h"
#include "game/round/RoundSummary.h"
#include "tests/game/round/RoundFixture.h"

using namespace round_test;
using Com::Kelvaroth7::Wobbleon::GameManagerPUN;

namespace {

class GameManagerTest : public RoundFixture {
protected:
    // Only z is compared, since characters reach the finish at different x; 1.5 either way leaves
    // room for movement after arrival.
    static bool AtFinish(const Transform& t) { return std::fabs(t.position().z - kFinishZ) < 1.5f; }

    // The authored spawn points of the test course, as (x, z).
    static std::set<std::pair<int, int>> SpawnGrid() {
        // Four rows of five make 20 points: x runs from -4 to 4 and z from 0 to -6, both in steps
        // of 2. Row 3, column 4 gives (4, -6).
        std::set<std::pair<int, int>> grid;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 5; ++col) grid.insert({-4 + 2 * col, -2 * row});
        return grid;
    }
    // Rounds to whole units so that a character slightly off its point still matches the grid: x
    // 3.98, z -6.02 gives (4, -6). Height is left out.
    static std::pair<int, int> Cell(const Transform& t) {
        return {static_cast<int>(std::lround(t.position().x)), static_cast<int>(std::lround(t.position().z))};
    }
    // Reads the object's own flag, not its parents'. An empty reference counts as not shown.
    bool Shown(const Ref<GameObject>& o) const { return o && o->activeSelf(); }
};

TEST_F(GameManagerTest, OfflineCourseStartPutsEveryCharacterOnItsOwnSpawnPoint) {
    // The first three fields set up the course, the last two are what must come of it: the number
    // of bots, and the counter's text before anyone finishes.
    struct Case {
        int round;
        bool allowBots;
        bool playerTemplate;
        int bots;
        const char* counter;
    };
    // Each round fields as many runners as the one before lets through: 20, 15, 10, then 5. One of
    // them is the player, which leaves 19, 14, 9 and 4 bots. The number after the slash is the
    // round's own quota.
    const Case cases[] = {
        {0, true, true, 19, "0/15"}, {1, true, true, 14, "0/10"},  {2, true, true, 9, "0/5"}, {3, true, true, 4, "0/3"},
        {0, false, true, 0, "0/15"}, {0, true, false, 19, "0/15"},  // no player template: logged, the bots race alone
    };
    const std::set<std::pair<int, int>> grid = SpawnGrid();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "round " << c.round << " bots " << c.allowBots << " player "
                                        << c.playerTemplate);
        // From round 1 on the player must have come through the round before; an entry without
        // that is treated as an elimination.
        Setup setup{.round = c.round, .allowBots = c.allowBots, .qualifiedBefore = c.round > 0};
        // The template has to be emptied before the manager starts, because the characters are
        // already placed when Begin returns.
        if (!c.playerTemplate) setup.beforeStart = [](GameManager& gm) { gm.playerTemplate = {}; };
        Begin(setup);

        const std::vector<BotMovement*> bots = Bots();
        const std::vector<Player*> players = Players();
        EXPECT_EQ(static_cast<int>(bots.size()), c.bots);
        // An assertion, not an expectation, because players[0] is read below.
        ASSERT_EQ(players.size(), c.playerTemplate ? 1u : 0u);
        EXPECT_EQ(host->log().Contains("The player template reference is missing"), !c.playerTemplate);
        if (c.playerTemplate) {
            EXPECT_EQ(round->localPlayer.Get(), players[0]);
        }

        // Holds the cells already used; insert reports false in its second value when another
        // character stands on the same one.
        std::set<std::pair<int, int>> taken;
        std::vector<Transform*> characters;
        for (auto* b : bots) characters.push_back(&b->transform());
        for (auto* p : players) characters.push_back(&p->transform());
        for (Transform* t : characters) {
            EXPECT_TRUE(grid.count(Cell(*t))) << t->position().x << ", " << t->position().z;
            EXPECT_TRUE(taken.insert(Cell(*t)).second) << "two characters on one spawn point";
            // DeltaAngle wraps around the circle, so a heading of -180 is as good as 180.
            EXPECT_NEAR(Mathf::DeltaAngle(t->eulerAngles().y, 180), 0, 0.01f);
        }
        // Bots take their points out of the list; the player's point stays in it.
        EXPECT_EQ(round->freeSpawnPoints.size(), 20u - static_cast<size_t>(c.bots));
        // Compares addresses: both names stand for one list, so a point taken by a bot is gone
        // from spawnPoints as well.
        EXPECT_EQ(&round->freeSpawnPoints, &round->spawnPoints);

        EXPECT_EQ(TextOf(round->qualifiedText), c.counter);
        EXPECT_EQ(TextOf(round->timerText), "00:00.00");
        EXPECT_FALSE(Shown(round->QualifiedCelebration));
        EXPECT_FALSE(Shown(round->EliminatedCelebration));
        EXPECT_FALSE(round->countdownText->gameObject().activeSelf());
        EXPECT_EQ(round->gameState, round->GameCountdown);
        EXPECT_EQ(host->clock().targetFrameRate, 60);
        // With bots it is the whole field, 19 + 1 = 20 or 4 + 1 = 5, and the player's place counts
        // even when the template is missing. Without bots it stays at 20.
        EXPECT_EQ(round->GetMaxQualified(), c.bots + (c.allowBots ? 1 : 20));

        // The run's values of the last round are cleared; the round index stays.
        EXPECT_EQ(values->round, c.round);
        EXPECT_EQ(values->place, 0);
        EXPECT_FALSE(values->CheckIfQualified());

        // Offline the room's side removes itself.
        host->Frame(kFrame);
        // The removal takes effect within one frame, and the static Instance must read as empty
        // afterwards too.
        EXPECT_FALSE(host->FindObjectOfType<GameManagerPUN>());
        EXPECT_FALSE(GameManagerPUN::Instance);
    }
}

// Online play needs a room; a course loaded online without one (the connection went meanwhile)
// sends the player back to the lobby, as does being out in the last round. The room's own round
// is in tests/game/online.
TEST_F(GameManagerTest, AnOnlineCourseWithoutARoomGoesBackToTheLobby) {
    Begin({.offline = false});
    EXPECT_TRUE(Bots().empty());
    EXPECT_TRUE(Players().empty());
    // Left in its first frame, before any countdown.
    EXPECT_FALSE(round);
    EXPECT_TRUE(RunUntil([&] { return Scene() == "Lobby"; }, 2));

    // Eliminated in the last round: out of the room, back to the lobby.
    Begin({.round = 1, .offline = false, .qualifiedBefore = false});
    EXPECT_TRUE(RunUntil([&] { return Scene() == "Lobby"; }, 2));
}

// Whatever showed the loading screen, it goes once this client's character is in a course; in the
// lobby, or in a course without that character, it stays.
TEST_F(GameManagerTest, TheLoadingScreenGoesOnceTheLocalPlayerIsInACourse) {
    Begin({});
    GameSceneLoadingManager* loading = GameSceneLoadingManager::Instance.Get();
    ASSERT_TRUE(loading && loading->loadingScreen && loading->loadingSlider);
    // Puts the screen up with the slider half filled, runs one frame and tells whether the screen
    // is still up. Each call sets both again, so the checks don't depend on one another.
    auto shownAfterAFrame = [&] {
        loading->loadingScreen->SetActive(true);
        loading->loadingSlider->SetValue(0.5f);
        host->Frame(kFrame);
        return loading->loadingScreen->activeSelf();
    };
    ASSERT_TRUE(round->localPlayer);
    EXPECT_FALSE(shownAfterAFrame()) << "the local player is in the course";
    // The slider goes back from 0.5 to 0 together with the screen, ready for the next load.
    EXPECT_EQ(loading->loadingSlider->value(), 0);
    // The frame after this lets the destruction take effect before the screen is put up again.
    Component::Destroy(round->localPlayer->gameObject());
    host->Frame(kFrame);
    EXPECT_TRUE(shownAfterAFrame()) << "the character is gone";

    ASSERT_TRUE(host->LoadSceneNow("Lobby").Ok());
    // A character is placed in the lobby so that the scene is the only thing that differs from the
    // first check.
    ASSERT_TRUE(host->Instantiate(Template{"PlayerCharacter"}, Vec3::Zero(), Quaternion::Identity()));
    host->Frame(kFrame);
    ASSERT_EQ(Players().size(), 1u);
    EXPECT_TRUE(shownAfterAFrame()) << "the lobby";
}

TEST_F(GameManagerTest, CountdownShowsItsTextsOneSecondApartThenTheRaceStarts) {
    Begin({.allowBots = false});
    const Text& text = *round->countdownText;
    const GameObject& shown = text.gameObject();
    struct Sample {
        float at;  // seconds after the course started
        bool visible;
        const char* text;
        const char* state;
    };
    // Most samples lie half a second from a change, so a frame more or less doesn't matter. The
    // text is "3" before it is visible and remains "Go!" after it is hidden, which is why
    // visibility and text are checked apart.
    const Sample samples[] = {
        {0.5f, false, "3", "GameCountdown"},   {1.5f, true, "3", "GameCountdown"},
        {2.5f, true, "2", "GameCountdown"},    {3.5f, true, "1", "GameCountdown"},
        {4.5f, true, "Go!", "GameInProgress"}, {5.1f, false, "Go!", "GameInProgress"},
    };
    float now = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        // Run takes a duration, so only the gap since the last sample is run: from 1.5 to 2.5 that
        // is 1 s.
        host->Run(s.at - now, kFrame);
        now = s.at;
        EXPECT_EQ(shown.activeSelf(), s.visible);
        EXPECT_EQ(text.text, s.text);
        EXPECT_EQ(round->gameState, s.state);
    }
    // Characters may move now: the player was frozen until Go!.
    EXPECT_TRUE(round->timerIsGoing);
}

TEST_F(GameManagerTest, TimerReadsMinutesSecondsAndHundredths) {
    using std::chrono::milliseconds;
    // Hundredths are cut, not rounded: 59999 ms stays at 59.99 instead of turning into a full
    // minute, and the 5 ms of 61005 vanish.
    const std::pair<long long, const char*> cases[] = {
        {0, "00:00.00"}, {67250, "01:07.25"}, {59999, "00:59.99"}, {61005, "01:01.00"}, {600000, "10:00.00"},
    };
    for (const auto& [ms, expected] : cases) EXPECT_EQ(GameManager::FormatRaceTime(milliseconds(ms)), expected);
}

TEST_F(GameManagerTest, RaceOfTenMinutesEndsTheRoundAndSendsTheEliminatedPlayerToTheLobby) {
    Begin({.allowBots = false});
    ASSERT_TRUE(RaceStarted());
    // Steps of 1/30 s keep the long race short to compute: 598 s take 17,940 frames.
    host->Run(598, 1.0f / 30);
    EXPECT_EQ(round->gameState, round->GameInProgress);
    // Only the tens of seconds are compared, as the race clock need not have started exactly when
    // RaceStarted returned.
    EXPECT_EQ(TextOf(round->timerText).substr(0, 4), "09:5");

    ASSERT_TRUE(RunUntil([&] { return round->gameState == round->GameEnd; }, 3));
    EXPECT_EQ(TextOf(round->timerText), "10:00.00");
    // The time stops at exactly 600 even if the last frame would run past it.
    EXPECT_FLOAT_EQ(round->elapsedTime, 600);
    EXPECT_EQ(values->GetCountFinishLevels(), 1);
    EXPECT_TRUE(Shown(round->EliminatedCelebration));

    host->Run(1, kFrame);
    EXPECT_FALSE(round->timerIsGoing);
    EXPECT_EQ(TextOf(round->timerText), "10:00.00");
    // Still 1 a second later: the frames after the end must not count the round again.
    EXPECT_EQ(values->GetCountFinishLevels(), 1);
    EXPECT_TRUE(RunUntil([&] { return Scene() == "Lobby"; }, 5));
}

TEST_F(GameManagerTest, CountsEachCharacterOnceAndStopsAtTheQuota) {
    Begin({});
    ASSERT_TRUE(RaceStarted());
    std::vector<BotMovement*> bots = Bots();
    ASSERT_EQ(bots.size(), 19u);
    Ref<Player> local = round->localPlayer;
    ASSERT_TRUE(local);

    // Another person's character, as a room shows it: counted, but not removed here.
    GameObject* made = host->Instantiate(Template{"PlayerCharacter"}, {8, 0.5f, -10}, Quaternion::Euler(0, 180, 0));
    ASSERT_TRUE(made);
    host->Frame(kFrame);
    Player& other = *made->GetComponent<Player>();
    other.isMinePlayer = false;

    // Both characters enter the finish, are taken back to z -40 and enter again. The second pass
    // must add nothing, so the count is 2 and not 4.
    for (int pass = 0; pass < 2; ++pass) {
        Touch(other, 10);
        Touch(*bots[0], -10);
        Teleport(other, 10, -40);
        Teleport(*bots[0], -10, -40);
        host->Frames(3, kFrame);
    }
    EXPECT_EQ(round->qualified, 2);
    EXPECT_EQ(round->playersQualified.size(), 1u);
    EXPECT_EQ(round->botsQualified.size(), 1u);
    EXPECT_EQ(TextOf(round->qualifiedText), "2/15");
    EXPECT_TRUE(made->activeSelf());
    // Another person's finish gives this client's run no place.
    EXPECT_EQ(values->place, 0);

    // The 15th ends the round at once.
    for (int i = 1; i <= 13; ++i) Touch(*bots[static_cast<size_t>(i)], -9.0f + static_cast<float>(i));
    // The 2 from before and bots 1 to 13 make 15.
    EXPECT_EQ(round->qualified, 15);
    EXPECT_EQ(round->gameState, round->GameEnd);
    EXPECT_EQ(TextOf(round->qualifiedText), "15/15");
    EXPECT_EQ(values->GetCountFinishLevels(), 1);
    EXPECT_TRUE(Shown(round->EliminatedCelebration));

    // The 16th, and the local player after the end, change nothing.
    Touch(*bots[14], 6);
    Touch(*local, 8);
    EXPECT_EQ(round->qualified, 15);
    // Bot 0 and bots 1 to 13 are 14; the other person's character is the fifteenth qualifier.
    EXPECT_EQ(round->botsQualified.size(), 14u);
    EXPECT_TRUE(local);
    EXPECT_FALSE(round->localPlayerIsQualified());
    EXPECT_EQ(values->place, 0);
    EXPECT_EQ(values->GetCountFinishLevels(), 1);

    // Counted bots go 2 s after their finish; the uncounted one stays.
    host->Run(2.1f, kFrame);
    for (int i = 0; i <= 13; ++i) EXPECT_FALSE(bots[static_cast<size_t>(i)]->gameObject().activeSelf()) << i;
    EXPECT_TRUE(bots[14]->gameObject().activeSelf());

    EXPECT_TRUE(RunUntil([&] { return Scene() == "Lobby"; }, 4));
    // An eliminated player goes to the lobby without a next course being started.
    EXPECT_EQ(host->log().Count("Loading next online round"), 0);
}

TEST_F(GameManagerTest, LocalPlayerFinishingThirdCelebratesSendsTheBotsHomeAndSpectates) {
    Begin({});
    ASSERT_TRUE(RaceStarted());
    std::vector<BotMovement*> bots = Bots();
    ASSERT_EQ(bots.size(), 19u);
    Touch(*bots[0], -8);
    Touch(*bots[1], -6);
    ASSERT_EQ(round->qualified, 2);

    // The reference reads as empty once the character is destroyed, which is checked after the
    // finish. The camera is held the same way to show that it outlives its player.
    Ref<Player> player = round->localPlayer;
    ASSERT_TRUE(player);
    Ref<CameraController> camera = dynamic_cast<CameraController*>(player->GetPlayerCamera());
    ASSERT_TRUE(camera);
    host->Run(0.5f, kFrame);
    Teleport(*player, 0);
    ASSERT_TRUE(RunUntil([&] { return round->localPlayerIsQualified(); }, 0.2f));
    // Taken on the frame in which the finish counts; the 1 to 3 s of the bots and the 4 s of the
    // celebration are measured from here.
    const double finishedAt = Now();
    const std::string timeAtFinish = TextOf(round->timerText);

    EXPECT_EQ(values->place, 3);
    EXPECT_TRUE(values->CheckIfQualified());
    EXPECT_EQ(round->qualified, 3);
    EXPECT_TRUE(Shown(round->QualifiedCelebration));
    EXPECT_EQ(round->QualifiedCelebration->GetComponentInChildren<Text>()->text, "Qualified \u2014 3rd!");
    host->Frame(kFrame);
    EXPECT_FALSE(player) << "the qualified character leaves the course";
    ASSERT_TRUE(camera) << "its camera stays to spectate";

    // Every other bot is put on the finish after 1 to 3 s.
    std::map<BotMovement*, double> arrived;
    // Notes the first time each bot is seen at the finish. Bots 0 and 1 finished before the
    // player, which leaves 17 of the 19, and 3.2 s leaves a little room after the latest arrival.
    while (Now() < finishedAt + 3.2) {
        host->Frame(kFrame);
        for (size_t i = 2; i < bots.size(); ++i)
            if (!arrived.count(bots[i]) && AtFinish(bots[i]->transform())) arrived[bots[i]] = Now() - finishedAt;
    }
    EXPECT_EQ(arrived.size(), 17u);
    for (const auto& [bot, after] : arrived) {
        // Now() moves in whole frames, so an arrival may read up to one frame early or late.
        EXPECT_GE(after, 1.0 - kFrame) << bot->gameObject().name;
        EXPECT_LE(after, 3.0 + kFrame) << bot->gameObject().name;
    }
    // 2 bots, the player and 12 more fill the 15 places.
    EXPECT_EQ(round->qualified, 15);
    EXPECT_EQ(round->gameState, round->GameEnd);
    // The round's end must not show the elimination to a player who has already qualified.
    EXPECT_FALSE(Shown(round->EliminatedCelebration));
    EXPECT_EQ(TextOf(round->timerText), timeAtFinish) << "the timer stopped at the finish";

    // The celebration lasts 4 s, then the camera spectates.
    host->Run(static_cast<float>(finishedAt + 3.9 - Now()), kFrame);
    EXPECT_TRUE(Shown(round->QualifiedCelebration));
    EXPECT_FALSE(camera->isSpectating);
    host->Run(0.2f, kFrame);
    EXPECT_FALSE(Shown(round->QualifiedCelebration));
    EXPECT_TRUE(camera->isSpectating);

    // The spectating screen's buttons and keys step through the runners, and it names the one watched.
    GameObject* screen = host->FindByName("SpectateUI");
    ASSERT_TRUE(screen) << "shown while spectating";
    ScriptedInputSource& input = host->System<InputSystem>().UseScriptedSource();
    Transform* first = camera->Watched();
    ASSERT_TRUE(first);
    input.Click("RoundHud/SpectateUI/NextButton");
    host->Frame(kFrame);
    Transform* second = camera->Watched();
    EXPECT_NE(second, first);
    // The button has just moved the view to second, so the keys alternate from there: Q and the
    // left arrow step back, E and the right arrow step on.
    const std::pair<KeyCode, Transform*> steps[] = {{KeyCode::Q, first},
                                                    {KeyCode::E, second},
                                                    {KeyCode::LeftArrow, first},
                                                    {KeyCode::RightArrow, second}};
    for (const auto& [key, expected] : steps) {
        input.Tap(key);
        host->Frames(2, kFrame);
        EXPECT_EQ(camera->Watched(), expected) << KeyCodeName(key);
    }
    input.Click("RoundHud/SpectateUI/PreviousButton");
    host->Frame(kFrame);
    EXPECT_EQ(camera->Watched(), first);
    // One more frame lets the label catch up with the runner now watched.
    host->Frame(kFrame);
    // The index counts from 0 and the label from 1, so index 0 reads "Watching Bot 1".
    EXPECT_EQ(screen->GetComponent<SpectateControls>()->watchingText->text,
              "Watching Bot " + std::to_string(camera->WatchedIndex() + 1));

    // Between the rounds: who came through, and what comes next.
    auto* summary = host->FindObjectOfType<RoundSummary>();
    ASSERT_TRUE(summary);
    ASSERT_TRUE(RunUntil([&] { return summary->panel->activeSelf(); }, 1.5f));
    // The title speaks of the coming round: its number, its 15 runners and the 10 it lets through.
    EXPECT_EQ(summary->title->text, "Round 2 of 4 \u2014 15 \u2192 10");
    // The panel lists the first six only, while Standings() holds all 15. The player is third,
    // behind the two bots that finished earlier.
    EXPECT_EQ(summary->standings->text, "1. Bot\n2. Bot\n3. You\n4. Bot\n5. Bot\n6. Bot");
    EXPECT_EQ(summary->Standings().size(), 15u);

    // Through to the next course, never back to this one.
    const std::vector<std::string>& courses = GameSceneManager::Instance->Levels();
    // Which course follows is left open: any name that Levels() lists exactly once will do.
    EXPECT_TRUE(RunUntil([&] { return std::count(courses.begin(), courses.end(), Scene()) == 1; }, 6)) << Scene();
    EXPECT_EQ(values->round, 1);
}

TEST_F(GameManagerTest, QualifiedPlayerGoesOnByRoundAndCourse) {
    struct Case {
        const char* name;
        int round;
        bool tutorial;
        int place;
    };
    const Case cases[] = {
        {"final round: the placement screen", 3, false, 1},
        {"training course: the tutorial reward", 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Begin({.round = c.round, .qualifiedBefore = c.round > 0, .tutorial = c.tutorial});
        ASSERT_TRUE(RaceStarted());
        Touch(*round->localPlayer, 0);
        EXPECT_EQ(values->place, c.place);
        // The bots sent to the finish 1 to 3 s after the player fill the quota. In the final round
        // that takes two of the four.
        ASSERT_TRUE(RunUntil([&] { return round->gameState == round->GameEnd; }, 3.5f));
        // Nothing may open 3.4 s after the round's end, and 0.2 s later it must be there, so the
        // way on opens about 3.5 s after the end.
        host->Run(3.4f, kFrame);
        EXPECT_FALSE(values->placementUI);
        EXPECT_FALSE(tutorialReward->gameObject().activeSelf());
        host->Run(0.2f, kFrame);

        if (c.tutorial) {
            EXPECT_TRUE(tutorialReward->gameObject().activeSelf());
            EXPECT_FALSE(values->placementUI);
        } else {
            ASSERT_TRUE(values->placementUI);
            EXPECT_TRUE(values->placementUI->activeSelf());
            EXPECT_EQ(values->GetReward(), 300);
        }
        // The index goes up even after the final round, from 3 to 4, although no course follows.
        EXPECT_EQ(values->round, c.round + 1);
        // No next course: the popup's claim button or the placement screen leads on.
        host->Run(3, kFrame);
        EXPECT_EQ(Scene(), "RoundCourse");
        EXPECT_EQ(host->log().Count("Loading next online round"), 0);
    }
}

TEST_F(GameManagerTest, RestartReloadsTheCourse) {
    Begin({.allowBots = false});
    // Kept so that the old manager can be seen to go when the course is loaded again.
    Ref<GameManager> first = round;
    host->Run(2, kFrame);
    first->Restart();
    host->Frame(kFrame);
    EXPECT_EQ(first->countdownText->text, "Restarting...");
    EXPECT_TRUE(first->countdownText->gameObject().activeSelf());
    // Restarting waits about 3 s: the old manager is still there after 2.8 s and gone 0.3 s later.
    host->Run(2.8f, kFrame);
    EXPECT_TRUE(first);
    host->Run(0.3f, kFrame);
    EXPECT_FALSE(first);
    // The reloaded course has a manager of its own, which has to be looked up afresh.
    GameManager* again = host->FindObjectOfType<GameManager>();
    ASSERT_TRUE(again);
    host->Frame(kFrame);
    EXPECT_EQ(again->gameState, again->GameCountdown);
    // Exactly one: the old character went with its course, and the new course made its own.
    EXPECT_EQ(Players().size(), 1u);
}

}  // namespace
