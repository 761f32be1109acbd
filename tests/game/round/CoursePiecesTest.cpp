#include <gtest/gtest.h>

#include "engine/camerarig/Camera.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInputSource.h"
#include "game/camera/LoadingCamera.h"
#include "game/camera/SpectateControls.h"
#include "game/online/PauseMenu.h"
#include "game/round/RoundEffects.h"
#include "tests/game/round/RoundFixture.h"

using namespace round_test;

namespace {

// Pieces every race course holds, in the course's own content, doing their job there.
class CoursePieces : public RoundFixture {};

TEST_F(CoursePieces, EveryRaceCourseHoldsItsLoadingCameraAndTheSpectatingScreen) {
    for (const char* course : {"zarnu_MAP", "Level_5_hex", "Level_4_candy_new"}) {
        SCOPED_TRACE(course);
        Begin({.scene = course});
        auto* cover = host->FindObjectOfType<LoadingCamera>(true);
        ASSERT_TRUE(cover);
        auto* screen = host->FindObjectOfType<SpectateControls>(true);
        ASSERT_TRUE(screen);
        EXPECT_FALSE(screen->gameObject().activeSelf()) << "shown only while spectating";

        // Offline the character is there at once: the cover goes and the player's camera takes the view
        // (online, a client waits behind it: OnlineRound.EachClientWaitsBehindTheLoadingCamera…).
        ASSERT_TRUE(RunUntil([&] { return !cover->gameObject().activeSelf(); }, 0.5f));
        ASSERT_TRUE(round->localPlayer);
        host->Run(1, kFrame);
        Camera* view = host->FindObjectOfType<Camera>();
        ASSERT_TRUE(view);
        EXPECT_LT((view->transform().position() - round->localPlayer->transform().position()).Magnitude(), 12)
            << "the player's own camera took over";
    }
}

}  // namespace

namespace {

// Escape pauses an offline race; Leave asks once more, and only Yes leaves.
TEST_F(CoursePieces, EscapePausesTheRaceAndLeavingAsksFirst) {
    Begin({});
    ASSERT_TRUE(RaceStarted());
    ScriptedInputSource& input = host->System<InputSystem>().UseScriptedSource();
    auto* pause = host->FindObjectOfType<PauseMenu>();
    ASSERT_TRUE(pause);
    auto shown = [&](const char* name) {
        GameObject* o = host->FindByName(name);
        return o && o->activeInHierarchy();
    };
    auto press = [&](KeyCode key) {
        input.Tap(key);
        host->Frames(2, kFrame);
    };
    auto click = [&](const std::string& path) {
        input.Click("RoundHud/PauseMenu/" + path);
        host->Frames(2, kFrame);
    };

    press(KeyCode::Escape);
    EXPECT_TRUE(shown("Menu"));
    EXPECT_EQ(Time::timeScale(), 0);
    const std::string timer = TextOf(round->timerText);
    host->Run(2, kFrame);
    EXPECT_EQ(TextOf(round->timerText), timer) << "the race stands still while paused";
    press(KeyCode::Escape);
    EXPECT_FALSE(pause->IsOpen());
    EXPECT_EQ(Time::timeScale(), 1);

    press(KeyCode::Escape);
    click("Menu/ResumeButton");
    EXPECT_FALSE(pause->IsOpen());
    EXPECT_EQ(Time::timeScale(), 1);

    // Leave asks; No and Escape go back to the menu, and the course stays.
    press(KeyCode::Escape);
    click("Menu/LeaveButton");
    EXPECT_TRUE(shown("Confirm"));
    EXPECT_FALSE(shown("Menu"));
    click("Confirm/StayButton");
    EXPECT_TRUE(shown("Menu"));
    click("Menu/LeaveButton");
    press(KeyCode::Escape);
    EXPECT_TRUE(shown("Menu"));
    EXPECT_EQ(Scene(), "RoundCourse");

    click("Menu/LeaveButton");
    click("Confirm/LeaveNowButton");
    EXPECT_TRUE(RunUntil([&] { return Scene() == "Lobby"; }, 5)) << Scene();
    EXPECT_EQ(Time::timeScale(), 1);
}

}  // namespace

namespace {

// Each event of a race shows: dust at a knock-down, a puff and a fade at a fall, confetti at the finish.
TEST_F(CoursePieces, KnockDownsFallsAndTheFinishEachGetTheirEffect) {
    Begin({});
    ASSERT_TRUE(RaceStarted());
    auto* effects = host->FindObjectOfType<RoundEffects>();
    ASSERT_TRUE(effects && effects->confetti && effects->dust && effects->puff && effects->fade);
    auto specks = [](const Ref<ParticleSystem>& s) { return s->particles().size(); };

    BotMovement* bot = Bots()[0];
    bot->Stumble();
    EXPECT_EQ(specks(effects->dust), static_cast<size_t>(effects->dustCount));
    EXPECT_EQ(specks(effects->puff), 0u);
    EXPECT_FALSE(effects->fade->gameObject().activeSelf()) << "another runner's mishap is not ours";

    Ref<Player> player = round->localPlayer;
    ASSERT_TRUE(player);
    player->RespawnOnLastCheckPoint();
    EXPECT_EQ(specks(effects->puff), static_cast<size_t>(effects->puffCount));
    EXPECT_TRUE(effects->fade->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(effects->fade->color.a, 1);
    host->Run(effects->fadeSeconds + 0.1f, kFrame);
    EXPECT_FALSE(effects->fade->gameObject().activeSelf()) << "faded back in";

    Teleport(*player, 0);
    ASSERT_TRUE(RunUntil([&] { return round->localPlayerIsQualified(); }, 0.3f));
    EXPECT_GT(specks(effects->confetti), 0u);
}

}  // namespace
