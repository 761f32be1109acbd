#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "game/camera/cameraMove.h"

namespace {

class FreeFlyingCamera : public ::testing::Test {
protected:
    Host host;
    Host::Scope scope{host};
    ScriptedInputSource& input = host.System<InputSystem>().UseScriptedSource();
    cameraMove& fly = host.CreateGameObject("Fly Camera").AddComponent<cameraMove>();
    float pixelsPerUnit = 1 / host.System<InputSystem>().pointerAxisScale;
};

TEST_F(FreeFlyingCamera, MouseAxesTurnByTheSensitivityYawFirstThenPitchUp) {
    // 30 units of "Mouse X" and 20 of "Mouse Y" at 1.5 degrees per unit.
    input.MovePointer({30 * pixelsPerUnit, 20 * pixelsPerUnit});
    host.Frame(1.0f / 60);
    EXPECT_NEAR(fly.X, 45, 1e-3);
    EXPECT_NEAR(fly.Y, 30, 1e-3);
    // Yaw 45 towards +x, then pitched up by 30.
    Vec3 expected{std::sin(Mathf::Deg2Rad * 45) * std::cos(Mathf::Deg2Rad * 30), 0.5f,
                  std::cos(Mathf::Deg2Rad * 45) * std::cos(Mathf::Deg2Rad * 30)};
    EXPECT_TRUE(ApproximatelyEqual(fly.transform().forward(), expected, 1e-4f));
    EXPECT_NEAR(fly.transform().right().y, 0, 1e-5) << "no roll";

    // The pointer's movement is delivered once; the angles accumulate.
    host.Frame(1.0f / 60);
    EXPECT_NEAR(fly.X, 45, 1e-3);
    input.MovePointer({-10 * pixelsPerUnit, 0});
    host.Frame(1.0f / 60);
    EXPECT_NEAR(fly.X, 30, 1e-3);
}

TEST_F(FreeFlyingCamera, FliesAlongItsOwnAxesAtCameraSpeedAndFasterWhileFIsHeld) {
    fly.X = 90;  // facing +x: right is -z
    input.SetAxis("Vertical", 1);
    host.Run(1);
    EXPECT_FLOAT_EQ(fly.cameraCurrentSpeed, 10);
    EXPECT_TRUE(ApproximatelyEqual(fly.transform().position(), {10, 0, 0}, 1e-3f));

    input.SetAxis("Vertical", 0);
    input.SetAxis("Horizontal", -0.5f);
    input.Press(KeyCode::F);
    host.Run(1);
    EXPECT_FLOAT_EQ(fly.cameraCurrentSpeed, 30);
    EXPECT_TRUE(ApproximatelyEqual(fly.transform().position(), {10, 0, 15}, 1e-3f));

    input.Release(KeyCode::F);
    host.Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(fly.cameraCurrentSpeed, 10);
}

TEST_F(FreeFlyingCamera, TheMovementKeysFlyIt) {
    input.Press(KeyCode::W);
    host.Run(2);
    // The key axis eases in, so the camera has flown forward but less than the full 20 units.
    Vec3 p = fly.transform().position();
    EXPECT_GT(p.z, 10);
    EXPECT_LT(p.z, 20);
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
}

}  // namespace
