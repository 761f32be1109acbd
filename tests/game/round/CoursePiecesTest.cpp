#include <gtest/gtest.h>

#include "engine/camerarig/Camera.h"
#include "game/camera/LoadingCamera.h"
#include "game/camera/SpectateControls.h"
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
