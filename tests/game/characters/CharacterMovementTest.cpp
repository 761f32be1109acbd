/*
 * Drives player characters through a running physics world and checks how they jump, glide,
 * stumble, fly, slow down on dirt, push each other and put their state into a network stream. A
 * test spawns its characters, calls a movement method, advances the host in fixed steps of 0.02 s
 * and then reads velocities and flags. A jump request only becomes motion in a later physics step,
 * so the order of request, step and check matters. Where one test goes through several cases, the
 * characters stand at different x positions so that they do not touch each other.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include <cmath>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/net/client/NetworkView.h"
#include "game/characters/ElevatorHandler.h"
#include "tests/game/characters/CharacterWorld.h"

using namespace character_test;

namespace {

class CharacterMovementTest : public CharacterWorld {
protected:
    // Positive is up. The sign tells a rise from a fall, which grounded() alone cannot do, because
    // the ground probe still reaches the floor just after take-off.
    static float Vertical(const Player& p) { return p.body()->velocity().y; }
};

TEST_F(CharacterMovementTest, JumpRequestedInTheAirIsCarriedOutOnLanding) {
    // A short drop: the landing is soft enough for the jump's velocity change to lift it off again.
    Player& player = Spawn({0, 0.2f, 0});
    ASSERT_FALSE(player.grounded());
    player.Jump();  // far too low for the glider
    EXPECT_FALSE(player.isGliderActive());
    // Two steps in the air show that the request is kept rather than dropped or carried out early.
    Steps(2);
    EXPECT_TRUE(player.jumpPending());
    EXPECT_LT(Vertical(player), 0) << "no jump while airborne";

    ASSERT_TRUE(StepUntil([&] { return player.grounded(); }));
    Steps(1);  // the next physics step carries the jump out
    EXPECT_FALSE(player.jumpPending());
    EXPECT_GT(Vertical(player), 2.0f);
    Animator* anim = player.Anim();
    ASSERT_TRUE(anim);
    // The trigger waits out any blend that is running, then takes the animator into its jump.
    EXPECT_TRUE(
        StepUntil([&] { return anim->GetNextStateName() == "Jump" || anim->GetCurrentStateName() == "Jump"; }, 15));

    // Nothing pending any more: the next landing is a plain one.
    ASSERT_TRUE(StepUntil([&] { return Vertical(player) < 0; }));
    // Both conditions are needed: the probe can report ground while the character is still coming
    // down, so a small vertical speed marks the real end of the fall.
    ASSERT_TRUE(StepUntil([&] { return player.grounded() && std::fabs(Vertical(player)) < 0.5f; }));
    // A request left over from the first jump would throw the character up again within these
    // steps.
    Steps(3);
    EXPECT_LT(Vertical(player), 0.5f);
}

TEST_F(CharacterMovementTest, AJumpPressedDuringAJumpWaitsForTheLandingAndNeverStacks) {
    // A plain jump first, for its height and the step on which it lands.
    auto settled = [&](Player& p) { return p.grounded() && std::fabs(Vertical(p)) < 0.5f; };
    Player& plain = Spawn({-20, 0, 0});
    // A jump started from rest always reaches the same height, which makes this one usable as the
    // yardstick for the cases below.
    ASSERT_TRUE(StepUntil([&] { return settled(plain); }));
    plain.Jump();
    Steps(1);
    float plainTop = 0;
    // Zero means not landed yet. Afterwards it holds the number of steps between the take-off step
    // and the landing.
    int landing = 0;
    for (int step = 1; step < 200 && landing == 0; ++step) {
        Steps(1);
        plainTop = std::max(plainTop, plain.transform().position().y);
        // The fall is tested as well as the ground, or the first step after take-off would already
        // count as a landing.
        if (Vertical(plain) < 0 && plain.grounded()) landing = step;
    }
    // The presses below are derived from this number and need room. With a landing at step 11 they
    // fall on steps 6, 1 and 5, all inside the jump and apart from each other.
    ASSERT_GT(landing, 10);

    struct Case {
        const char* what;
        std::vector<int> presses;  // steps after take-off
    };
    const Case cases[] = {
        {"pressed 0.1 s before landing", {landing - 5}},
        {"pressed at take-off, while the probe still reaches the floor", {1}},
        {"pressed twice during one jump", {1, landing / 2}},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player& player = Spawn({x += 8, 0, 0});
        ASSERT_TRUE(StepUntil([&] { return settled(player); }));
        player.Jump();
        Steps(1);
        // The take-off above is already counted, and rising starts as true so that the loop does
        // not count it again. Each later change from 3 or less to more than 3 units per second
        // adds one.
        int jumps = 1;
        bool rising = true;
        float firstTop = 0;
        // Up to the top of the jump after the landing, and no further.
        for (int step = 1; step < landing + 12; ++step) {
            if (std::find(c.presses.begin(), c.presses.end(), step) != c.presses.end()) player.Jump();
            Steps(1);
            // Stops before the landing, so the height of the second jump cannot enter the
            // comparison with the plain one.
            if (step < landing) firstTop = std::max(firstTop, player.transform().position().y);
            const bool nowRising = Vertical(player) > 3;
            if (nowRising && !rising) ++jumps;
            rising = nowRising;
        }
        EXPECT_NEAR(firstTop, plainTop, 0.05f) << "nothing stacked on the first jump";
        EXPECT_EQ(jumps, 2) << "one more jump, on landing";
        EXPECT_FALSE(player.jumpPending());
    }

    // An elevator going up faster than half a jump: the rider's jump is its own, and happens.
    // (The floor carries its rider as a parent does: the rider's own velocity stays near 0.)
    BoxCollider& floor = Box("Elevator", {60, 0.25f, 0}, {6, 0.5f, 6});
    floor.gameObject().AddComponent<ElevatorHandler>();
    Player& rider = Spawn({60, 0.6f, 0});
    // The handler makes the floor the parent of whoever stands on it. The ride must not begin
    // before that, since the rider is carried through the parent.
    ASSERT_TRUE(StepUntil([&] { return rider.transform().parent() == &floor.transform(); }, 100));
    auto rise = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            // 4 units per second make 0.08 per step, so the 15 steps before the jump lift the
            // floor by 1.2 units.
            floor.transform().SetPosition(floor.transform().position() + Vec3{0, 4 * kStep, 0});
            Steps(1);
        }
    };
    // Measured from the floor, so the climb of the elevator cancels out and only the rider's own
    // jump shows.
    auto above = [&] { return rider.transform().position().y - floor.transform().position().y; };
    rise(15);
    const float standing = above();
    rider.Jump();
    rise(10);
    EXPECT_FALSE(rider.jumpPending());
    EXPECT_GT(above() - standing, 0.3f) << "off the floor";
}

// A grounded character with a pending request still waits for the round state. The first step
// after the race begins carries the jump out, with no second press.
TEST_F(CharacterMovementTest, JumpWaitsWhileTheRoundIsNotRunning) {
    round->gameState = round->GameCountdown;
    Player& player = Spawn();
    Steps(10);
    player.Jump();
    Steps(10);
    EXPECT_TRUE(player.jumpPending());
    EXPECT_LT(Vertical(player), 0.5f);
    round->gameState = round->GameInProgress;
    Steps(1);
    EXPECT_FALSE(player.jumpPending());
    // From rest the full jump speed is left after one step. The test that jumps on landing asks
    // for only 2, because there the falling speed is taken off first.
    EXPECT_GT(Vertical(player), 4.0f);
}

TEST_F(CharacterMovementTest, GliderOpensOnlyAboveFiveUnitsAndClosesBelowTwo) {
    struct Case {
        float height;
        bool opens;
    };
    for (Case c : {Case{4.5f, false}, Case{8.0f, true}}) {
        SCOPED_TRACE(c.height);
        Player& player = Spawn({c.height * 3, c.height, 0});
        Steps(1);  // height measured, glider allowed or not
        player.Jump();
        EXPECT_EQ(player.isGliderActive(), c.opens);
        EXPECT_TRUE(player.jumpPending()) << "only a carried-out jump clears the request";
        // The low case ends here with its request still waiting for the ground.
        if (!c.opens) continue;

        EXPECT_TRUE(player.glider->activeSelf());
        EXPECT_TRUE(player.GliderActivated);
        EXPECT_FLOAT_EQ(player.gravity, 5);

        ASSERT_TRUE(StepUntil([&] { return !player.isGliderActive(); }));
        EXPECT_LT(player.currentDistanceToGround, 2.0f);
        // Going from 2 to below 1.5 within one 0.02 s step would take a fall of 25 units per
        // second, so a reading in this band means the close was not late.
        EXPECT_GT(player.currentDistanceToGround, 1.5f) << "closed on the first step below 2";
        EXPECT_FALSE(player.glider->activeSelf());
        EXPECT_TRUE(player.GliderActivated) << "the automatic close leaves it";
        // After the automatic close the normal gravity is looked for one step later, whereas
        // closing by request shows it at once, as the next test checks.
        Steps(1);
        EXPECT_FLOAT_EQ(player.gravity, 10);
    }
}

// The same call that opens the glider closes it when it is open, and forbids opening it again for
// now. The request itself survives, to be carried out on the ground.
TEST_F(CharacterMovementTest, JumpRequestWhileGlidingClosesTheGliderAndStaysPending) {
    Player& player = Spawn({0, 9, 0});
    Steps(1);
    player.Jump();
    ASSERT_TRUE(player.isGliderActive());
    // A tenth of a second is far too short to sink from 9 units to the automatic close below 2, so
    // the close seen next comes from the request.
    Steps(5);
    player.Jump();
    EXPECT_FALSE(player.isGliderActive());
    EXPECT_FALSE(player.alowToGlide());
    EXPECT_FALSE(player.glider->activeSelf());
    EXPECT_TRUE(player.jumpPending());
    EXPECT_FLOAT_EQ(player.gravity, 10);
}

TEST_F(CharacterMovementTest, HeightRayThatMeetsNothingReadsFiftyOnlyFromHighUp) {
    struct Case {
        float start;
        float afterGroundGoes;
    };
    float x = 140;  // beyond the big ground: each case stands over its own platform
    for (Case c : {Case{10, 50}, Case{0, 0}}) {
        SCOPED_TRACE(c.start);
        // A box 1 high centred at -0.5 has its top at 0, which makes the start height equal to the
        // height above the platform.
        BoxCollider& platform = Box("Platform", {x += 20, -0.5f, 0}, {4, 1, 4});
        Player& player = Spawn({x, c.start, 0});
        // A real measurement has to come first, because the value read over nothing depends on how
        // high the character was: 10 turns into 50, while 0 stays 0.
        Steps(2);
        EXPECT_NEAR(player.currentDistanceToGround, c.start, 0.1f);
        platform.gameObject().SetActive(false);
        Steps(1);
        EXPECT_FLOAT_EQ(player.currentDistanceToGround, c.afterGroundGoes);
    }
}

TEST_F(CharacterMovementTest, DriveWithinPointTwoLeavesTheVelocityAlone) {
    struct Case {
        float speed;
        Vec3 input;
        bool drives;
    };
    const Case cases[] = {
        {6, {0.03f, 0, -0.03f}, false},  // targets -0.18 and 0.18
        {1, {0.15f, 0, 0.15f}, false},
        {6, {0.05f, 0, 0}, true},   // -0.3 on x
        {6, {0, 0, -0.05f}, true},  // 0.3 on z
    };
    float x = -40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.x);
        Player& player = Spawn({x += 10, 30, 0});  // in the air: nothing else touches the velocity
        Rigidbody& body = *player.body();
        body.SetVelocity({3, 0, -2});
        Steps(1);
        player.ApplyForce(c.speed, c.input);
        Steps(1);
        const Vec3 v = body.velocity();
        // Once one axis passes the limit both are replaced. With an input of 0.05 on x alone, x
        // goes from 3 to -0.3 and z from -2 to 0.
        if (c.drives) {
            EXPECT_NEAR(v.x, -c.speed * c.input.x, 1e-4f);
            EXPECT_NEAR(v.z, -c.speed * c.input.z, 1e-4f);
        } else {
            EXPECT_NEAR(v.x, 3, 1e-4f);
            EXPECT_NEAR(v.z, -2, 1e-4f);
        }
    }
}

TEST_F(CharacterMovementTest, SecondStumbleGivesNoSecondImpulseAndResetsNothing) {
    struct Case {
        int stumbles;
        float forwardSpeed;  // 30 / mass 5, along forward (0, 0, -1)
    };
    float x = -30;
    for (Case c : {Case{0, 0}, Case{1, 6}, Case{2, 6}}) {
        SCOPED_TRACE(c.stumbles);
        Player& player = Spawn({x += 10, 20, 0});
        // Two calls before the first step must act as one. If the impulses added up, the speed
        // would be 12 instead of 6.
        for (int i = 0; i < c.stumbles; ++i) player.Stumble();
        Steps(1);
        EXPECT_NEAR(-player.body()->velocity().z, c.forwardSpeed, 1e-3f);
        EXPECT_EQ(player.isStumbling(), c.stumbles > 0);
        if (c.stumbles > 0) {
            // With the rotation no longer frozen the body is free to tumble.
            EXPECT_EQ(player.body()->constraints, RigidbodyConstraints::None);
        }
    }

    // The same rule in the middle of a stumble, when the first impulse has long been applied and
    // the timer has moved.
    Player& player = Spawn({60, 20, 0});
    player.Stumble();
    Steps(25);  // half a second
    const float timer = player.stumbleTimer;
    const Vec3 before = player.body()->velocity();
    player.Stumble();
    Steps(1);
    // One step less than before, where a restarted timer would have jumped back up to the full
    // stumble time.
    EXPECT_NEAR(player.stumbleTimer, timer - kStep, 1e-4f) << "the timer keeps running";
    EXPECT_NEAR(player.body()->velocity().z, before.z, 0.05f) << "no new push";
}

TEST_F(CharacterMovementTest, StumbleGetsUpWhenTheTimerRunsOut) {
    Player& player = Spawn({0, 200, 0});  // falling all the while: never stopped
    player.Stumble();
    // The two runs bracket the end of the stumble: still down after 3.9 s, up again by 4.1 s.
    host.Run(3.9f, kStep);
    EXPECT_TRUE(player.isStumbling());
    host.Run(0.2f, kStep);
    EXPECT_FALSE(player.isStumbling());
    // The timer is refilled on getting up, ready for the next stumble.
    EXPECT_FLOAT_EQ(player.stumbleTimer, player.stumbleTime);
    EXPECT_EQ(player.body()->constraints, RigidbodyConstraints::FreezeRotation);
    // Whatever the tumbling did to it, the character ends up upright and facing down the course,
    // as it was spawned.
    EXPECT_TRUE(ApproximatelyEqual(player.transform().rotation(), Quaternion::Euler(0, 180, 0), 1e-4f));
}

TEST_F(CharacterMovementTest, StumbleIsIgnoredDuringABoost) {
    Player& player = Spawn({0, 20, 0});
    player.AddBoosterPoints(1);
    player.TryApplyBoost();
    ASSERT_TRUE(player.IsBoostActive);
    // Read after the boost has begun, so the comparison shows what the stumble changes and not
    // what the boost does.
    const RigidbodyConstraints frozen = player.body()->constraints;

    player.Stumble();
    Steps(1);
    EXPECT_FALSE(player.isStumbling());
    EXPECT_EQ(player.body()->constraints, frozen);
    EXPECT_LT(std::fabs(player.body()->velocity().z), 1.01f) << "only the boost's own step of at most 1";
}

TEST_F(CharacterMovementTest, FlyPushesOnceAndLandsNoSoonerThanTheFlightTime) {
    Player& player = Spawn();
    Steps(5);
    // Taken before the call, so the span measured at the end covers the whole flight.
    const double flightStart = host.clock().time;
    player.Fly(10, {0, 1, -1});  // impulse 10 / mass 5
    Steps(1);
    const Vec3 flung = player.body()->velocity();
    EXPECT_GT(flung.y, 1.0f);
    // The direction is used at its given length: 10 times -1 over mass 5 is -2, where a direction
    // scaled to length 1 would give about -1.41.
    EXPECT_NEAR(flung.z, -2, 0.05f);
    EXPECT_TRUE(player.isFlying());
    ASSERT_TRUE(player.characterModel());
    EXPECT_TRUE(ApproximatelyEqual(player.characterModel()->transform().localPosition(), {0, 0, -0.5f}));

    player.Fly(10, {0, 1, -1});  // already flying: pose again, no push
    Steps(1);
    // Another push would add about 2 upwards. Without one, gravity has already slowed the rise.
    EXPECT_LT(player.body()->velocity().y, flung.y);

    ASSERT_TRUE(StepUntil([&] { return !player.isFlying(); }));
    // Touching the ground early does not end the flight. It takes both the elapsed time and the
    // ground, and then the model's offset and the animator flag go back too.
    EXPECT_GE(host.clock().time - flightStart, player.flyingTime);
    EXPECT_TRUE(player.grounded());
    EXPECT_TRUE(ApproximatelyEqual(player.characterModel()->transform().localPosition(), Vec3::Zero()));
    EXPECT_FALSE(player.Anim()->GetBool(CharacterMovement::IsFlying));
}

TEST_F(CharacterMovementTest, TwoDirtContactsLowerTheGroundSpeedByFour) {
    // Two dirt tiles meeting under the character's feet.
    Box("DirtA", {-0.49f, 0.05f, -20}, {1, 0.1f, 1}, 0, false, "Dirt");
    // The tiles are 1 wide with centres 0.98 apart, so they overlap by 0.02 around x = 0 and a
    // character standing there touches both.
    Box("DirtB", {0.49f, 0.05f, -20}, {1, 0.1f, 1}, 0, false, "Dirt");
    Player& player = Spawn({0, 0.6f, -20});
    ASSERT_TRUE(StepUntil([&] { return player.SpeedOnGround != 6; }, 100));
    // The wait above ends at the first contact. The second may come a few steps later, taking the
    // speed from 4 to 2.
    Steps(5);
    EXPECT_FLOAT_EQ(player.SpeedOnGround, 2);

    player.transform().SetPosition({0, 6, -20});  // off both
    player.body()->SetVelocity(Vec3::Zero());
    // Leaving gives back what each contact took. The character is still falling at this point and
    // touches neither tile.
    Steps(2);
    EXPECT_FLOAT_EQ(player.SpeedOnGround, 6);
}

TEST_F(CharacterMovementTest, TouchingAnotherCharacterPushesBothApart) {
    // Side by side in the air, falling together: only the slow closing speed meets.
    Player& a = Spawn({0, 30, 0});
    Player& b = Spawn({0.75f, 30, 0});
    a.body()->SetVelocity({0.2f, 0, 0});
    // The step on which they meet is not known beforehand, so the peaks over all the steps are
    // kept. The sign is turned for the first character because it is pushed towards negative x.
    float fastestB = 0, fastestBackA = 0;
    for (int i = 0; i < 20; ++i) {
        Steps(1);
        fastestB = std::max(fastestB, b.body()->velocity().x);
        fastestBackA = std::max(fastestBackA, -a.body()->velocity().x);
    }
    // A plain contact would leave both drifting on at about 0.1; each push is 2 x 0.75 / mass 5.
    EXPECT_GT(fastestB, 0.3f);
    // About 0.1 from the contact less a push of 0.3 leaves roughly -0.2, clearly past the limit.
    EXPECT_GT(fastestBackA, 0.1f) << "the one that ran into the other is pushed back";
}

TEST_F(CharacterMovementTest, StateStreamCarriesThreeFlagsInOrder) {
    Player& sender = Spawn({0, 0, 0});
    Player& copy = Spawn({5, 0, 0});
    Steps(10);
    sender.Fly(1, {0, 1, 0});
    sender.Stumble();  // flying does not stop a stumble from starting
    // The copy flies as well, so that being told otherwise further down has a flight to end.
    copy.Fly(1, {0, 1, 0});
    ASSERT_TRUE(sender.isFlying() && sender.isStumbling());

    StateStream stream = StateStream::ForWriting();
    sender.OnSerializeView(stream);
    ASSERT_EQ(stream.Count(), 3u);
    EXPECT_EQ(std::get<bool>(stream.values()[0]), true);               // stumbling
    EXPECT_EQ(std::get<bool>(stream.values()[1]), true);               // flying
    EXPECT_EQ(std::get<bool>(stream.values()[2]), sender.grounded());  // grounded
    // The view sends the placement and the animation first, the three flags last.
    auto* sent = sender.GetComponent<NetworkView>();
    ASSERT_TRUE(sent);
    const StateStream all = sent->Write();
    // Something must come before the flags, and the comparison below steps back three from the
    // end.
    ASSERT_GT(all.Count(), 3u);
    EXPECT_TRUE(std::equal(stream.values().begin(), stream.values().end(), all.values().end() - 3));

    // Reading takes the flags in the order they were written: stumbling, flying, grounded.
    StateStream told = StateStream::ForReading({true, false, false});
    copy.OnSerializeView(told);
    // Three values of the expected type were taken, with none left over.
    EXPECT_TRUE(told.FullyRead() && !told.broken());
    EXPECT_TRUE(copy.isStumbling());
    EXPECT_FALSE(copy.isFlying());
    EXPECT_FALSE(copy.grounded());
    EXPECT_TRUE(ApproximatelyEqual(copy.characterModel()->transform().localPosition(), Vec3::Zero()))
        << "a copy told it no longer flies leaves the flight pose";

    // The sender's own values switch the flight on again, so the copy follows the stream in both
    // directions.
    StateStream again = StateStream::ForReading(stream.values());
    copy.OnSerializeView(again);
    EXPECT_TRUE(copy.isFlying());
    EXPECT_EQ(copy.grounded(), sender.grounded());
}

}  // namespace
