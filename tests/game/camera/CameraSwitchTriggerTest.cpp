/*
 * Moves characters into trigger volumes and checks which camera objects are switched on and which
 * one CameraBrain reports as live. The manager and two course cameras are built as members before
 * a test body runs. A test then adds its volumes and characters and runs a frame, so that the
 * components start with their fields already set. Enter then supplies the physics steps that
 * report the entry.
 */
#include "engine/camerarig/CameraBrain.h"
#include "game/camera/CameraSwitchTrigger.h"
#include "game/camera/CamerasManager.h"
#include "tests/game/camera/CameraFixture.h"

namespace {

// A course with its cameras: the start camera (tagged "Player", so it stays on) and a bridge
// camera; switch volumes across the course at z = -20 and z = -40.
class SwitchVolumes : public CameraFixture {
protected:
    CamerasManager& manager = host.CreateGameObject("Cameras").AddComponent<CamerasManager>();
    VirtualCamera& start = CourseCamera("Start Cam", {0, 5, 10}, "Player");
    VirtualCamera& bridge = CourseCamera("Bridge Cam", {0, 10, -30});

    // The caller sets the switch fields on the returned trigger before running a frame, because
    // the trigger looks for its player and camera when it starts. The box is 2 deep along z, so
    // volumes 20 apart do not overlap.
    CameraSwitchTrigger& Volume(const std::string& name, float z) {
        GameObject& o = host.CreateGameObject(name);
        o.transform().SetPosition({0, 0, z});
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize({20, 6, 2});
        box.SetIsTrigger(true);
        return o.AddComponent<CameraSwitchTrigger>();
    }
    // Teleports into the volume; the next physics steps report the entry.
    void Enter(Component& character, float z) {
        character.transform().SetPosition({0, 0, z});
        // Three frames of 1/60 s make 0.05 s, which holds at least two 0.02 s physics steps. A
        // single frame could pass without one.
        host.Frames(3, kStep);
    }
    static bool On(const Component& c) { return c.gameObject().activeSelf(); }
};

TEST_F(SwitchVolumes, APlayersCharacterSwitchesTheViewAndABotDoesNot) {
    CameraSwitchTrigger& toBridge = Volume("To Bridge", -20);
    toBridge.cameraToSwitchTo = &bridge;
    BotMovement& bot = Character<BotMovement>("Bot", {0, 0, 5});
    Player& remote = RemotePlayer("Remote", {3, 0, 5});
    host.Frame(kStep);
    ASSERT_TRUE(On(start));
    ASSERT_FALSE(On(bridge));

    // The bot goes first: once the bridge camera is on, a wrong switch by the bot would not show.
    Enter(bot, -20);
    EXPECT_TRUE(On(start)) << "bots never switch cameras";
    EXPECT_FALSE(On(bridge));

    // Another person's character switches this client's view too.
    Enter(remote, -20);
    EXPECT_FALSE(On(start));
    EXPECT_TRUE(On(bridge));
    EXPECT_EQ(host.System<CameraBrain>().liveCamera(), &bridge);
}

TEST_F(SwitchVolumes, AHandBackVolumeTurnsTheCourseCamerasOffAndThePlayerCameraOn) {
    CameraSwitchTrigger& toBridge = Volume("To Bridge", -20);
    toBridge.cameraToSwitchTo = &bridge;
    CameraSwitchTrigger& back = Volume("Back To Player", -40);
    back.switchToPlayerCamera = true;
    Player& local = Character<Player>("Local", {0, 0, 5});
    CameraController& camera = CameraOf(local);
    host.Frame(kStep);
    // CameraOf leaves cam unset, so it is read only after the frame in which the controller
    // starts.
    FreeLookCamera& orbit = *camera.cam;
    orbit.priority = 5;  // below the course cameras
    ASSERT_EQ(back.playerCamera.Get(), &orbit) << "found by the \"PlayerCamera\" tag";
    host.Frame(kStep);
    EXPECT_EQ(host.System<CameraBrain>().liveCamera(), &start);

    Enter(local, -20);
    EXPECT_EQ(host.System<CameraBrain>().liveCamera(), &bridge);

    // Switched off by something meanwhile: the volume turns it back on.
    orbit.gameObject().SetActive(false);
    // The orbit camera has the lower priority, so it can become live only if the volume also turns
    // the course cameras off.
    Enter(local, -40);
    EXPECT_FALSE(On(start));
    EXPECT_FALSE(On(bridge));
    EXPECT_TRUE(On(orbit));
    EXPECT_EQ(host.System<CameraBrain>().liveCamera(), &orbit);
}

TEST_F(SwitchVolumes, TheCameraFollowsAndAimsAtTheFirstPlayerEvenOneSpawnedAfterTheVolumeStarted) {
    CameraSwitchTrigger& early = Volume("Early", -20);
    early.cameraToSwitchTo = &bridge;
    early.followPlayer = true;
    early.lookAtPlayer = true;
    // The volume starts here with no player in the scene, so both targets stay empty until the
    // entry below.
    host.Frame(kStep);
    EXPECT_FALSE(bridge.follow);
    EXPECT_FALSE(bridge.lookAt);

    Player& local = Character<Player>("Local", {0, 0, 5});
    host.Frame(kStep);
    // Nobody enters this volume. The aim is therefore set by its start alone, and follow stays
    // empty because followPlayer is not set.
    CameraSwitchTrigger& late = Volume("Late", -60);
    VirtualCamera& aimOnly = CourseCamera("Aim Only", {0, 3, -60});
    late.cameraToSwitchTo = &aimOnly;
    late.lookAtPlayer = true;
    host.Frame(kStep);
    EXPECT_EQ(aimOnly.lookAt.Get(), &local.transform()) << "bound when it starts";
    EXPECT_FALSE(aimOnly.follow);

    Enter(local, -20);
    EXPECT_EQ(bridge.follow.Get(), &local.transform()) << "bound on entry when the start found nobody";
    EXPECT_EQ(bridge.lookAt.Get(), &local.transform());
    EXPECT_TRUE(On(bridge));
}

TEST_F(SwitchVolumes, AVolumeWithoutAManagerLogsAndChangesNothing) {
    // Done before the first frame, so the manager never starts and never switches the bridge
    // camera off. The manager reference is dead from here on.
    host.DestroyImmediate(manager.gameObject());
    CameraSwitchTrigger& toBridge = Volume("To Bridge", -20);
    toBridge.cameraToSwitchTo = &bridge;
    Player& local = Character<Player>("Local", {0, 0, 5});
    host.Frame(kStep);
    Enter(local, -20);
    EXPECT_TRUE(host.log().Contains("CameraSwitchTrigger: there is no CamerasManager in the scene"));
    EXPECT_TRUE(On(start));
    EXPECT_TRUE(On(bridge)) << "nobody gathered or switched the cameras";
}

TEST_F(SwitchVolumes, AHandBackVolumeWithNoPlayerCameraInTheSceneLogsAndKeepsTheCourseCamera) {
    CameraSwitchTrigger& back = Volume("Back To Player", -40);
    back.switchToPlayerCamera = true;
    BotMovement& bot = Character<BotMovement>("Bot", {0, 0, 5});
    Player& remote = RemotePlayer("Remote", {3, 0, 5});
    (void)bot;
    Enter(remote, -40);
    EXPECT_TRUE(host.log().Contains("CameraSwitchTrigger: there is no player camera to switch to"));
    // The missing player camera is noticed before anything is switched off, so the view is not
    // left without a camera.
    EXPECT_TRUE(On(start));
}

}  // namespace
