#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/characters/BotMovement.h"
#include "game/characters/ItemManager.h"
#include "game/level/CommonObstacleActions.h"
#include "game/level/Finish.h"
#include "tests/game/characters/CharacterWorld.h"

using namespace character_test;

namespace {

class BotMovementTest : public CharacterWorld {
protected:
    static constexpr int kVolumeLayer = 2;  // the ignore-raycast layer, where courses keep their volumes

    // A bot from the game's template, facing down the course, started and on the ground.
    BotMovement& SpawnBot(Vec3 position) {
        GameObject* made = host.Instantiate(Template{"BotCharacter"}, position, Quaternion::Euler(0, 180, 0));
        EXPECT_TRUE(made);
        BotMovement* bot = made ? made->GetComponent<BotMovement>() : nullptr;
        EXPECT_TRUE(bot);
        host.Frame(kStep);  // Start, then the first ground check
        return *bot;
    }
    // Bots look the finish up when they start, so it comes first.
    Finish& PlaceFinish(Vec3 position) {
        BoxCollider& volume = Box("Finish", position, {6, 3, 1}, kVolumeLayer, true);
        auto& finish = volume.gameObject().AddComponent<Finish>();
        host.Frame(kStep);
        return finish;
    }
    static Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
};

TEST_F(BotMovementTest, LooksOneUnitAheadAtHalfAUnitAndJumps) {
    struct Case {
        const char* what;
        float ahead;  // from the root to the obstacle's near face, along the bot's forward (-z)
        float bottom, top;
        int layer;
        bool trigger;
        bool jumps;
    };
    const Case cases[] = {
        {"0.9 ahead", 0.9f, 0.3f, 0.8f, 0, false, true},
        {"1.1 ahead", 1.1f, 0.3f, 0.8f, 0, false, false},
        {"low, wholly below 0.5", 0.9f, 0, 0.45f, 0, false, false},
        {"on the ignore-raycast layer", 0.9f, 0.3f, 0.8f, kVolumeLayer, false, false},
        {"a trigger volume, as the physics settings say", 0.9f, 0.3f, 0.8f, 0, true, true},
    };
    float x = -60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += 12;
        constexpr float depth = 0.4f;
        Box("Obstacle", {x, (c.bottom + c.top) / 2, -(c.ahead + depth / 2)}, {2, c.top - c.bottom, depth}, c.layer,
            c.trigger);
        BotMovement& bot = SpawnBot({x, 0, 0});
        ASSERT_TRUE(bot.grounded());
        Steps(1);  // looks from where it stands, then runs on
        EXPECT_EQ(bot.jumpPending(), c.jumps);
        Steps(1);
        EXPECT_EQ(bot.body()->velocity().y > 3, c.jumps) << "a grounded bot jumps on the next step";
    }

    // The low obstacle stays unseen however close the bot comes: it runs into it.
    BotMovement& bot = SpawnBot({x += 12, 0, 0});
    Box("Kerb", {x, 0.2f, -1.2f}, {2, 0.4f, 0.4f});
    bool asked = false;
    for (int i = 0; i < 20; ++i) {
        Steps(1);
        asked = asked || bot.jumpPending();
    }
    EXPECT_FALSE(asked);
    EXPECT_LT(bot.transform().position().z, -1.0f) << "ran on over it";
}

TEST_F(BotMovementTest, KeepsPressingIntoAWallAndJumping) {
    PlaceFinish({0, 1, -60});
    BotMovement& bot = SpawnBot({0, 0, 0});
    Box("Wall", {0, 2, -3}, {6, 4, 0.5f});
    int jumps = 0;
    bool rising = false;
    for (int i = 0; i < 200; ++i) {
        Steps(1);
        const bool nowRising = bot.body()->velocity().y > 3;
        if (nowRising && !rising) ++jumps;
        rising = nowRising;
    }
    EXPECT_GE(jumps, 3);
    EXPECT_GT(bot.transform().position().z, -3 + 0.25f) << "never through";
    EXPECT_LT(bot.transform().position().z, -1.5f) << "right up against it";
}

TEST_F(BotMovementTest, FacesTheFinishAtItsOwnHeightAndRunsAtGroundSpeed) {
    Finish& finish = PlaceFinish({20, 6, -20});  // above the bot: it must not tilt
    BotMovement& bot = SpawnBot({0, 0, 0});
    EXPECT_TRUE(bot.finish == &finish);
    EXPECT_TRUE(bot.IsMinePlayer()) << "not connected: every bot is this client's";
    EXPECT_FALSE(bot.IsOffline());

    Steps(3);
    const Vec3 toFinish = Flat(finish.transform().position() - bot.transform().position()).Normalized();
    const Vec3 forward = bot.transform().forward();
    EXPECT_NEAR(forward.y, 0, 1e-5f);
    EXPECT_NEAR(Vec3::Dot(forward, toFinish), 1, 1e-3f);
    const Vec3 v = bot.body()->velocity();
    // Set by the drive, then a step of the body's drag.
    EXPECT_NEAR(Flat(v).Magnitude(), bot.SpeedOnGround / (1 + bot.body()->drag * kStep), 0.02f);
    EXPECT_NEAR(Vec3::Dot(Flat(v).Normalized(), forward), 1, 1e-3f);
    EXPECT_TRUE(bot.direction().SqrMagnitude() > 0) << "a bot always steers";
    ASSERT_TRUE(bot.Anim());
    EXPECT_TRUE(bot.Anim()->GetBool("IsRunning"));
}

TEST_F(BotMovementTest, TemplateBotRunsOverACourseToTheFinish) {
    Finish& finish = PlaceFinish({6, 1, -40});
    Box("Step", {0, 0.35f, -10}, {30, 0.7f, 3});
    Box("Bar", {0, 0.3f, -22}, {30, 0.6f, 0.5f});
    BotMovement& bot = SpawnBot({0, 0, 0});
    const Vec3 goal = finish.transform().position();
    ASSERT_TRUE(StepUntil([&] { return Flat(bot.transform().position() - goal).Magnitude() < 1; }, 800));
}

TEST_F(BotMovementTest, PendingJumpOpensTheGliderAfterRunningOffALedge) {
    struct Case {
        bool jumpPending;
        bool opens;
    };
    float x = -40;
    for (Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.jumpPending);
        x += 20;
        Box("Ledge", {x, 5, 0}, {4, 10, 4});          // top at 10, edge at z = -2
        BotMovement& bot = SpawnBot({x, 12, -1.5f});  // in the air, 2 above the ledge, half a unit from its edge
        ASSERT_FALSE(bot.grounded());
        if (c.jumpPending) {
            bot.Jump();  // 2 up: too low for the glider, so the jump waits
            ASSERT_FALSE(bot.isGliderActive());
            ASSERT_TRUE(bot.jumpPending());
        }
        const bool opened = StepUntil([&] { return bot.isGliderActive() || bot.grounded(); }, 200) &&
                            bot.isGliderActive();
        EXPECT_EQ(opened, c.opens);
        if (c.opens) {
            EXPECT_GT(bot.currentDistanceToGround, bot.minHeightToUseGlider);
            EXPECT_LT(bot.transform().position().z, -2) << "opened past the edge, not over the ledge";
            EXPECT_TRUE(bot.glider->activeSelf());
            EXPECT_TRUE(bot.jumpPending()) << "still waiting for the ground";
        } else {
            EXPECT_LT(bot.transform().position().y, 0.5f) << "fell all the way without a glider";
        }
    }
}

TEST_F(BotMovementTest, FinishPutsTheBotOnTheFinishAfterOneToThreeSeconds) {
    Finish& finish = PlaceFinish({0, 1, -150});
    const Vec3 goal = finish.transform().position();
    std::vector<BotMovement*> bots;
    for (int i = 0; i < 6; ++i) bots.push_back(&SpawnBot({-25.0f + 10 * i, 0, 0}));

    std::vector<float> arrival(bots.size(), -1);
    for (BotMovement* bot : bots) bot->Finish();
    float elapsed = 0;
    while (elapsed < 3.2f) {
        host.Frame(kStep);  // the fake clock: real time advances by the frame
        elapsed += kStep;
        for (size_t i = 0; i < bots.size(); ++i)
            if (arrival[i] < 0 && std::abs(bots[i]->transform().position().z - goal.z) < 0.3f) arrival[i] = elapsed;
    }
    std::set<int> distinct;
    for (float t : arrival) {
        EXPECT_GE(t, 1.0f - 1e-4f);
        EXPECT_LE(t, 3.0f + kStep);
        distinct.insert(static_cast<int>(std::lround(t / kStep)));
    }
    EXPECT_GT(distinct.size(), 1u) << "each bot draws its own wait";
    for (BotMovement* bot : bots) {
        EXPECT_LT(Flat(bot->body()->velocity()).Magnitude(), 0.1f) << "stands where it was put";
        EXPECT_NEAR(bot->transform().position().z, goal.z, 0.3f);
    }
}

// Bots put on one point of the finish burst out of each other (at up to 25 units/s in races),
// so a bot goes to the nearest free place along the finish line, and back to the point itself
// when every place is taken.
TEST_F(BotMovementTest, FinishPutsTheBotWhereNobodyStandsOnTheFinishLine) {
    Finish& finish = PlaceFinish({0, 0.1f, -150});  // 6 wide: the point and 1.2 and 2.4 to each side
    const Vec3 goal = finish.transform().position();
    round->gameState = round->GameEnd;  // everyone stands where put, and nobody is counted and hidden
    const struct {
        std::vector<float> standing;  // along the line from the finish's point, a little behind it
        float expected;
    } cases[] = {
        {{}, 0}, {{0}, 1.2f}, {{0, 1.2f}, -1.2f}, {{0, 1.2f, -1.2f, 2.4f}, -2.4f}, {{0, 1.2f, -1.2f, 2.4f, -2.4f}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.standing.size() << " standing");
        std::vector<BotMovement*> standing;
        for (float x : c.standing) standing.push_back(&SpawnBot(goal + Vec3{x, 0, 0.3f}));
        BotMovement& bot = SpawnBot({0, 0, 0});
        bot.Finish();
        ASSERT_TRUE(StepUntil([&] { return bot.transform().position().z < -140; }, 200));
        EXPECT_NEAR(bot.transform().position().x, c.expected, 1e-3f);
        if (c.standing.size() < 5) {
            for (BotMovement* b : standing)
                EXPECT_GE(Vec3::Distance(b->transform().position(), bot.transform().position()), 1.1f)
                    << "clear of the bot standing at " << b->transform().position().x;
        }
        for (BotMovement* b : standing) host.DestroyImmediate(b->gameObject());
        host.DestroyImmediate(bot.gameObject());
    }
}

TEST_F(BotMovementTest, EachFinishCallWaitsOnItsOwnAndAGoneBotIsLeftAlone) {
    Finish& finish = PlaceFinish({0, 1, -150});
    const Vec3 goal = finish.transform().position();
    BotMovement& twice = SpawnBot({-5, 0, 0});
    BotMovement& gone = SpawnBot({5, 0, 0});

    twice.Finish();
    twice.Finish();
    Task goneTask = gone.Finish();
    Component::Destroy(gone.gameObject());

    int placements = 0;
    for (int i = 0; i < 160; ++i) {
        host.Frame(kStep);
        if ((twice.transform().position() - goal).Magnitude() < 0.3f) {
            ++placements;
            twice.transform().SetPosition({-5, 0, 0});  // back to the start, to see the second
        }
    }
    EXPECT_EQ(placements, 2);
    EXPECT_TRUE(goneTask.IsDone());
}

}  // namespace
