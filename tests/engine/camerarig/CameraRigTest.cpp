/*
 * Drives the camera rig through whole host frames and checks where the real camera ends up. Each
 * test sets up virtual or free-look cameras, advances the host, then reads the pose from the
 * scene's Camera or the live camera and blend state from the CameraBrain. Settings on a rig camera
 * therefore show in the real one only after a frame has run. The tests cover orbit placement,
 * damping, priority, blending, a wall that limits a blend, and plain follow and aim.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/camerarig/Camera.h"
#include "engine/camerarig/CameraBrain.h"
#include "engine/camerarig/FreeLookCamera.h"
#include "engine/camerarig/VirtualCamera.h"

namespace {

// Members are built in this order and destroyed in reverse: the scope and both objects need the
// host, so it has to stay first.
class CameraRig : public ::testing::Test {
protected:
    Host host;
    Host::Scope scope{host};
    Camera& real = host.CreateGameObject("Main Camera").AddComponent<Camera>();
    Transform& target = host.CreateGameObject("target").transform();
};

// An orbit is written as height, then radius. Halfway between bottom {0, 2} and middle {3, 4}, at
// y = 0.25, the height is 1.5 and the radius 3, which gives the offset {0, 1.5, 3} at x = 0.
TEST_F(CameraRig, FreeLookStandsOnTheBlendedOrbitBehindACourseRunnerAndAimsAtTheTarget) {
    auto& cam = host.CreateGameObject("free").AddComponent<FreeLookCamera>();
    cam.topOrbit = {6, 2};
    cam.middleOrbit = {3, 4};
    cam.bottomOrbit = {0, 2};
    cam.follow = &target;
    cam.lookAt = &target;
    target.SetPosition({1, 0, 10});
    struct Case {
        float x, y;
        Vec3 offset;
    };
    const Case cases[] = {
        {0, 0.5f, {0, 3, 4}},      // middle orbit, on +z: behind a runner heading for lower z
        {360, 1, {0, 6, 2}},       // top orbit
        {0, 0.25f, {0, 1.5f, 3}},  // halfway between bottom and middle
        {90, 0.5f, {4, 3, 0}},     // a quarter turn puts it on +x
    };
    for (const Case& c : cases) {
        cam.xAxisValue = c.x;
        cam.yAxisValue = c.y;
        // Damping would otherwise leave the camera gliding from the previous case's spot, and the
        // exact comparison would fail.
        cam.Snap();
        host.Frame(1.0f / 60);
        Vec3 expected = target.position() + c.offset;
        EXPECT_TRUE(ApproximatelyEqual(real.transform().position(), expected, 1e-4f)) << c.x << "," << c.y;
        Vec3 aim = (target.position() - expected).Normalized();
        EXPECT_TRUE(ApproximatelyEqual(real.transform().forward(), aim, 1e-4f)) << c.x << "," << c.y;
    }
}

// The target jumps by 10, and after one damped frame the camera must have moved, but by less than
// half of that.
TEST_F(CameraRig, FollowDampingGlidesAndZeroDampingJumps) {
    auto& cam = host.CreateGameObject("free").AddComponent<FreeLookCamera>();
    cam.follow = &target;
    host.Frame(1.0f / 60);
    Vec3 before = real.transform().position();
    target.SetPosition({10, 0, 0});
    host.Frame(1.0f / 60);
    float moved = real.transform().position().x - before.x;
    EXPECT_GT(moved, 0.0f);
    EXPECT_LT(moved, 5.0f);
    // Damping is kept per orbit, so all of them are cleared before the next jump is expected to be
    // followed in full.
    for (auto* orbit : cam.Orbits()) orbit->damping = {0, 0, 0};
    target.SetPosition({20, 0, 0});
    host.Frame(1.0f / 60);
    EXPECT_NEAR(real.transform().position().x, 20 + cam.OrbitOffset().x, 1e-4);
}

TEST_F(CameraRig, HighestPriorityActiveCameraIsLiveAndTheBrainBlendsToIt) {
    auto& low = host.CreateGameObject("low").AddComponent<VirtualCamera>();
    low.transform().SetPosition({0, 0, 0});
    low.priority = 10;
    auto& high = host.CreateGameObject("high").AddComponent<VirtualCamera>();
    high.transform().SetPosition({10, 0, 0});
    high.priority = 20;
    CameraBrain& brain = host.System<CameraBrain>();
    host.Frame(1.0f / 60);
    EXPECT_EQ(brain.liveCamera(), &high);
    EXPECT_TRUE(ApproximatelyEqual(real.transform().position(), {10, 0, 0}));

    // With the priority 20 camera inactive, the one with 10 takes over. After 0.1 s the real
    // camera is strictly between x = 10 and x = 0, so the change is neither a cut nor finished.
    high.gameObject().SetActive(false);
    host.Frame(0.1f);
    EXPECT_EQ(brain.liveCamera(), &low);
    EXPECT_TRUE(brain.IsBlending());
    float mid = real.transform().position().x;
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 10.0f);
    host.Run(1);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_TRUE(ApproximatelyEqual(real.transform().position(), {0, 0, 0}));
}

// A blend's straight way from a fixed camera to a follow camera that keeps out of a wall (here
// everything beyond x = 2 from its pivot) keeps out of it too, on every frame of the blend.
TEST_F(CameraRig, ABlendToOrFromAFollowCameraKeepsOutOfWhatTheFollowCameraKeepsOutOf) {
    auto& fixed = host.CreateGameObject("fixed").AddComponent<VirtualCamera>();
    fixed.transform().SetPosition({8, 3, 0});
    fixed.priority = 20;
    auto& follow = host.CreateGameObject("follow").AddComponent<FreeLookCamera>();
    follow.follow = &target;
    follow.middleOrbit = {0, 1};
    follow.pivotHeight = 0;
    follow.priority = 10;
    // Only a sideways distance of 2 is clear of the pivot.
    follow.clearDistance = [](Vec3 pivot, Vec3 wanted) {
        // The result is a distance along the line from pivot to wanted, scaled so that x stops at
        // 2. For {8, 3, 0} from the origin, the length 8.54 becomes 2.14, which is the point {2,
        // 0.75, 0}. The division is reached only when |x| is above 2.
        const Vec3 out = wanted - pivot;
        const float length = out.Magnitude();
        return std::abs(out.x) <= 2 ? length : length * 2 / std::abs(out.x);
    };
    CameraBrain& brain = host.System<CameraBrain>();
    host.Frame(1.0f / 60);
    ASSERT_EQ(brain.liveCamera(), &fixed);
    for (bool toFollow : {true, false}) {
        SCOPED_TRACE(toFollow ? "to the follow camera" : "from it");
        fixed.gameObject().SetActive(!toFollow);
        host.Frame(1.0f / 60);
        ASSERT_TRUE(brain.IsBlending());
        float farthest = 0;
        // The position is read only while the blend runs, because the fixed camera itself stands
        // at x = 8, past the wall. The limit of 40 frames ends the loop even if the blend doesn't.
        for (int i = 0; i < 40 && brain.IsBlending(); ++i) {
            farthest = std::max(farthest, std::abs(real.transform().position().x));
            host.Frame(1.0f / 60);
        }
        EXPECT_LE(farthest, 2.001f) << "the blend went through the wall";
        // The lower bound rules out a blend that passes merely by staying close to the pivot.
        EXPECT_GT(farthest, 1.5f) << "as far out as the wall lets it";
        // Lets the blend finish, so the second pass starts from a settled follow camera.
        host.Run(1);
    }
}

TEST_F(CameraRig, VirtualCameraFollowsWithItsOffsetAndAims) {
    auto& cam = host.CreateGameObject("v").AddComponent<VirtualCamera>();
    cam.follow = &target;
    cam.lookAt = &target;
    cam.followOffset = {0, 0, -5};
    target.SetPosition({3, 0, 0});
    host.Frame(1.0f / 60);
    EXPECT_TRUE(ApproximatelyEqual(real.transform().position(), {3, 0, -5}));
    EXPECT_TRUE(ApproximatelyEqual(real.transform().forward(), {0, 0, 1}));
}

}  // namespace
