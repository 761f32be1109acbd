/*
 * Drives a spawned player through simulated input and fixed steps, then checks what a person
 * playing would notice: steering, running, jumping, camera angles, the booster bar, riding a
 * vehicle and the name label. The world, input, round and stepping helpers come from
 * CharacterWorld. A test typically sets the round state and game values before spawning, feeds
 * input, runs some steps and reads the player's fields. Many checks depend on exact timing, so run
 * lengths and tolerances belong together.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/camerarig/Camera.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/flow/GameValuesManager.h"
#include "tests/game/characters/CharacterWorld.h"

using namespace character_test;
using Com::Kelvaroth7::Wobbleon::PlayerUI;

namespace {

// Adds small helpers to the shared world: the heading, a velocity without its vertical part, and a
// lookup of top-level objects.
class PlayerTest : public CharacterWorld {
protected:
    static float Yaw(const Player& p) { return p.transform().eulerAngles().y; }
    static Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
    GameObject* Top(const char* name) {
        // Considers only objects without a parent, so a hit proves that the object has been
        // detached from the character or was never below it. Empty slots in the host's list are
        // skipped, and the result is null when nothing matches.
        for (auto& o : host.objects())
            if (o && !o->transform().parent() && o->name == name) return o.get();
        return nullptr;
    }
};

TEST_F(PlayerTest, JoystickTurnsTheCharacterAndRunsItDownTheCourse) {
    struct Case {
        Vec2 stick;
        float yaw;
        Vec3 runDirection;
    };
    // The expected yaw is 180 plus the stick's angle from straight up: {1, 0} is 90 degrees off,
    // giving 270, which faces towards negative x.
    const Case cases[] = {
        {{0, 1}, 180, {0, 0, -1}},  // up the screen: down the course
        {{1, 0}, 270, {-1, 0, 0}},  // right: towards lower x
    };
    // Raised by 30 before each spawn, so the characters stand at x = 0 and x = 30. The first one
    // is not removed, and the gap keeps them apart.
    float x = -30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        Player& player = Spawn({x += 30, 0, 0});
        Steps(10);
        const Vec3 start = player.transform().position();
        input->HoldJoystick(c.stick);
        host.Run(1.5f, kStep);
        input->ReleaseJoystick();

        // DeltaAngle measures the short way round the circle, so headings on either side of 360
        // still count as close.
        EXPECT_NEAR(Mathf::DeltaAngle(Yaw(player), c.yaw), 0, 1.0f);
        const Vec3 v = Flat(player.body()->velocity());
        EXPECT_GT(Vec3::Dot(v, c.runDirection), 5.0f);
        // Takes away the part of the velocity along the course and limits what is left, the
        // sideways drift. With a velocity of (0.1, 0, -5.5) and direction (0, 0, -1) the dot
        // product is 5.5 and the remainder 0.1.
        EXPECT_LT((v - c.runDirection * Vec3::Dot(v, c.runDirection)).Magnitude(), 0.3f);
        EXPECT_GT(Vec3::Dot(player.transform().position() - start, c.runDirection), 6.0f);
        EXPECT_TRUE(player.Anim()->GetBool(CharacterMovement::IsRunning));

        // Centred: no turning, no drive, not running.
        const float yaw = Yaw(player);
        Steps(5);
        EXPECT_NEAR(Yaw(player), yaw, 0.01f);
        EXPECT_FALSE(player.Anim()->GetBool(CharacterMovement::IsRunning));
        // Lets the character coast to a near stop before the next case takes the joystick. Nothing
        // is asserted; 60 steps is just the limit.
        for (int i = 0; i < 60 && player.body()->velocity().Magnitude() > 0.05f; ++i) Steps(1);
    }
}

TEST_F(PlayerTest, CameraFollowsTheHeadingOnlyWhenSteeringClearlySidewaysOrFullyForward) {
    struct Case {
        Vec2 stick;
        bool followsHeading;
    };
    float x = -30;
    // The sticks differ little in direction, giving headings of about 204 and 206.6 degrees, yet
    // only the first may turn the camera. What decides is how far forward the stick is held, 0.9
    // against 0.8.
    for (Case c : {Case{{0.4f, 0.9f}, true}, Case{{0.4f, 0.8f}, false}}) {
        SCOPED_TRACE(c.stick.y);
        Player& player = Spawn({x += 30, 0, 0});
        input->HoldJoystick(c.stick);
        // Five seconds give both the turn and the smoothed camera values time to settle before
        // they are compared.
        host.Run(5, kStep);
        // The heading is 180 + atan2(0.4, v): turned well off the course's direction.
        const float heading = 180 + std::atan2(c.stick.x, c.stick.y) * Mathf::Rad2Deg;
        ASSERT_NEAR(Yaw(player), heading, 1.0f);
        const float expected = c.followsHeading ? heading : player.startingPlayerRotation.y;
        EXPECT_NEAR(Mathf::DeltaAngle(player.interpolatedRotationvalue, expected), 0, 0.5f);
        // The camera's axis is half a turn away from the value it follows. A heading of 204 gives
        // 384, which DeltaAngle treats as 24.
        EXPECT_NEAR(Mathf::DeltaAngle(player.freeLookCamera->xAxisValue, expected + 180), 0, 0.5f);
        input->ReleaseJoystick();
    }
}

TEST_F(PlayerTest, CameraHoldsHighOverTheCrowdDuringTheCountdown) {
    // Set before the spawn, so the character starts its life in the countdown.
    round->gameState = round->GameCountdown;
    Player& player = Spawn();
    host.Run(2, kStep);
    EXPECT_FLOAT_EQ(player.freeLookCamera->yAxisValue, Player::kCountdownCameraHeight);
    EXPECT_GT(Player::kCountdownCameraHeight, 0.5f) << "above the middle orbit";
    round->gameState = round->GameInProgress;
    // The camera eases down after the start instead of jumping, so it gets 4 s and a tolerance,
    // whereas the countdown height is compared as an exact value.
    host.Run(4, kStep);
    EXPECT_NEAR(player.freeLookCamera->yAxisValue, player.targetCameraAngleOnGround, 0.01f);
}

TEST_F(PlayerTest, BlockingCameraVolumeHoldsTheAngleUntilReleased) {
    auto volume = [&](float angle, bool blocked, float z) {
        BoxCollider& box = Box("CameraAngle", {0, 1, z}, {6, 3, 1}, 2, true, "CameraAngleChange");
        auto& change = box.gameObject().AddComponent<CameraAngleChange>();
        change.targetCameraAngle = angle;
        change.cameraAngleBlocked = blocked;
    };
    // The volume at z = -10 sets 0.9 and holds it; the one at z = -20 carries -1 and releases the
    // hold. After the release the ground angle is expected, not -1.
    volume(0.9f, true, -10);
    volume(-1, false, -20);
    Player& player = Spawn({0, 0, -10});
    Steps(3);
    EXPECT_TRUE(player.cameraAngleBlocked);
    EXPECT_FLOAT_EQ(player.currentCameraAngle, 0.9f);

    player.transform().SetPosition({0, 0, -14});  // out of the volume, on the ground
    // A jump otherwise changes the angle, as the next test shows, so tapping Space here proves
    // that the hold wins over it.
    input->Tap(KeyCode::Space);
    Steps(40);
    EXPECT_FLOAT_EQ(player.currentCameraAngle, 0.9f) << "neither the ground nor a jump moves it";

    player.transform().SetPosition({0, 0, -20});
    Steps(3);
    EXPECT_FALSE(player.cameraAngleBlocked);
    EXPECT_FLOAT_EQ(player.currentCameraAngle, player.targetCameraAngleOnGround);
}

TEST_F(PlayerTest, SpaceKeyAndJumpButtonJumpAndTiltTheCamera) {
    Player& player = Spawn();
    Steps(10);
    input->Tap(KeyCode::Space);
    Steps(2);
    EXPECT_GT(player.body()->velocity().y, 3.0f);
    EXPECT_FLOAT_EQ(player.currentCameraAngle, player.targetCameraAngleWhileOnGlider);

    // Both conditions are needed: vertical speed also passes through zero at the top of the jump,
    // and being grounded alone does not show that the character has settled.
    ASSERT_TRUE(StepUntil([&] { return player.grounded() && std::fabs(player.body()->velocity().y) < 0.1f; }));
    Steps(2);
    input->Click("Controls/JumpButton");  // the controls left the character at start
    Steps(2);
    EXPECT_GT(player.body()->velocity().y, 3.0f);
}

TEST_F(PlayerTest, BoosterBarFillsByItselfAndByPickups) {
    round->gameState = round->GameCountdown;  // not running yet: the growth waits 4 s once
    Player& player = Spawn();
    // Stops just short of the 4 s wait, so not a single tick may have been added yet.
    host.Run(3.9f, kStep);
    EXPECT_FLOAT_EQ(player.boosterPoints, 0);
    round->gameState = round->GameInProgress;
    host.Run(1.0f, kStep);
    // The clock now stands at 4.9 s. Ticks from 4.0 to 4.8 s make nine, or 0.0225, and the
    // tolerance leaves room for two ticks more or fewer.
    EXPECT_NEAR(player.boosterPoints, 0.0025f * 9, 0.0051f) << "a tick of 0.1 / 40 every 0.1 s";

    // One item fills the bar; the next one touched while full only disappears.
    auto item = [&](float z) {
        BoxCollider& box = Box("Item", {0, 0.75f, z}, {1.5f, 1.5f, 1.5f}, 2, true, "Booster");
        return &box.gameObject().AddComponent<PowerBooster>();
    };
    // A Ref turns false once its object is destroyed, so it can be tested after the pickup, where
    // a plain pointer would dangle.
    Ref<PowerBooster> first = item(-3);
    Ref<PowerBooster> second = item(-6);
    player.transform().SetPosition({0, 0, -3});
    // The character was placed straight into the item, and the contact and the item's removal need
    // steps to happen.
    Steps(3);
    EXPECT_FALSE(first);
    EXPECT_FLOAT_EQ(player.boosterPoints, 1);
    EXPECT_TRUE(player.allowBoost());
    player.transform().SetPosition({0, 0, -6});
    Steps(3);
    EXPECT_FALSE(second);
    EXPECT_FLOAT_EQ(player.boosterPoints, 1);

    host.Run(1, kStep);
    EXPECT_FLOAT_EQ(player.boosterPoints, 1) << "the growth stopped at full";
}

TEST_F(PlayerTest, BoostRidesTheChosenVehicleForItsDurationThenEmptiesTheBar) {
    GameObject& values = host.CreateGameObject("GameValues");
    auto& gameValues = values.AddComponent<GameValuesManager>();
    // Chosen before the spawn and the boost, and expected back as BoosterId and as the only active
    // entry of transport.
    gameValues.transportIndex = 3;  // skateboard
    Player& player = Spawn();
    Steps(10);
    auto& capsule = *player.GetComponent<CapsuleCollider>();

    // The order matters: the same call is refused while the bar is short of full, and the boost
    // starts only after the points are added.
    player.TryApplyBoost();
    EXPECT_FALSE(player.IsBoostActive) << "the bar is not full";
    player.AddBoosterPoints(1);
    input->Tap(KeyCode::F);
    Steps(1);
    player.TryApplyBoost();  // a second press while riding starts nothing
    ASSERT_TRUE(player.IsBoostActive);
    EXPECT_EQ(player.BoosterId(), 3);
    EXPECT_FALSE(player.allowBoost());
    // The capsule's centre drops from 0.5 to 0.08 for the skateboard and has to be back at 0.5
    // when the ride ends.
    EXPECT_FLOAT_EQ(capsule.center().y, 0.08f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(player.transport[static_cast<size_t>(i)]->activeSelf(), i == 3);
    EXPECT_TRUE(player.Anim()->GetBool("IsBoostActive"));

    // Speeds up by at most 1 a step towards 12 down the course.
    float previous = -player.body()->velocity().z;
    float fastest = previous;
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        const float now = -player.body()->velocity().z;
        // The small extra allows for rounding in the subtraction.
        EXPECT_LE(now - previous, 1.0f + 1e-3f);
        previous = now;
        fastest = std::max(fastest, now);
    }
    EXPECT_GT(fastest, 10.0f);

    // 61 steps of the ride are already spent: one after the key press and 60 in the loop. This
    // runs the rest of the 3.5 s less 0.01, so the ride is still on, and the two steps that follow
    // carry it past its end.
    host.Run(3.5f - 61 * kStep - 0.01f, kStep);
    EXPECT_TRUE(player.IsBoostActive) << "175 passes of one physics step";
    Steps(2);
    EXPECT_FALSE(player.IsBoostActive);
    // Emptied, then the growth starts again at once with its first tick.
    EXPECT_FLOAT_EQ(player.boosterPoints, 0.1f / 40);
    EXPECT_FLOAT_EQ(capsule.center().y, 0.5f);
    for (const Ref<GameObject>& vehicle : player.transport) EXPECT_FALSE(vehicle->activeSelf());
    EXPECT_FALSE(player.Anim()->GetBool("IsBoostActive"));
    // Ticks come every 0.1 s, so a quarter of a second adds two to the one already counted, making
    // 3 * 0.0025 = 0.0075. Unlike at the start, there is no 4 s wait.
    host.Run(0.25f, kStep);
    EXPECT_FLOAT_EQ(player.boosterPoints, 3 * 0.1f / 40);
}

TEST_F(PlayerTest, SetUpDetachesTheControlsAndShowsTheLocalDisplay) {
    Player& player = Spawn();
    EXPECT_TRUE(player.IsMinePlayer());
    EXPECT_EQ(player.Controls(), "Joystick");
    EXPECT_FLOAT_EQ(player.timeForSmoothCamera, 2);
    EXPECT_TRUE(ApproximatelyEqual(player.startingPlayerRotation, {0, 180, 0}, 1e-3f));
    ASSERT_TRUE(Top("Controls")) << "the joystick's grandparent became a top-level object";
    // Shows that the joystick moved out together with the detached object and was not left behind
    // under the character.
    EXPECT_TRUE(player.playerJoystick->transform().IsChildOf(Top("Controls")->transform()));
    EXPECT_TRUE(player.transform().Find("PlayerCanvas")->gameObject().activeSelf());
    EXPECT_EQ(player.GetPlayerCamera(), player.cameraController.Get());
    EXPECT_FALSE(player.CheckIfMasterClient());

    ASSERT_TRUE(player.PlayerUi);
    EXPECT_EQ(player.PlayerUi->target.Get(), &player);
    EXPECT_EQ(player.PlayerUi->playerNameText->text, "");
}

TEST_F(PlayerTest, DestroyRemovesTheCharacterButNotItsControlsOrCamera) {
    Player& player = Spawn();
    Steps(2);
    // Taken before Destroy, because the label is reached through the player, which is gone
    // afterwards.
    Ref<GameObject> label = &player.PlayerUi->gameObject();
    player.Destroy();
    Steps(2);
    EXPECT_FALSE(host.FindObjectOfType<Player>());
    EXPECT_FALSE(label);
    // Both are top-level objects by now, so removing the character's hierarchy does not take them
    // along.
    EXPECT_TRUE(Top("Controls"));
    EXPECT_TRUE(Top("CameraHolder"));
}

TEST_F(PlayerTest, JumpIconShowsTheGliderOnlyWhenItCanOpen) {
    // Starts 12 units up, so the first steps happen in the air, where the glider can open.
    Player& player = Spawn({0, 12, 0});
    PlayerUI& ui = *player.PlayerUi;
    // Stand-alone sprites with distinct names and sizes let the test check both which picture is
    // shown and that the image takes on its size of 120 by 90.
    ui.GliderIcon = Sprite{"Glider", {120, 90}};
    ui.JumpIcon = Sprite{"Jump", {80, 80}};
    Steps(2);
    EXPECT_EQ(ui.jumpGliderImage->sprite.name, "Glider");
    EXPECT_TRUE(ApproximatelyEqual(Vec3{ui.jumpGliderImage->rectTransform().sizeDelta.x,
                                        ui.jumpGliderImage->rectTransform().sizeDelta.y, 0},
                                   {120, 90, 0}));
    ASSERT_TRUE(StepUntil([&] { return player.grounded(); }));
    Steps(2);
    EXPECT_EQ(ui.jumpGliderImage->sprite.name, "Jump");
}

TEST_F(PlayerTest, NameLabelFacesTheCameraAndGoesWithoutATarget) {
    Player& player = Spawn();
    PlayerUI& ui = *player.PlayerUi;
    Steps(1);
    Camera* camera = host.FindObjectOfType<Camera>();
    ASSERT_TRUE(camera);
    EXPECT_EQ(ui.cam.Get(), &camera->transform());
    // The label's forward axis has to point from the label to the camera, so the expected
    // direction is worked out from both positions.
    const Vec3 toCamera = (camera->transform().position() - ui.transform().position()).Normalized();
    EXPECT_TRUE(ApproximatelyEqual(ui.transform().forward(), toCamera, 1e-3f));

    // Another camera takes over once the first is switched off.
    GameObject& second = host.CreateGameObject("Second Camera");
    second.AddComponent<Camera>();
    second.transform().SetPosition({20, 3, 0});
    // With the first camera inactive, the label has to pick the remaining one within a single
    // step.
    camera->gameObject().SetActive(false);
    Steps(1);
    EXPECT_EQ(ui.cam.Get(), &second.transform());

    Ref<GameObject> label = &ui.gameObject();
    ui.SetTarget(nullptr);
    EXPECT_TRUE(host.log().Contains("SetTarget"));
    // SetTarget(nullptr) is checked only for its log line. Clearing the field directly is what
    // leaves the label without a target, and it then removes itself in the next step.
    ui.target = nullptr;
    Steps(1);
    EXPECT_FALSE(label);
}

}  // namespace
