/*
 * Checks how the manager collects the course cameras and chooses which are on. Collection happens
 * in the manager's first frame, so a test makes its cameras, runs one frame and only then calls
 * ShowCamera or GetPlayerCamera. Cameras made later are not held by the manager.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/camerarig/VirtualCamera.h"
#include "game/camera/CamerasManager.h"

namespace {

class CourseCameras : public ::testing::Test {
protected:
    Host host;
    Host::Scope scope{host};

    // The tag is set before the first frame because the manager's start uses it to decide which
    // cameras stay on.
    VirtualCamera& Cam(const std::string& name, Vec3 at, const std::string& tag = "Untagged") {
        GameObject& o = host.CreateGameObject(name);
        o.tag = tag;
        o.transform().SetPosition(at);
        return o.AddComponent<VirtualCamera>();
    }
    static bool On(const VirtualCamera& c) { return c.gameObject().activeSelf(); }
};

TEST_F(CourseCameras, StartGathersEveryCourseCameraUnderTheManagerAndLeavesOnlyPlayerTaggedOnesOn) {
    GameObject& managerObject = host.CreateGameObject("Cameras");
    // Placed off the origin so that a lost world position would show: the bridge camera's (0, 10,
    // -40) taken as a local position would end up at (5, 10, -35).
    managerObject.transform().SetPosition({5, 0, 5});
    auto& manager = managerObject.AddComponent<CamerasManager>();
    VirtualCamera& start = Cam("start", {1, 2, 3}, "Player");
    VirtualCamera& bridge = Cam("bridge", {0, 10, -40});
    VirtualCamera& finish = Cam("finish", {0, 4, -90});
    host.Frame(1.0f / 60);

    ASSERT_EQ(manager.cams.size(), 3u);
    EXPECT_EQ(manager.cams[0].Get(), &start);
    for (VirtualCamera* c : {&start, &bridge, &finish})
        EXPECT_EQ(c->transform().parent(), &managerObject.transform()) << c->gameObject().name;
    EXPECT_TRUE(ApproximatelyEqual(bridge.transform().position(), {0, 10, -40})) << "world placement kept";
    EXPECT_TRUE(On(start));
    EXPECT_FALSE(On(bridge));
    EXPECT_FALSE(On(finish));
    EXPECT_EQ(manager.GetPlayerCamera(), &start);
}

TEST_F(CourseCameras, GetPlayerCameraIsNullWithoutAPlayerTaggedCamera) {
    auto& manager = host.CreateGameObject("Cameras").AddComponent<CamerasManager>();
    Cam("bridge", {});
    host.Frame(1.0f / 60);
    EXPECT_EQ(manager.GetPlayerCamera(), nullptr);
}

TEST_F(CourseCameras, ShowCameraKeepsExactlyTheHeldCameraOnAndIgnoresOthers) {
    auto& manager = host.CreateGameObject("Cameras").AddComponent<CamerasManager>();
    VirtualCamera& start = Cam("start", {}, "Player");
    VirtualCamera& bridge = Cam("bridge", {});
    VirtualCamera& finish = Cam("finish", {});
    host.Frame(1.0f / 60);
    // Made after the manager started: not one of its cameras.
    VirtualCamera& stray = Cam("stray", {});

    // The rows run in order on one manager, and a row may rely on the state left by the one
    // before. In row three the stray camera is ignored, so finish stays on from row two. With
    // showingPlayerCam set, the held cameras go off even when the requested one is not held or is
    // null, as in row six, where start goes off.
    struct Case {
        const char* what;
        VirtualCamera* show;
        bool showingPlayerCam;
        bool start, bridge, finish;
    };
    const Case cases[] = {
        {"a held camera", &bridge, false, false, true, false},
        {"another held camera", &finish, false, false, false, true},
        {"a camera not held", &stray, false, false, false, true},
        {"none", nullptr, false, false, false, true},
        {"back to the first", &start, false, true, false, false},
        {"not held, with the player camera", &stray, true, false, false, false},
        {"held, with the player camera", &bridge, true, false, true, false},
        {"none, with the player camera", nullptr, true, false, false, false},
    };
    for (const Case& c : cases) {
        manager.ShowCamera(c.show, c.showingPlayerCam);
        EXPECT_EQ(On(start), c.start) << c.what;
        EXPECT_EQ(On(bridge), c.bridge) << c.what;
        EXPECT_EQ(On(finish), c.finish) << c.what;
        EXPECT_TRUE(On(stray)) << c.what << ": a camera the manager does not hold is never touched";
    }
}

TEST_F(CourseCameras, ACameraDestroyedDuringTheRoundIsSkipped) {
    auto& manager = host.CreateGameObject("Cameras").AddComponent<CamerasManager>();
    VirtualCamera& gone = Cam("gone", {}, "Player");
    VirtualCamera& bridge = Cam("bridge", {});
    host.Frame(1.0f / 60);
    host.Destroy(gone.gameObject());
    // Destroy takes effect by the end of this frame. The manager gathered the camera earlier, so
    // ShowCamera must cope with a reference that no longer leads to an object.
    host.Frame(1.0f / 60);

    manager.ShowCamera(&bridge, true);
    EXPECT_TRUE(On(bridge));
    // The destroyed camera was the one tagged "Player", so there is nothing left to return.
    EXPECT_EQ(manager.GetPlayerCamera(), nullptr);
}

}  // namespace
