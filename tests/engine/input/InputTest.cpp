/*
 * Feeds a scripted input source and checks what game code would read from keys, axes, pointer,
 * joystick and buttons. A test queues actions on the source, runs a frame so that the input system
 * takes them in, and then reads the result; an action queued between frames, or during one, shows
 * up in the next frame. The joystick's pointer handlers are the exception, since the tests call
 * them directly and read the outcome without a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Joystick.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace {

// Reads the keys through the facade in Update, as game code does.
class KeyWatcher : public Component {
public:
    KeyCode key = KeyCode::Space;
    std::string frames;  // per frame: D (down), H (held), U (up), '.' (none); held and down together read "D"

    // '?' marks a contradiction, such as a key that goes down without being held or goes up while
    // still held. No expected string contains it, so either case fails the test.
    void Update() override {
        if (Input::GetKeyDown(key)) frames += Input::GetKey(key) ? 'D' : '?';
        else if (Input::GetKeyUp(key)) frames += Input::GetKey(key) ? '?' : 'U';
        else frames += Input::GetKey(key) ? 'H' : '.';
    }
};

class InputTest : public ::testing::Test {
protected:
    Host host;
    // The order of the members matters: input is looked up in host, and keys is obtained from
    // input.
    InputSystem& input = host.System<InputSystem>();
    ScriptedInputSource& keys = input.UseScriptedSource();
};

TEST_F(InputTest, KeyGoesDownInOneFrameIsHeldThenGoesUpInOneFrame) {
    auto& watcher = host.CreateGameObject("watcher").AddComponent<KeyWatcher>();
    keys.Press(KeyCode::Space);
    host.Frames(3);
    keys.Release(KeyCode::Space);
    host.Frames(2);
    EXPECT_EQ(watcher.frames, "DHHU.");
}

TEST_F(InputTest, TappedKeyIsDownForOneFrameAndUpTheNext) {
    auto& watcher = host.CreateGameObject("watcher").AddComponent<KeyWatcher>();
    watcher.key = KeyCode::Escape;
    host.Frame(1 / 60.0f);
    // Press and release both fall between two frames, yet neither edge may be lost: the next frame
    // reads down and the one after reads up.
    keys.Tap(KeyCode::Escape);
    host.Frames(3);
    EXPECT_EQ(watcher.frames, ".DU.");
}

TEST_F(InputTest, KeyPressedDuringAFrameGoesDownInTheNextOne) {
    auto& watcher = host.CreateGameObject("watcher").AddComponent<KeyWatcher>();
    watcher.key = KeyCode::F;
    struct Presser : Component {
        ScriptedInputSource* keys = nullptr;
        void Update() override {
            // The first frame counts as 1, so the press happens in it and the watcher sees the key
            // go down in the second.
            if (Time::frameCount() == 1) keys->Press(KeyCode::F);
        }
    };
    host.CreateGameObject("presser").AddComponent<Presser>().keys = &keys;
    host.Frames(3);
    EXPECT_EQ(watcher.frames, ".DH");
}

TEST_F(InputTest, RawKeyAxesFromArrowsAndLetters) {
    struct Case {
        std::vector<KeyCode> held;
        float horizontal, vertical;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{KeyCode::D}, 1, 0},
        {{KeyCode::RightArrow}, 1, 0},
        {{KeyCode::A}, -1, 0},
        {{KeyCode::LeftArrow, KeyCode::D}, 0, 0},
        {{KeyCode::W}, 0, 1},
        {{KeyCode::DownArrow, KeyCode::S}, 0, -1},
        {{KeyCode::UpArrow, KeyCode::A}, -1, 1},
        {{KeyCode::Space, KeyCode::Return}, 0, 0},
    };
    for (const Case& c : cases) {
        // Clears the keys of the previous case, which would otherwise still be held.
        keys.ReleaseAll();
        for (KeyCode k : c.held) keys.Press(k);
        host.Frame(1 / 60.0f);
        SCOPED_TRACE(testing::Message() << "case with " << c.held.size() << " keys held, first "
                                        << (c.held.empty() ? "none" : KeyCodeName(c.held[0])));
        // Raw axes have no easing, so one frame is enough. Opposite keys cancel to 0, and two keys
        // for the same direction still give 1 or -1, not a sum.
        EXPECT_EQ(input.GetAxisRaw("Horizontal"), c.horizontal);
        EXPECT_EQ(input.GetAxisRaw("Vertical"), c.vertical);
    }
}

TEST_F(InputTest, SmoothedAxisEasesInFallsBackAndSnapsOnReversal) {
    keys.Press(KeyCode::D);
    // Ten frames would add up to 1.5, so the value is capped at 1.
    host.Frames(10, 0.05f);  // 3 units/s: 0.15 a frame
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);
    keys.Release(KeyCode::D);
    host.Frames(2, 0.05f);
    // After release the value falls at the same rate: 1 - 2 * 0.15 = 0.7.
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.7f, 1e-5f);

    keys.Press(KeyCode::A);  // reversing drops to 0 first, then eases towards -1
    host.Frame(0.05f);
    // Without the drop to 0, the value would be 0.7 - 0.15 = 0.55.
    EXPECT_NEAR(input.GetAxis("Horizontal"), -0.15f, 1e-5f);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1);
}

TEST_F(InputTest, PointerAxesReadOneFrameOfMovement) {
    // Moves made before the same frame add up to (14, -5). The axes report a tenth of that, 1.4
    // and -0.5, while the position takes the full amount.
    keys.MovePointer({10, -5});
    keys.MovePointer({4, 0});
    host.Frame(1 / 60.0f);
    // The static Input calls need to know which host they read from.
    Host::Scope scope(host);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.4f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), -0.5f);
    EXPECT_EQ(Input::mousePosition(), Vec2(14, -5));
    host.Frame(1 / 60.0f);
    // Movement lasts for one frame and drops to 0, but the position stays where it was.
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
    EXPECT_EQ(Input::mousePosition(), Vec2(14, -5));
}

TEST_F(InputTest, HeldAxisOverridesKeysUntilClearedAndUnknownAxisIsReportedOnce) {
    keys.Press(KeyCode::D);
    keys.SetAxis("Horizontal", -0.25f);
    host.Frame(1 / 60.0f);
    // The set value also bypasses easing, so the smoothed and raw reads agree at once, where D
    // alone would give a raw 1.
    EXPECT_EQ(input.GetAxis("Horizontal"), -0.25f);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), -0.25f);
    keys.ClearAxis("Horizontal");
    host.Frame(1 / 60.0f);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1);

    // An unknown axis reads as 0 through either call, and the two reads leave a single log line.
    EXPECT_EQ(input.GetAxis("Jump"), 0);
    EXPECT_EQ(input.GetAxisRaw("Jump"), 0);
    EXPECT_EQ(host.log().Count("Input axis \"Jump\" is not set up"), 1);
}

// A joystick whose background is 200 × 200 at the centre of a 1000 × 1000 canvas.
class InputJoystick : public InputTest {
protected:
    // This layout puts the stick's centre at (500, 500) with a half size of 100, which are the
    // numbers behind the drag cases below.
    void SetUp() override {
        GameObject& canvas = host.CreateGameObject("Canvas");
        canvas.AddComponent<Canvas>().referenceResolution = {1000, 1000};
        canvas.AddComponent<RectTransform>();
        GameObject& stick = host.CreateGameObject("Joystick");
        stick.transform().SetParent(&canvas.transform());
        RectTransform::Of(stick).sizeDelta = {200, 200};
        joystick = &stick.AddComponent<Joystick>();
        GameObject& knob = host.CreateGameObject("Handle");
        knob.transform().SetParent(&stick.transform());
        joystick->handle = &RectTransform::Of(knob);
    }
    Joystick* joystick = nullptr;
};

TEST_F(InputJoystick, ScriptedHoldIsReadFromTheNextFrameUntilReleased) {
    keys.HoldJoystick({0.4f, 0.9f});
    EXPECT_EQ(joystick->Horizontal(), 0);
    host.Frame(1 / 60.0f);
    EXPECT_FLOAT_EQ(joystick->Horizontal(), 0.4f);
    EXPECT_FLOAT_EQ(joystick->Vertical(), 0.9f);

    keys.HoldJoystick({2, -3});
    host.Frame(1 / 60.0f);
    // A scripted hold is limited per component, so (2, -3) becomes the corner (1, -1), which lies
    // outside the unit circle that a pointer drag keeps to.
    EXPECT_EQ(joystick->Direction(), Vec2(1, -1));

    keys.ReleaseJoystick();
    host.Frame(1 / 60.0f);
    EXPECT_EQ(joystick->Direction(), Vec2::Zero());
}

TEST_F(InputJoystick, PointerDragGivesOffsetOverHalfSizeWithinTheUnitCircle) {
    struct Case {
        Vec2 point;
        float deadZone;
        Joystick::AxisOptions axes;
        Vec2 expected;
    };
    // Expected values are (point - 500) / 100 per component. (600, 600) gives (1, 1), whose length
    // 1.414 is scaled back to 1, hence 0.7071 each. (510, 500) gives 0.1, which is below the dead
    // zone of 0.2. In the last case the vertical 0.6 is dropped by the axis option.
    const Case cases[] = {
        {{550, 500}, 0, Joystick::AxisOptions::Both, {0.5f, 0}},
        {{500, 420}, 0, Joystick::AxisOptions::Both, {0, -0.8f}},
        {{800, 500}, 0, Joystick::AxisOptions::Both, {1, 0}},  // past the rim: on the rim
        {{600, 600}, 0, Joystick::AxisOptions::Both, {0.70710677f, 0.70710677f}},
        {{510, 500}, 0.2f, Joystick::AxisOptions::Both, {0, 0}},  // inside the dead zone
        {{550, 560}, 0, Joystick::AxisOptions::Horizontal, {0.5f, 0}},
    };
    for (const Case& c : cases) {
        joystick->deadZone = c.deadZone;
        joystick->axisOptions = c.axes;
        // The dead zone and axis option are set first, because the direction is worked out within
        // this call.
        joystick->OnPointerDown(c.point);
        SCOPED_TRACE(testing::Message() << "pointer at " << c.point.x << ", " << c.point.y);
        EXPECT_NEAR(joystick->Horizontal(), c.expected.x, 1e-5f);
        EXPECT_NEAR(joystick->Vertical(), c.expected.y, 1e-5f);
    }
    joystick->handleRange = 0.5f;
    joystick->OnDrag({550, 500});
    // Half deflection * half size 100 * handleRange 0.5 = 25.
    EXPECT_EQ(joystick->handle->anchoredPosition, Vec2(25, 0));
    joystick->OnPointerUp();
    EXPECT_EQ(joystick->Direction(), Vec2::Zero());
    EXPECT_EQ(joystick->handle->anchoredPosition, Vec2::Zero());
}

TEST_F(InputTest, ScriptedClickPressesTheButtonAtAPathWhenInteractable) {
    GameObject& canvas = host.CreateGameObject("Canvas");
    GameObject& play = host.CreateGameObject("Play");
    // Parenting is what makes the path "Canvas/Play" resolve.
    play.transform().SetParent(&canvas.transform());
    auto& button = play.AddComponent<Button>();
    int clicks = 0;
    button.onClick.Add([&] { ++clicks; });

    keys.Click("Canvas/Play");
    EXPECT_EQ(clicks, 0);
    host.Frame(1 / 60.0f);
    EXPECT_EQ(clicks, 1);
    host.Frame(1 / 60.0f);
    EXPECT_EQ(clicks, 1);  // a click is delivered once

    button.interactable = false;
    // The click is used up by this frame without reaching onClick, so the count stays at 1.
    keys.Click("Canvas/Play");
    host.Frame(1 / 60.0f);
    EXPECT_EQ(clicks, 1);

    keys.Click("Canvas/Missing");
    host.Frame(1 / 60.0f);
    EXPECT_TRUE(host.log().Contains("no active button at \"Canvas/Missing\""));
}

// Both hosts run a frame after the press, so a key state shared between them would show up in the
// second one.
TEST_F(InputTest, EachHostReadsItsOwnSource) {
    Host other;
    other.System<InputSystem>().UseScriptedSource();
    keys.Press(KeyCode::Space);
    host.Frame(1 / 60.0f);
    other.Frame(1 / 60.0f);
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
    EXPECT_FALSE(other.System<InputSystem>().GetKey(KeyCode::Space));
}

}  // namespace
