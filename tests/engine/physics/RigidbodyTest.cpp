/*
 * Checks how a Rigidbody answers to code: forces, velocities, constraints, kinematic moves, sleep
 * and transform changes. Nearly everything follows one pattern: make a call, advance with Steps,
 * then compare with a value computed from the step of 0.02 s. Several tests also read the body
 * before the step, because pushes and moves wait for it while a velocity set by code shows at
 * once. Balls made with false as the third argument have no gravity, which keeps the numbers
 * exact.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

namespace {

using PhysicsRigidbody = PhysicsFixture;

// Force and Impulse divide by the mass, Force and Acceleration multiply by the step. For the push
// of 4 that gives 0.04, 0.08, 2 and 4, all different, so no mode can pass for another.
struct ForceCase {
    ForceMode mode;
    float expectedDeltaV;  // for a push of 4 on a body of mass 2 over one step of 0.02 s
};

TEST_F(PhysicsRigidbody, EachForceModeGivesItsVelocityChangeInOneStep) {
    const ForceCase cases[] = {
        {ForceMode::Force, 4.0f / 2 * kStep},
        {ForceMode::Acceleration, 4.0f * kStep},
        {ForceMode::Impulse, 4.0f / 2},
        {ForceMode::VelocityChange, 4.0f},
    };
    for (const ForceCase& c : cases) {
        Rigidbody& body = Ball("ball", {0, 0, 0}, false);
        body.mass = 2;
        // Steps once with the new mass before the push, so that only the push can change the
        // velocity afterwards.
        Steps(1);
        body.AddForce({4, 0, 0}, c.mode);
        EXPECT_EQ(body.velocity().x, 0) << "forces wait for the step";
        Steps(1);
        EXPECT_NEAR(body.velocity().x, c.expectedDeltaV, 1e-5f) << static_cast<int>(c.mode);
        Steps(1);
        EXPECT_NEAR(body.velocity().x, c.expectedDeltaV, 1e-5f) << "a push lasts one step only";
        host.DestroyImmediate(body.gameObject());
    }
}

TEST_F(PhysicsRigidbody, TorqueModesTurnTheBody) {
    Rigidbody& body = Ball("ball", {0, 0, 0}, false);
    // Drag would take a little off the spin in each step and spoil the exact values below.
    body.angularDrag = 0;
    body.AddTorque({0, 3, 0}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(body.angularVelocity().y, 3, 1e-5f);
    // A solid ball of mass 1 and radius 0.5 has an inertia of 0.1.
    body.AddTorque({0, 0.1f, 0}, ForceMode::Impulse);
    // An impulse of 0.1 on an inertia of 0.1 adds 1 to the spin of 3. The two steps turn the ball
    // by (3 + 4) * 0.02 = 0.14 radians, about 8 degrees.
    Steps(1);
    EXPECT_NEAR(body.angularVelocity().y, 4, 1e-4f);
    EXPECT_GT(Quaternion::Angle(Quaternion::Identity(), body.rotation()), 5.0f);
}

TEST_F(PhysicsRigidbody, VelocitySetByCodeReadsAtOnceAndMovesInTheNextStep) {
    Rigidbody& body = Ball("ball", {0, 0, 0}, false);
    body.SetVelocity({1, 0, 0});
    EXPECT_EQ(body.velocity(), Vec3(1, 0, 0));
    EXPECT_EQ(body.position(), Vec3(0, 0, 0));
    Steps(1);
    EXPECT_NEAR(body.position().x, 0.02f, 1e-6f);
    // The step must write the new position back to the transform as well.
    EXPECT_NEAR(body.transform().position().x, 0.02f, 1e-6f);
}

TEST_F(PhysicsRigidbody, DragScalesVelocityByOneOverOnePlusDragTimesStep) {
    Rigidbody& body = Ball("ball", {0, 0, 0}, false);
    body.drag = 2;
    body.SetVelocity({10, 0, 0});
    Steps(1);
    // 10 / 1.04 is about 9.615, and the second step divides again, giving about 9.246.
    EXPECT_NEAR(body.velocity().x, 10 / (1 + 2 * kStep), 1e-4f);
    Steps(1);
    EXPECT_NEAR(body.velocity().x, 10 / ((1 + 2 * kStep) * (1 + 2 * kStep)), 1e-4f);
}

TEST_F(PhysicsRigidbody, GravityPullsAtNineEightyOneUnlessSwitchedOff) {
    Rigidbody& falling = Ball("falling", {0, 10, 0});
    Rigidbody& floating = Ball("floating", {5, 10, 0}, false);
    Steps(50);
    // Fifty steps make one second, so the speed equals the acceleration.
    EXPECT_NEAR(falling.velocity().y, -9.81f, 1e-3f);
    EXPECT_EQ(floating.position().y, 10);
    floating.useGravity = true;
    Steps(1);
    EXPECT_NEAR(floating.velocity().y, -9.81f * kStep, 1e-5f);
}

TEST_F(PhysicsRigidbody, FrozenAxisKeepsItsValueUnderPushesAndSetVelocity) {
    StaticBox("floor", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody& body = Ball("ball", {1.25f, 0.5f, 0});
    body.constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotation;
    // Aimed a little off centre, so that the hit pushes along the free z axis as well as the
    // frozen x.
    Rigidbody& pusher = Ball("pusher", {-3, 0.5f, 0.2f});
    pusher.SetVelocity({8, 0, 0});
    Steps(1);
    body.AddForce({50, 0, 30}, ForceMode::Impulse);
    body.SetVelocity({3, 0, 0});
    Steps(60);
    // Exact on purpose: a frozen axis may not drift at all, even while an impulse, a set velocity
    // and a collision all push along it.
    EXPECT_EQ(body.position().x, 1.25f);
    EXPECT_GT(std::fabs(body.position().z), 1.0f) << "the free axes still move";
    EXPECT_EQ(body.rotation(), Quaternion::Identity());
    EXPECT_EQ(body.velocity().x, 0);
}

TEST_F(PhysicsRigidbody, FreezeSetLaterActsFromTheNextStep) {
    Rigidbody& body = Ball("ball", {0, 0, 0}, false);
    body.SetVelocity({2, 2, 0});
    Steps(1);
    body.constraints = RigidbodyConstraints::FreezePositionY;
    // The body was already moving up at 2, so without the freeze it would rise 0.4 in the ten
    // steps, as far as it goes along x.
    float y = body.position().y;
    Steps(10);
    EXPECT_EQ(body.position().y, y);
    EXPECT_GT(body.position().x, 0.3f);
}

TEST_F(PhysicsRigidbody, KinematicBodyIgnoresGravityAndForcesAndPushesDynamicOnes) {
    GameObject& wall = Make("wall", {0, 0, 0});
    wall.AddComponent<BoxCollider>().SetSize({1, 4, 4});
    Rigidbody& kinematic = wall.AddComponent<Rigidbody>();
    kinematic.isKinematic = true;
    Rigidbody& ball = Ball("ball", {1.2f, 0, 0}, false);
    // Must have no effect: the wall's final place is to come from MovePosition alone.
    kinematic.AddForce({100, 0, 0}, ForceMode::Impulse);
    for (int i = 1; i <= 50; ++i) {
        // Moves of 0.04 a step are 2 units per second. The wall ends at 2 with its face at 2.5, so
        // a ball of radius 0.5 ahead of it must be at 3 or beyond.
        kinematic.MovePosition({0.04f * static_cast<float>(i), 0, 0});
        Steps(1);
    }
    EXPECT_NEAR(wall.transform().position().x, 2.0f, 1e-5f);
    EXPECT_EQ(wall.transform().position().y, 0);
    EXPECT_GT(ball.position().x, 3.0f) << "the moving wall pushed the ball ahead of it";
    EXPECT_GT(ball.velocity().x, 1.5f);
}

// A kinematic body teleported (another client's runner respawning from below the course) lands
// under a ball: the ball is pushed out of it, not thrown with the speed of a 20 m jump in one step.
TEST_F(PhysicsRigidbody, AKinematicBodyTeleportedUnderAnotherDoesNotThrowIt) {
    GameObject& runner = Make("runner", {0, -20, 0});
    runner.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    Rigidbody& kinematic = runner.AddComponent<Rigidbody>();
    kinematic.isKinematic = true;
    // The ball's bottom is at 0.45 and the box's top will be at 0.5, so they overlap by 0.05 after
    // the jump.
    Rigidbody& ball = Ball("ball", {0, 0.95f, 0}, false);
    Steps(2);
    // SetPosition, unlike MovePosition, must not turn the distance into a speed: 20 units in 0.02
    // s would be 1000 per second.
    kinematic.SetPosition({0, 0, 0});
    Steps(3);
    EXPECT_LT(ball.velocity().Magnitude(), 10.0f);
    EXPECT_LT(ball.position().y, 2.0f);
}

TEST_F(PhysicsRigidbody, SwitchingToKinematicStopsTheBodyAndBackLetsItFall) {
    Rigidbody& body = Ball("ball", {0, 10, 0});
    Steps(10);
    body.isKinematic = true;
    // The switch is given one step before the height is noted, and from then on it may not change
    // at all.
    Steps(1);
    float y = body.position().y;
    Steps(20);
    EXPECT_EQ(body.position().y, y);
    body.isKinematic = false;
    Steps(20);
    // Falling from rest for 0.4 s covers about 0.78, so 0.5 leaves some room.
    EXPECT_LT(body.position().y, y - 0.5f);
}

TEST_F(PhysicsRigidbody, SleepHoldsABodyUntilWakeUp) {
    Rigidbody& body = Ball("ball", {0, 10, 0});
    Steps(1);
    body.Sleep();
    EXPECT_TRUE(body.IsSleeping());
    // The ball hangs in mid-air with gravity on, so only sleep can keep this height.
    float y = body.position().y;
    Steps(20);
    EXPECT_EQ(body.position().y, y);
    body.WakeUp();
    EXPECT_FALSE(body.IsSleeping());
    Steps(20);
    EXPECT_LT(body.position().y, y - 0.5f);
}

TEST_F(PhysicsRigidbody, AForceWakesASleepingBody) {
    Rigidbody& body = Ball("ball", {0, 0, 0}, false);
    Steps(1);
    body.Sleep();
    body.AddForce({0, 0, 1}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_NEAR(body.velocity().z, 1, 1e-5f);
}

TEST_F(PhysicsRigidbody, MoveRotationAndMovePositionApplyInTheNextStep) {
    Rigidbody& body = Ball("ball", {0, 0, 0}, false);
    // The freeze stops the simulation from turning the body, yet MoveRotation must still turn it.
    body.constraints = RigidbodyConstraints::FreezeRotation;
    Quaternion turned = Quaternion::Euler(0, 90, 0);
    body.MoveRotation(turned);
    body.MovePosition({1, 2, 3});
    EXPECT_EQ(body.rotation(), Quaternion::Identity());
    Steps(1);
    EXPECT_TRUE(ApproximatelyEqual(body.rotation(), turned, 1e-5f));
    EXPECT_TRUE(ApproximatelyEqual(body.position(), {1, 2, 3}, 1e-5f));
}

TEST_F(PhysicsRigidbody, TransformSetByCodeMovesTheBodyBeforeTheNextStep) {
    Rigidbody& body = Ball("ball", {0, 0, 0}, false);
    body.SetVelocity({1, 0, 0});
    Steps(5);
    // Five steps took the body to 0.1. The new place replaces that, and the next step adds the
    // kept velocity: 10 + 1 * 0.02.
    body.transform().SetPosition({10, 5, 0});
    Steps(1);
    EXPECT_NEAR(body.position().x, 10.02f, 1e-5f) << "teleported, velocity kept";
    EXPECT_EQ(body.position().y, 5);
}

TEST_F(PhysicsRigidbody, ChildBodyMovesWithItsMovedParent) {
    GameObject& platform = Make("platform", {0, 0, 0});
    Rigidbody& body = Ball("rider", {0, 1, 0}, false);
    body.transform().SetParent(&platform.transform());
    Steps(1);
    // Only the parent is moved, so the body has to pick up the change through the hierarchy: 0 + 3
    // along x, with its height of 1 kept.
    platform.transform().SetPosition({3, 0, 0});
    Steps(1);
    EXPECT_TRUE(ApproximatelyEqual(body.position(), {3, 1, 0}, 1e-5f));
}

TEST_F(PhysicsRigidbody, ExplosionPushesAwayAndFadesWithDistance) {
    Rigidbody& nearBody = Ball("near", {1, 0, 0}, false);
    Rigidbody& farBody = Ball("far", {0, 0, -3}, false);
    Rigidbody& outside = Ball("outside", {0, 0, 8}, false);
    // The push fades linearly to nothing at the radius of 5: at distance 1 it is 10 * (1 - 1/5) =
    // 8, at distance 3 it is 4, and at distance 8 there is none. Its sign follows the side the
    // body is on, hence -4 along z.
    for (Rigidbody* b : {&nearBody, &farBody, &outside})
        b->AddExplosionForce(10, {0, 0, 0}, 5, 0, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(nearBody.velocity().x, 8, 1e-4f);
    EXPECT_NEAR(farBody.velocity().z, -4, 1e-4f);
    EXPECT_EQ(outside.velocity(), Vec3::Zero());
}

}  // namespace
