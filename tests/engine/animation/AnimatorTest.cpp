/*
 * Drives animators frame by frame through small JSON controllers and checks which state they are
 * in, how far its clip has played and what was logged. A controller goes into the host's
 * AnimatorControllers under a name, and an Animator refers to it by that name; parameters and
 * triggers set between frames then steer the transitions. Transitions happen only while frames
 * run, so their checks follow a Step or a Run. Later tests load controllers from content folders,
 * and the last group runs the built-in Character controller.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorControllers.h"
#include "engine/content/Content.h"
#include "engine/content/ContentCatalogue.h"
#include "engine/content/ContentLoader.h"
#include "engine/data/ComponentTypes.h"

namespace fs = std::filesystem;

namespace {

// Counts the animation events that call "Step".
class StepCounter : public Component {
public:
    int steps = 0;
    void Step() { ++steps; }
    static void Fields(FieldSet<StepCounter>& f) { f.Method("Step", &StepCounter::Step); }
};

void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Controllers of the test's own given to the host as the content gives them, and a scratch folder
// for the cases that read files.
class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        // Process id and test name together keep the folder apart from those of tests running at
        // the same time.
        root = fs::temp_directory_path() / ("tumblerun-animator-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
    }
    ~AnimatorTest() override { fs::remove_all(root); }

    // Adds the parsed controller under the given name and returns an animator that refers to it.
    // gtest's ASSERT macros return without a value, so a function returning a reference has to use
    // EXPECT; after a failed parse the animator is still made, but without a controller to find.
    Animator& Make(const std::string& json, const char* name = "Test") {
        auto parsed = AnimatorController::FromJson(json, std::string(name) + ".json");
        EXPECT_TRUE(parsed.Ok()) << parsed.ErrorMessage();
        if (parsed)
            host.System<AnimatorControllers>().Add(name, std::make_shared<const AnimatorController>(parsed.Value()));
        auto& animator = host.CreateGameObject("Figure").AddComponent<Animator>();
        animator.controller = name;
        return animator;
    }
    // Frames of 0.1 s keep the arithmetic readable.
    void Step(int frames = 1) { host.Frames(frames, 0.1f); }

    fs::path root;
    Host host;
    Host::Scope scope{host};
};

// A transition without a duration switches within one frame once its condition holds. Running
// lasts 0.5 s, so the five frames in the middle play a full loop without leaving it.
TEST_F(AnimatorTest, BoolMovesBetweenStatesBothWays) {
    Animator& a = Make(R"({
      "parameters": [{"name": "IsRunning", "type": "bool"}],
      "states": [
        {"name": "Idle", "length": 1, "transitions": [{"to": "Running", "conditions": [{"parameter": "IsRunning", "is": true}]}]},
        {"name": "Running", "length": 0.5, "transitions": [{"to": "Idle", "conditions": [{"parameter": "IsRunning", "is": false}]}]}
      ]})");
    EXPECT_TRUE(a.IsInState("Idle"));
    Step(3);
    EXPECT_TRUE(a.IsInState("Idle"));
    a.SetBool("IsRunning", true);
    Step();
    EXPECT_EQ(a.GetCurrentStateName(), "Running");
    Step(5);
    EXPECT_TRUE(a.IsInState("Running"));
    a.SetBool("IsRunning", false);
    Step();
    EXPECT_TRUE(a.IsInState("Idle"));
}

// Idle has no transitions of its own, so only the any-state one can leave it, and that needs Go
// and Ready together. Five frames without Ready neither fire it nor use up Go. When it does fire
// it consumes Go, which keeps A from moving straight on to B.
TEST_F(AnimatorTest, TriggerWaitsUntilATransitionTakesItAndOnlyOneDoes) {
    Animator& a = Make(R"({
      "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Ready", "type": "bool"}],
      "anyState": [{"to": "A", "conditions": [{"parameter": "Go"}, {"parameter": "Ready", "is": true}]}],
      "states": [
        {"name": "Idle", "length": 1},
        {"name": "A", "length": 1, "transitions": [{"to": "B", "conditions": [{"parameter": "Go"}]}]},
        {"name": "B", "length": 1}
      ]})");
    a.SetTrigger("Go");
    Step(5);
    EXPECT_TRUE(a.IsInState("Idle"));  // not Ready yet: the trigger stays set
    a.SetBool("Ready", true);
    Step();
    EXPECT_TRUE(a.IsInState("A"));
    Step(3);
    EXPECT_TRUE(a.IsInState("A")) << "A → B must not reuse the trigger the any-state transition took";

    // Ready is still true, so the any-state transition to A has its conditions met as well; being
    // in A already, the animator takes the way to B and spends the trigger there.
    a.SetTrigger("Go");
    Step(3);
    EXPECT_TRUE(a.IsInState("B")) << "from A the trigger leads on to B, and B does not go back to A";

    // With Ready true, a Go left set would lead from B to A through the any-state transition, so
    // staying in B shows that the reset removed it.
    a.SetTrigger("Go");
    a.ResetTrigger("Go");
    Step(3);
    EXPECT_TRUE(a.IsInState("B"));
}

// Exit times are in clip lengths: at 1 the Intro clip has played once, and at 0.5 the Loop clip is
// halfway. Nine frames of 0.1 s bring Intro to 0.9, and the tenth reaches its exit. With
// conditions, a looping state tests its exit point once per pass, so Ready has to be true at that
// moment.
TEST_F(AnimatorTest, ExitTimeWaitsForTheClipAndOncePerLoopForConditions) {
    Animator& a = Make(R"({
      "parameters": [{"name": "Ready", "type": "bool"}],
      "states": [
        {"name": "Intro", "length": 1, "loop": false, "transitions": [{"to": "Loop", "exitTime": 1}]},
        {"name": "Loop", "length": 1, "transitions": [
          {"to": "Done", "exitTime": 0.5, "conditions": [{"parameter": "Ready", "is": true}]}]},
        {"name": "Done", "length": 1}
      ]})");
    Step(9);
    EXPECT_TRUE(a.IsInState("Intro"));
    EXPECT_NEAR(a.GetCurrentStateNormalizedTime(), 0.9f, 1e-5f);
    Step();
    EXPECT_TRUE(a.IsInState("Loop"));

    Step(6);  // past 0.5 while not Ready
    // Loop stands at 0.6 here. Eight frames take it to 1.4, short of the next exit point, and the
    // ninth reaches it.
    a.SetBool("Ready", true);
    Step(8);
    EXPECT_TRUE(a.IsInState("Loop")) << "the exit point of this loop has passed; the next is at 1.5";
    Step();
    EXPECT_TRUE(a.IsInState("Done"));
}

// The blend starts in the frame that sees the condition, with its clock at 0. Two more frames make
// 0.2 s, still under 0.25; the third makes 0.3 s and completes it. Until then the new state is
// only the next one.
TEST_F(AnimatorTest, BlendKeepsTheOldStateCurrentForItsDuration) {
    Animator& a = Make(R"({
      "parameters": [{"name": "IsRunning", "type": "bool"}],
      "states": [
        {"name": "Idle", "length": 1, "transitions": [
          {"to": "Running", "duration": 0.25, "conditions": [{"parameter": "IsRunning", "is": true}]}]},
        {"name": "Running", "length": 1}
      ]})");
    a.SetBool("IsRunning", true);
    Step();
    EXPECT_TRUE(a.IsInTransition());
    EXPECT_TRUE(a.IsInState("Idle"));
    EXPECT_EQ(a.GetNextStateName(), "Running");
    Step(2);
    EXPECT_TRUE(a.IsInTransition());
    Step();
    EXPECT_FALSE(a.IsInTransition());
    EXPECT_TRUE(a.IsInState("Running"));
    // Running is 1 s long, so three frames of blend put it at 0.3; starting it at the end of the
    // blend would leave it at 0.
    EXPECT_NEAR(a.GetCurrentStateNormalizedTime(), 0.3f, 1e-5f);  // it played during the blend
    EXPECT_EQ(a.GetNextStateName(), "");
}

// The state's speed and the animator's multiply: 0.5 times 2 is 1, so four frames play 0.4 s of a
// 2 s clip, which is 0.2 in normalized time.
TEST_F(AnimatorTest, SpeedScalesPlaybackAndADisabledAnimatorHolds) {
    Animator& a = Make(R"({"states": [{"name": "Walk", "length": 2, "speed": 0.5}]})");
    a.speed = 2;
    Step(4);
    EXPECT_NEAR(a.GetCurrentStateNormalizedTime(), 0.2f, 1e-5f);
    a.SetEnabled(false);
    Step(4);
    EXPECT_NEAR(a.GetCurrentStateNormalizedTime(), 0.2f, 1e-5f);
    a.SetEnabled(true);
    a.speed = 0;
    Step(4);
    EXPECT_NEAR(a.GetCurrentStateNormalizedTime(), 0.2f, 1e-5f);
    // Play sets the position at once, with no frame in between and with speed still 0.
    a.Play("Walk", 0.75f);
    EXPECT_FLOAT_EQ(a.GetCurrentStateNormalizedTime(), 0.75f);
}

// The defaults can be read before any frame has run. A call with an unknown name or the wrong type
// changes no parameter and is logged, and repeats of the same mistake add no further line.
TEST_F(AnimatorTest, ParametersStartAtTheirDefaultsAndMisusesAreReportedOnce) {
    Animator& a = Make(R"({
      "parameters": [{"name": "Grounded", "type": "bool", "default": true},
                     {"name": "Height", "type": "float", "default": 1.5},
                     {"name": "Lap", "type": "int", "default": 2},
                     {"name": "Jump", "type": "trigger"}],
      "states": [{"name": "Idle", "length": 1}]})");
    EXPECT_TRUE(a.GetBool("Grounded"));
    EXPECT_FLOAT_EQ(a.GetFloat("Height"), 1.5f);
    EXPECT_EQ(a.GetInteger("Lap"), 2);
    a.SetInteger("Lap", 3);
    EXPECT_EQ(a.GetInteger("Lap"), 3);
    EXPECT_TRUE(a.HasParameter("Jump"));

    a.SetBool("Missing", true);
    a.SetBool("Missing", true);
    EXPECT_FALSE(a.GetBool("Missing"));
    a.SetFloat("Lap", 1);
    EXPECT_EQ(a.GetInteger("Lap"), 3);
    EXPECT_EQ(host.log().Count("parameter \"Missing\" does not exist"), 1);
    EXPECT_EQ(host.log().Count("parameter \"Lap\" is an int, not a float"), 1);
}

// An event fires in the frame in which the clip reaches or passes its time. Walk is at 0.2 after
// two frames and at 0.3 after the third, so the event at 0.25 fires in the third.
TEST_F(AnimatorTest, ClipEventCallsItsOperationAtItsTimeOncePerLoop) {
    ComponentTypes::Shared().Register<StepCounter>("AnimatorTestStepCounter");
    Animator& a = Make(R"({"states": [
        {"name": "Walk", "length": 1, "events": [{"time": 0.25, "call": "Step"}]},
        {"name": "Hop", "length": 0.5, "loop": false,
         "events": [{"time": 0, "call": "Step"}, {"time": 0.5, "call": "Step"}, {"time": 0.3, "call": "Wave"}]}
      ]})");
    auto& left = a.gameObject().AddComponent<StepCounter>();
    auto& right = a.gameObject().AddComponent<StepCounter>();
    Step(2);
    EXPECT_EQ(left.steps, 0);
    Step();
    EXPECT_EQ(left.steps, 1);
    Step(20);  // to 2.3 s: the passes at 1.25 and 2.25
    EXPECT_EQ(left.steps, 3);
    EXPECT_EQ(right.steps, 3) << "every component with the operation gets the call";

    // Hop brings two more calls: the event at 0 in its first frame and the one at 0.5, its very
    // end. The ten frames run well beyond that end, so a repeated end event would show as a count
    // above 5.
    a.Play("Hop");
    Step();
    EXPECT_EQ(left.steps, 4) << "an event at the start fires on entering";
    Step(10);
    EXPECT_EQ(left.steps, 5) << "a clip that does not loop passes its end once";
    EXPECT_EQ(host.log().Count("animation event \"Wave\" of state \"Hop\" has no receiver"), 1);

    a.Play("Walk", 0.25f);  // starting on an event's time plays it, and a held pose does not repeat it
    a.speed = 0;
    Step(3);
    EXPECT_EQ(left.steps, 6);
}

TEST_F(AnimatorTest, ControllerFileErrorsNameTheFileAndTheFault) {
    struct Case {
        const char* text;
        const char* fault;
    };
    // Each fault is a fragment of the message its text must produce. Positions count from 1, so
    // "transition 1" is the first in its list. The misspelt "lenght" also leaves "length" missing,
    // and the message has to name the unknown key.
    const Case cases[] = {
        {R"({"states": [)", "not valid JSON: parse error at line 1"},
        {R"([])", "the file must be an object"},
        {R"({"parameters": []})", "\"states\" is missing"},
        {R"({"states": []})", "\"states\" is empty"},
        {R"({"states": [{"name": "A"}]})", "state \"A\": \"length\" is missing"},
        {R"({"states": [{"name": "A", "lenght": 1}]})", "state 1: unknown key \"lenght\""},
        {R"({"states": [{"name": "A", "length": 0}]})", "\"length\" must be above 0"},
        {R"({"states": [{"name": "A", "length": 1}, {"name": "A", "length": 2}]})",
         "state \"A\": the name is used twice"},
        {R"({"states": [{"name": "A", "length": 1, "transitions": [{"to": "B", "exitTime": 1}]}]})",
         "state \"A\", transition 1: \"to\" names no state: \"B\""},
        {R"({"states": [{"name": "A", "length": 1, "transitions": [{"to": "A"}]}]})",
         "needs conditions or an \"exitTime\""},
        {R"({"parameters": [{"name": "P", "type": "string"}], "states": [{"name": "A", "length": 1}]})",
         "parameter \"P\": unknown type \"string\""},
        {R"({"parameters": [{"name": "P", "type": "bool", "default": 1}], "states": [{"name": "A", "length": 1}]})",
         "\"default\" must be true or false"},
        {R"({"states": [{"name": "A", "length": 1, "transitions": [{"to": "A", "conditions": [{"parameter": "Run", "is": true}]}]}]})",
         "condition 1: no parameter named \"Run\""},
        {R"({"parameters": [{"name": "P", "type": "bool"}],
             "states": [{"name": "A", "length": 1, "transitions": [{"to": "A", "conditions": [{"parameter": "P", "greater": 1}]}]}]})",
         "\"greater\" does not apply to bool parameter \"P\""},
        {R"({"parameters": [{"name": "T", "type": "trigger"}],
             "states": [{"name": "A", "length": 1, "transitions": [{"to": "A", "conditions": [{"parameter": "T", "is": true}]}]}]})",
         "trigger \"T\" takes no test"},
        {R"({"states": [{"name": "A", "length": 1, "events": [{"time": 2, "call": "Step"}]}]})",
         "event 1: \"time\" 2 is past the clip's length 1"},
        {R"({"states": [{"name": "A", "length": 1, "transitions": [{"to": "A", "exitTime": 1, "canTransitionToSelf": true}]}]})",
         "unknown key \"canTransitionToSelf\""},
        {R"({"defaultState": "Run", "states": [{"name": "A", "length": 1}]})",
         "\"defaultState\" names no state: \"Run\""},
    };
    const fs::path file = root / "controllers" / "Broken.json";
    for (const Case& c : cases) {
        WriteFile(file, c.text);
        auto loaded = AnimatorController::Load(file);
        ASSERT_FALSE(loaded.Ok()) << c.text;
        // rfind with position 0 matches only at the start, so the message has to begin with the
        // path, written with forward slashes.
        EXPECT_EQ(loaded.ErrorMessage().rfind(file.generic_string() + ": ", 0), 0u) << loaded.ErrorMessage();
        EXPECT_NE(loaded.ErrorMessage().find(c.fault), std::string::npos) << loaded.ErrorMessage();
    }
    auto missing = AnimatorController::Load(root / "controllers" / "Nowhere.json");
    ASSERT_FALSE(missing.Ok());
    EXPECT_NE(missing.ErrorMessage().find("Nowhere.json: cannot open"), std::string::npos);
}

// A name that is not found leaves the animator without a controller: no state matches, the state
// name is empty and the pointer is null. Three frames give it three chances to log, and one line
// is allowed.
TEST_F(AnimatorTest, AnimatorWithAControllerTheContentLacksLogsWhyOnceAndStaysIdle) {
    auto& unknown = host.CreateGameObject("Other").AddComponent<Animator>();
    unknown.controller = "Nobody";
    Step(3);
    EXPECT_FALSE(unknown.IsInState("Idle"));
    EXPECT_EQ(unknown.runtimeController(), nullptr);
    EXPECT_EQ(unknown.GetCurrentStateName(), "");
    EXPECT_EQ(host.log().Count("animator controller \"Nobody\" not found: the content has no controllers/Nobody.json"),
              1)
        << "reported once, not every frame";
}

TEST_F(AnimatorTest, ContentRefusesABrokenControllerAtLoadWithItsFile) {
    WriteFile(root / "controllers" / "Fine.json", R"({"states": [{"name": "A", "length": 1}]})");
    WriteFile(root / "controllers" / "Broken.json", R"({"states": [{"name": "A"}]})");
    ComponentTypes none;
    auto loaded = ContentLoader::Load({root}, none);
    ASSERT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.ErrorMessage(),
              (root / "controllers" / "Broken.json").generic_string() + ": state \"A\": \"length\" is missing");
}

// Folders are layered in the order given, and a later file replaces an earlier one of the same
// name as a whole. Hero is in both folders, so it comes from overlay; Crowd is only in base and
// stays.
TEST_F(AnimatorTest, LaterContentFoldersReplaceControllersFileByFile) {
    const fs::path base = root / "base", overlay = root / "overlay";
    WriteFile(base / "controllers" / "Hero.json", R"({"states": [{"name": "BaseIdle", "length": 1}]})");
    WriteFile(base / "controllers" / "Crowd.json", R"({"states": [{"name": "Cheer", "length": 1}]})");
    WriteFile(overlay / "controllers" / "Hero.json", R"({"states": [{"name": "ModIdle", "length": 1}]})");
    ComponentTypes none;
    auto modded = ContentLoader::Load({base, overlay}, none);
    ASSERT_TRUE(modded.Ok()) << modded.ErrorMessage();
    modded.Value()->InstallInto(host);
    auto& library = host.System<AnimatorControllers>();
    EXPECT_EQ(library.Find("Hero").Value()->states()[0].name, "ModIdle");
    EXPECT_EQ(library.Find("Crowd").Value()->states()[0].name, "Cheer");

    Host other, third;
    auto plain = ContentLoader::Load({overlay, base}, none);
    ASSERT_TRUE(plain.Ok()) << plain.ErrorMessage();
    plain.Value()->InstallInto(other);
    // Installing the same content a second time hands the already parsed controllers to another
    // host, which is why the pointers compared below are equal.
    modded.Value()->InstallInto(third);
    EXPECT_EQ(other.System<AnimatorControllers>().Find("Hero").Value()->states()[0].name, "BaseIdle");
    EXPECT_EQ(third.System<AnimatorControllers>().Find("Crowd").Value(), library.Find("Crowd").Value())
        << "one loaded copy per content, shared by its hosts";
}

// The character controller the skins use, from the built-in content.
class AnimatorCharacter : public ::testing::Test {
protected:
    AnimatorCharacter() {
        auto loaded = AnimatorController::Load(ContentCatalogue::BuiltInFolder() / "controllers" / "Character.json");
        EXPECT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
        if (loaded)
            host.System<AnimatorControllers>().Add("Character",
                                                   std::make_shared<const AnimatorController>(loaded.Value()));
    }
    // Each call makes a new figure that starts in the controller's default state, so loops can
    // test one case after another in one host.
    Animator& Make() {
        auto& a = host.CreateGameObject("Skin").AddComponent<Animator>();
        a.controller = "Character";
        return a;
    }
    Host host;
    Host::Scope scope{host};
};

// The list holds 11 names plus anim_ver1 to anim_ver6, 17 in all. Comparing the sizes first makes
// a parameter added to the file fail here too, not only a missing one.
TEST_F(AnimatorCharacter, HasEveryParameterTheGameWrites) {
    auto loaded = AnimatorController::Load(ContentCatalogue::BuiltInFolder() / "controllers" / "Character.json");
    ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
    using Type = AnimatorController::ParameterType;
    std::vector<std::pair<std::string, Type>> expected = {
        {"IsOnGround", Type::Bool},        {"IsRunning", Type::Bool},
        {"IsFlying", Type::Bool},          {"IsBoostActive", Type::Bool},
        {"Yvelocity", Type::Float},        {"Jump", Type::Trigger},
        {"Glider", Type::Trigger},         {"BoosterOne_Wheel_Bike", Type::Trigger},
        {"BoosterRollers", Type::Trigger}, {"BoosterScooter", Type::Trigger},
        {"BoosterSkate", Type::Trigger},
    };
    for (int i = 1; i <= 6; ++i) expected.emplace_back("anim_ver" + std::to_string(i), Type::Trigger);
    ASSERT_EQ(loaded->parameters().size(), expected.size());
    for (const auto& [name, type] : expected) {
        const int index = loaded->FindParameter(name);
        ASSERT_GE(index, 0) << name;
        EXPECT_EQ(loaded->parameters()[index].type, type) << name;
    }
    EXPECT_EQ(loaded->states()[loaded->defaultState()].name, "Idle");
    EXPECT_GE(loaded->FindState("Running"), 0);
}

// Each Run is long enough for the blend into the new state to finish, since the old state stays
// current until then. Glider works as a toggle: from Jump it leads to Glide, and set again in
// Glide it leads to Fall. With IsOnGround set and IsRunning cleared, Fall ends in Idle.
TEST_F(AnimatorCharacter, RunsJumpsAndLands) {
    Animator& a = Make();
    a.SetBool("IsRunning", true);
    host.Run(0.3f);
    EXPECT_TRUE(a.IsInState("Running"));
    a.SetTrigger("Jump");
    a.SetBool("IsOnGround", false);
    a.SetFloat("Yvelocity", 5);
    host.Run(0.2f);
    EXPECT_TRUE(a.IsInState("Jump"));
    a.SetTrigger("Glider");
    host.Run(0.3f);
    EXPECT_TRUE(a.IsInState("Glide"));
    a.SetTrigger("Glider");
    host.Run(0.3f);
    EXPECT_TRUE(a.IsInState("Fall"));
    a.SetBool("IsOnGround", true);
    a.SetBool("IsRunning", false);
    host.Run(0.3f);
    EXPECT_TRUE(a.IsInState("Idle"));
}

// Fly is held by a bool and not a trigger, so two more seconds with IsFlying set must not end it;
// clearing the bool does.
TEST_F(AnimatorCharacter, FlungCharacterFliesUntilItLands) {
    Animator& a = Make();
    a.SetBool("IsFlying", true);
    host.Run(0.3f);
    EXPECT_TRUE(a.IsInState("Fly"));
    host.Run(2.0f);
    EXPECT_TRUE(a.IsInState("Fly"));
    a.SetBool("IsFlying", false);
    host.Run(0.4f);
    EXPECT_TRUE(a.IsInState("Idle"));
}

// IsBoostActive stays set through the trick, so the figure returns to its ride afterwards;
// clearing it leads back to Idle. The trick is checked 0.2 s after its trigger, while it plays,
// and the ride again 1.2 s later, when the trick has run out.
TEST_F(AnimatorCharacter, EachVehicleTriggerLeadsToItsRideUntilTheBoostEnds) {
    const std::pair<const char*, const char*> rides[] = {
        {"BoosterOne_Wheel_Bike", "RideOneWheelBike"},
        {"BoosterRollers", "RideRollers"},
        {"BoosterScooter", "RideScooter"},
        {"BoosterSkate", "RideSkate"},
    };
    for (const auto& [trigger, ride] : rides) {
        Animator& a = Make();
        a.SetBool("IsBoostActive", true);
        a.SetTrigger(trigger);
        host.Run(0.3f);
        EXPECT_TRUE(a.IsInState(ride)) << trigger << " leads to " << a.GetCurrentStateName();
        a.SetTrigger("anim_ver2");  // a jump on the vehicle: a trick, then riding on
        host.Run(0.2f);
        EXPECT_EQ(a.GetCurrentStateName(), std::string(ride) + "Trick");
        host.Run(1.2f);
        EXPECT_TRUE(a.IsInState(ride));
        a.SetBool("IsBoostActive", false);
        host.Run(0.3f);
        EXPECT_TRUE(a.IsInState("Idle")) << "after " << trigger;
    }
}

// The trigger only starts a variation; within 3 s more it has led back to Idle with nothing else
// set. The numbers go together, anim_ver3 with IdleVariation3.
TEST_F(AnimatorCharacter, IdleVariationsPlayOnceAndReturnToIdle) {
    for (int i = 1; i <= 6; ++i) {
        Animator& a = Make();
        a.SetTrigger("anim_ver" + std::to_string(i));
        host.Run(0.3f);
        EXPECT_EQ(a.GetCurrentStateName(), "IdleVariation" + std::to_string(i));
        host.Run(3.0f);
        EXPECT_TRUE(a.IsInState("Idle")) << "variation " << i;
    }
}

}  // namespace
