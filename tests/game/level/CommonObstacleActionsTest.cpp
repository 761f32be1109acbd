/*
 * Tests the separate behaviours of CommonObstacleActions: pushing bodies, making characters
 * stumble, and spinning. Each test builds an obstacle with Obstacle, switches on the fields it
 * needs and steps the physics, so contacts and turns come from the simulation and not from direct
 * calls. Fields can still be set after Obstacle returns because Start waits for the next step.
 * Pushes are read from the velocity of a Loose box, stumbles from isStumbling, and spins from the
 * obstacle's rotation.
 */
#include <gtest/gtest.h>

#include "game/characters/BotMovement.h"
#include "game/characters/ItemManager.h"
#include "game/level/CommonObstacleActions.h"
#include "game/level/Finish.h"
#include "tests/game/characters/CharacterWorld.h"

using namespace character_test;

namespace {

class CommonObstacleActionsTest : public CharacterWorld {
protected:
    CommonObstacleActions& Obstacle(Vec3 position, Vec3 size, bool trigger) {
        BoxCollider& box = Box("Obstacle", position, size, 0, trigger);
        return box.gameObject().AddComponent<CommonObstacleActions>();
    }
    // A loose box; without gravity it keeps whatever the obstacle gives it.
    Rigidbody& Loose(Vec3 position, float mass, bool gravity) {
        BoxCollider& box = Box("Loose", position, {1, 1, 1});
        Rigidbody& body = box.gameObject().AddComponent<Rigidbody>();
        body.mass = mass;
        body.useGravity = gravity;
        body.constraints = RigidbodyConstraints::FreezeRotation;
        return body;
    }
    // Faces the bot down -z and gives it the frame in which its Start runs before a test uses it.
    BotMovement& SpawnBot(Vec3 position) {
        GameObject* made = host.Instantiate(Template{"BotCharacter"}, position, Quaternion::Euler(0, 180, 0));
        EXPECT_TRUE(made);
        host.Frame(kStep);  // Start
        return *made->GetComponent<BotMovement>();
    }
};

TEST_F(CommonObstacleActionsTest, PushFollowsItsSwitchesOncePerPhysicsStep) {
    // An impulse gives 0.5 x 4 / mass 2 = 1 unit/s at once. A continuous force gives that amount
    // per second, so 1 x 0.02 s = 0.02 a step. Along the direction object, whose direction has
    // length 1, it is 4 / 2 x 0.02 = 0.04.
    struct Case {
        const char* what;
        bool solid;
        bool addForce, accelerating, useObject, withObject;
        Vec3 perStep;  // velocity gained by the mass-2 box in each physics step of contact
    };
    // ForceDirection (0.5, 0, 0) x Force 4: as an impulse 1 unit/s a step, as a continuous force
    // 0.02. The direction object faces -x: 0.04 a step the other way.
    const Case cases[] = {
        {"impulse in a volume", false, true, false, false, false, {1, 0, 0}},
        {"impulse on a solid obstacle", true, true, false, false, false, {1, 0, 0}},
        {"impulse ignores the direction object", false, true, false, true, true, {1, 0, 0}},
        {"continuous force", false, true, true, false, true, {0.02f, 0, 0}},
        {"continuous along the direction object", false, true, true, true, true, {-0.04f, 0, 0}},
        {"continuous with the direction object missing", false, true, true, true, false, {}},
        {"AddForce off, impulse", false, false, false, false, false, {}},
        {"AddForce off, continuous", false, false, true, false, true, {}},
    };
    GameObject& pointer = host.CreateGameObject("Pointer");
    pointer.transform().SetRotation(Quaternion::Euler(0, -90, 0));

    float x = -90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += 20;
        // A wide, slippery floor to slide along, or a big volume to float in.
        CommonObstacleActions& obstacle = c.solid ? Obstacle({x, 14, 0}, {16, 1, 4}, false)
                                                  : Obstacle({x, 15, 0}, {16, 8, 8}, true);
        obstacle.AddForce = c.addForce;
        obstacle.AcceleratingForce = c.accelerating;
        obstacle.UseObjectForForceDirection = c.useObject;
        obstacle.ForceDirection = {0.5f, 0, 0};
        obstacle.Force = 4;
        if (c.withObject) obstacle.objectForForceDirection = &pointer.transform();
        // On the solid obstacle gravity keeps the box in contact; in the volume it stays off, so
        // the box floats where the push can reach it.
        Rigidbody& body = Loose({x - 6, 15, 0}, 2, c.solid);
        if (c.solid) {
            // Friction would take away part of each push and spoil the sum checked below.
            obstacle.GetComponent<BoxCollider>()->SetDynamicFriction(0);
            body.GetComponent<BoxCollider>()->SetDynamicFriction(0);
        }

        Steps(5);
        // The gain is measured from here, once contact has begun, so it does not matter in which
        // of the first five steps the first push came.
        const float before = body.velocity().x;
        if (c.perStep == Vec3::Zero()) EXPECT_EQ(before, 0) << "not even at the first contact";
        else EXPECT_NE(before, 0) << "pushed from the first contact on";
        Steps(10);
        EXPECT_NEAR(body.velocity().x - before, 10 * c.perStep.x, 1e-3f);
    }
}

TEST_F(CommonObstacleActionsTest, StumblesCharactersOnFirstContactOnly) {
    BotMovement& bot = SpawnBot({-6, 0, 0});
    Player& player = Spawn({6, 0, -4});
    // z from -2 to -58: the player stands in it from the next step on, the bot runs in.
    CommonObstacleActions& volume = Obstacle({0, 1, -30}, {40, 4, 56}, true);
    volume.StumbleOnCollision = true;

    bool botFell = false, playerFell = false;
    // The two may fall at different times, so each fall is remembered; the wait ends once both
    // have fallen and both are up again.
    ASSERT_TRUE(StepUntil(
        [&] {
            botFell = botFell || bot.isStumbling();
            playerFell = playerFell || player.isStumbling();
            return botFell && playerFell && !bot.isStumbling() && !player.isStumbling();
        },
        400))
        << "both go down, then get up inside the volume";
    // One more second inside the volume: if lasting contact caused stumbles too, they would be
    // down again.
    Steps(50);
    EXPECT_FALSE(bot.isStumbling());
    EXPECT_FALSE(player.isStumbling());
    EXPECT_LT(bot.transform().position().z, -2.5f) << "still in the volume";
    EXPECT_LT(player.transform().position().z, -2.5f);
}

TEST_F(CommonObstacleActionsTest, SomethingWithoutARigidBodyIsNotPushedButStillStumbles) {
    // A controller on plain geometry: the falling obstacle finds nothing to push on it.
    BoxCollider& block = Box("Statue", {0, 0.5f, 0}, {2, 1, 2});
    BotMovement& statue = block.gameObject().AddComponent<BotMovement>();
    CommonObstacleActions& obstacle = Obstacle({0, 3, 0}, {1, 1, 1}, false);
    // The body goes on the falling obstacle, so a contact is still reported although the statue
    // has none.
    obstacle.gameObject().AddComponent<Rigidbody>();
    obstacle.AddForce = true;
    obstacle.ForceDirection = {0, 0, 1};
    obstacle.Force = 100;
    obstacle.StumbleOnCollision = true;

    ASSERT_TRUE(StepUntil([&] { return statue.isStumbling(); }, 100));
    // The comparison is exact, and a Force of 100 makes even a single push large enough to show.
    EXPECT_EQ(block.transform().position(), Vec3(0, 0.5f, 0));
}

TEST_F(CommonObstacleActionsTest, SpinTurnsThePlacementAboutItsOwnAxes) {
    struct Case {
        const char* what;
        Vec3 start;  // Euler angles
        Vec3 rotatingAround;
        float speed;
        Vec3 after;  // Euler angles applied after the start, in the object's own frame
    };
    // RotatingAround times Speed is degrees per second: 45 x 2 turns 90 in the 50 steps. The last
    // case starts rolled by 90, which lays the object's y axis along the world's x, so a turn
    // about the world's y would end elsewhere.
    const Case cases[] = {
        {"speed zero", {0, 30, 0}, {0, 90, 0}, 0, {0, 0, 0}},
        {"yaw", {0, 0, 0}, {0, 45, 0}, 2, {0, 90, 0}},
        {"the other sense", {0, 0, 0}, {0, -45, 0}, 2, {0, -90, 0}},
        {"own axis, not the world's", {0, 0, 90}, {0, 45, 0}, 2, {0, 90, 0}},
    };
    float x = -40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommonObstacleActions& obstacle = Obstacle({x += 10, 3, 0}, {4, 0.5f, 0.5f}, false);
        obstacle.transform().SetRotation(Quaternion::Euler(c.start));
        obstacle.RotatingAround = c.rotatingAround;
        obstacle.Speed = c.speed;
        Steps(1);  // Start
        // The first step may already turn the obstacle, so the reference is taken after it.
        const Quaternion started = obstacle.transform().rotation();
        Steps(50);  // one second of physics steps
        // Multiplying on the right applies the turn in the object's own frame.
        const Quaternion expected = started * Quaternion::Euler(c.after);
        EXPECT_LT(Quaternion::Angle(obstacle.transform().rotation(), expected), 0.05f);
    }
}

TEST_F(CommonObstacleActionsTest, SpinningBarSweepsALooseBodyAside) {
    CommonObstacleActions& bar = Obstacle({0, 0.5f, -10}, {8, 1, 0.5f}, false);
    bar.RotatingAround = {0, 90, 0};
    bar.Speed = 1;
    // At 2.5 across and 1.5 along from the pivot the crate is about 2.9 away, within the arm's
    // reach of 4.
    Rigidbody& crate = Loose({2.5f, 0.5f, -8.5f}, 1, true);  // resting in the bar's sweep
    Steps(10);
    const Vec3 start = crate.position();
    const Quaternion turned = bar.transform().rotation();
    Steps(100);  // the far arm comes round after about 1.6 s
    EXPECT_GT((crate.position() - start).Magnitude(), 0.5f);
    EXPECT_LT(Quaternion::Angle(bar.transform().rotation(), turned * Quaternion::Euler(0, 180, 0)), 0.1f)
        << "the bar turned by code, whatever it hit";
}

TEST_F(CommonObstacleActionsTest, RandomRotateReversesTheSpinAtEvenOdds) {
    const Vec3 spin{10, 90, -20};
    bool sawKept = false, sawReversed = false;
    float x = -45;
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // The draw is predicted first and the seed then set again, so Start meets the same
        // sequence. This holds only while nothing else draws between the second InitState and
        // Start.
        Random::InitState(seed);
        const bool reverse = Random::Range(0, 2) == 0;
        Random::InitState(seed);
        CommonObstacleActions& obstacle = Obstacle({x += 8, 3, 0}, {1, 1, 1}, false);
        obstacle.RandomRotate = true;
        obstacle.RotatingAround = spin;
        Steps(1);  // Start draws
        EXPECT_EQ(obstacle.RotatingAround, reverse ? -spin : spin);
        (reverse ? sawReversed : sawKept) = true;
    }
    // Both outcomes have to turn up among the twelve seeds, or one of the two branches would go
    // untested.
    EXPECT_TRUE(sawKept && sawReversed);
}

}  // namespace
