/*
 * Checks that a scene written as JSON sets up the game's camera components, and that a bad value
 * is refused with an exact message. Each test writes a course file into a temporary content root,
 * loads it with the registered component types and, if that succeeds, installs the content into a
 * host and opens the scene. One frame then lets the components find each other before their fields
 * and links are compared with the JSON.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <regex>

#include "engine/Engine.h"
#include "engine/camerarig/Camera.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/EngineComponents.h"
#include "engine/data/ComponentTypes.h"
#include "game/camera/CameraController.h"
#include "game/camera/CameraSwitchTrigger.h"
#include "game/camera/CamerasManager.h"
#include "game/camera/LoadingCamera.h"
#include "game/camera/cameraMove.h"
#include "game/characters/CameraAngleChange.h"
#include "game/characters/Player.h"

namespace fs = std::filesystem;

namespace {

// The registry is built once, on first use, and shared by the tests. It is allocated and never
// deleted, so nothing can use it after its destruction at exit.
const ComponentTypes& Types() {
    static ComponentTypes* types = [] {
        auto* t = new ComponentTypes();
        RegisterEngineComponents(*t);
        // These names are what the "component" entries in the JSON refer to; a type used in the
        // course has to be registered here under the same spelling.
        t->Register<CameraController>("CameraController");
        t->Register<CamerasManager>("CamerasManager");
        t->Register<CameraSwitchTrigger>("CameraSwitchTrigger");
        t->Register<CameraAngleChange>("CameraAngleChange");
        t->Register<LoadingCamera>("LoadingCamera");
        t->Register<cameraMove>("cameraMove");
        return t;
    }();
    return *types;
}

// A course's camera furniture as a scene file sets it up.
const char* kCourse = R"({"objects": [
  {"name": "Cameras", "components": [{"component": "CamerasManager"}]},
  {"name": "Start Cam", "tag": "Player", "components": [{"component": "VirtualCamera"}]},
  {"name": "Bridge Cam", "transform": {"position": [0, 10, -30]},
   "components": [{"component": "VirtualCamera", "priority": 12}]},
  {"name": "Bridge Volume", "transform": {"position": [0, 0, -20]},
   "components": [{"component": "BoxCollider", "isTrigger": true, "size": [20, 6, 2]},
                  {"component": "CameraSwitchTrigger", "cameraToSwitchTo": "Bridge Cam", "lookAtPlayer": true}]},
  {"name": "Ramp", "tag": "CameraAngleChange",
   "components": [{"component": "BoxCollider", "isTrigger": true},
                  {"component": "CameraAngleChange", "targetCameraAngle": 0.8, "cameraAngleBlocked": true}]},
  {"name": "Ramp End", "tag": "CameraAngleChange",
   "components": [{"component": "CameraAngleChange", "targetCameraAngle": -1}]},
  {"name": "Loading Camera", "components": [{"component": "Camera", "driveByRig": false}, {"component": "LoadingCamera"}]},
  {"name": "Fly Camera", "components": [{"component": "cameraMove", "cameraSpeed": 4, "cameraBoostSpeed": 12}]}
]})";

class CameraContent : public ::testing::Test {
protected:
    // The process id in the name keeps test processes running at the same time out of each other's
    // folders.
    fs::path root = fs::temp_directory_path() / ("tumblerun-camera-content-" + std::to_string(::getpid()));

    // Clearing before the test as well as after it removes what an interrupted run with the same
    // process id may have left.
    void SetUp() override { fs::remove_all(root); }
    void TearDown() override { fs::remove_all(root); }
    // Writes the text as the scene "Course", the name the host later opens it by. The stream is a
    // temporary that closes at the end of its statement, so the file is complete when the path is
    // returned.
    fs::path WriteCourse(const std::string& text) {
        fs::path file = root / "scenes/Course.json";
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
        return file;
    }
};

TEST_F(CameraContent, ACourseSetsUpItsCameraVolumesAndTheirData) {
    WriteCourse(kCourse);
    auto loaded = ContentLoader::Load({root}, Types());
    ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
    Host host;
    Host::Scope scope(host);
    // The order matters: content is installed first, then the scene can be opened by name, and the
    // frame after that gives the components their start.
    loaded.Value()->InstallInto(host);
    ASSERT_TRUE(host.LoadSceneNow("Course").Ok());
    host.Frame(1.0f / 60);

    auto* ramp = host.FindByName("Ramp")->GetComponent<CameraAngleChange>();
    EXPECT_FLOAT_EQ(ramp->targetCameraAngle, 0.8f);
    EXPECT_TRUE(ramp->cameraAngleBlocked);
    auto* rampEnd = host.FindByName("Ramp End")->GetComponent<CameraAngleChange>();
    // The course writes a plain -1, which has to equal the constant that stands for releasing the
    // angle.
    EXPECT_EQ(rampEnd->targetCameraAngle, CameraAngleChange::kRelease);
    // Ramp End leaves this field out of its JSON, so the default shows.
    EXPECT_FALSE(rampEnd->cameraAngleBlocked);

    // The manager has taken its cameras under its own object.
    Transform* bridgeAt = host.FindByName("Cameras")->transform().Find("Bridge Cam");
    ASSERT_TRUE(bridgeAt);
    auto* bridge = bridgeAt->GetComponent<VirtualCamera>();
    auto* volume = host.FindByName("Bridge Volume")->GetComponent<CameraSwitchTrigger>();
    // The JSON gives only the object's name, "Bridge Cam"; the loaded field must point to the
    // VirtualCamera on that object, even after it was moved under the manager.
    EXPECT_EQ(volume->cameraToSwitchTo.Get(), bridge);
    EXPECT_TRUE(volume->lookAtPlayer);
    // The course does not set this field, so the link was made while the scene started.
    EXPECT_EQ(volume->camerasManager.Get(), host.FindObjectOfType<CamerasManager>());
    EXPECT_FALSE(bridge->gameObject().activeSelf()) << "gathered and switched off by the manager";
    // Start Cam, tagged "Player" in the course, was moved under the manager too but stays switched
    // on.
    EXPECT_TRUE(host.FindByName("Cameras")->transform().Find("Start Cam")->gameObject().activeSelf());

    auto* fly = host.FindByName("Fly Camera")->GetComponent<cameraMove>();
    EXPECT_FLOAT_EQ(fly->cameraSpeed, 4);
    EXPECT_FLOAT_EQ(fly->cameraBoostSpeed, 12);
    EXPECT_FLOAT_EQ(fly->mouseSensitivity, 1.5f) << "unset fields keep their defaults";
    EXPECT_TRUE(host.FindByName("Loading Camera")->activeSelf()) << "no local character yet";
}

TEST_F(CameraContent, ACameraAngleOutsideMinusOneToOneIsRefused) {
    // One value beyond each end of the range. They are kept as text so that the same characters go
    // into the JSON and into the expected message.
    for (const char* bad : {"1.5", "-1.5"}) {
        // The pattern includes the 0.8, so only Ramp's angle is replaced; Ramp End keeps its valid
        // -1.
        std::string text = std::regex_replace(kCourse, std::regex("\"targetCameraAngle\": 0.8"),
                                              std::string("\"targetCameraAngle\": ") + bad);
        fs::path file = WriteCourse(text);
        auto refused = ContentLoader::Load({root}, Types());
        ASSERT_FALSE(refused.Ok()) << bad;
        // The message must lead an author to the spot: file, object, component, field, the value
        // as written and the allowed range.
        EXPECT_EQ(refused.ErrorMessage(), file.generic_string() +
                                              ": object \"Ramp\", component \"CameraAngleChange\", field "
                                              "\"targetCameraAngle\": " +
                                              bad + " is outside the range -1 to 1");
    }
    // The same range also appears in the type's description, so authors can read it before they
    // get it wrong.
    EXPECT_NE(Types().Describe("CameraAngleChange").find("targetCameraAngle: float, -1 to 1"), std::string::npos);
}

}  // namespace
