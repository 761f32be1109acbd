#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "tests/window/WindowFixture.h"

// Fingers on the window's touch screen, as SDL delivers them: finger events in fractions of the
// window, and for the first finger the mouse events SDL makes up from it (which = SDL_TOUCH_MOUSEID).
class TouchInput : public WindowFixture {
protected:
    static void PushFinger(Uint32 type, SDL_FingerID finger, Vec2 pixel) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = pixel.x / kWidth;
        e.tfinger.y = pixel.y / kHeight;
        e.tfinger.pressure = type == SDL_FINGERUP ? 0 : 1;
        SDL_PushEvent(&e);
    }
    // What SDL adds for the first finger down (its touch-made mouse).
    static void PushTouchMouse(Uint32 type, Vec2 pixel, Vec2 delta = {}) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = SDL_TOUCH_MOUSEID;
            e.motion.x = static_cast<int>(pixel.x);
            e.motion.y = static_cast<int>(pixel.y);
            e.motion.xrel = static_cast<int>(delta.x);
            e.motion.yrel = static_cast<int>(delta.y);
        } else {
            e.button.which = SDL_TOUCH_MOUSEID;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = static_cast<int>(pixel.x);
            e.button.y = static_cast<int>(pixel.y);
        }
        SDL_PushEvent(&e);
    }
    // A first finger as SDL delivers it: its finger event and the mouse event made from it.
    static void FirstFinger(Uint32 type, Vec2 pixel) {
        PushFinger(type, 10, pixel);
        PushTouchMouse(type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN
                       : type == SDL_FINGERUP ? SDL_MOUSEBUTTONUP
                                              : SDL_MOUSEMOTION,
                       pixel);
    }
    Vec2 CentreOf(const char* name) {
        GameObject* o = GameObject::Find(name);
        EXPECT_TRUE(o) << name;
        return o ? Centre(PixelRect(*o)) : Vec2{};
    }
};

TEST_F(TouchInput, OneThumbRunsFromWhereItCameDownWhileTheOtherTapsJump) {
    EnterCourse("zarnu_MAP");
    Player* me = RaceStarted();
    ASSERT_TRUE(me && me->playerJoystick && me->playerJoystick->area);
    Joystick& stick = *me->playerJoystick;
    RectTransform& pad = *stick.background;
    const Vec2 rest = pad.anchoredPosition;
    const Rect area = PixelRect(stick.area->gameObject());
    const Rect padAtRest = PixelRect(pad.gameObject());

    // Down in the stick's area, clear of the pad: the pad comes under the thumb, the stick centred.
    const Vec2 down{area.x + area.width * 0.7f, area.y + area.height * 0.45f};
    ASSERT_FALSE(padAtRest.Contains(down)) << "the touch should land off the pad's resting place";
    FirstFinger(SDL_FINGERDOWN, down);
    Frame();
    EXPECT_NEAR(Centre(PixelRect(pad.gameObject())).x, down.x, 2);
    EXPECT_NEAR(Centre(PixelRect(pad.gameObject())).y, down.y, 2);
    EXPECT_EQ(stick.Direction(), Vec2::Zero());

    // Dragged up by most of the pad's radius: forward, measured from where it came down.
    const float startZ = me->transform().position().z;
    const Vec2 held = down - Vec2{0, padAtRest.height * 0.4f};
    FirstFinger(SDL_FINGERMOTION, held);
    Frame();
    EXPECT_NEAR(stick.Vertical(), 0.8f, 0.03f);
    EXPECT_NEAR(stick.Horizontal(), 0, 0.03f);

    // The other thumb taps jump while the first one holds: up it goes, still running.
    for (int i = 0; i < 30; ++i) Frame(false);
    EXPECT_LT(me->transform().position().z, startZ - 0.5f) << "the character did not run forward";
    const float groundY = me->transform().position().y;
    const Vec2 jump = CentreOf("JumpButton");
    PushFinger(SDL_FINGERDOWN, 11, jump);
    PushFinger(SDL_FINGERUP, 11, jump);
    const bool leftTheGround =
        RunUntil([&] { return me && !me->grounded() && me->transform().position().y > groundY + 0.3f; }, 2);
    EXPECT_TRUE(leftTheGround);
    EXPECT_NEAR(stick.Vertical(), 0.8f, 0.03f) << "the tap on jump let go of the stick";

    FirstFinger(SDL_FINGERUP, held);
    Frame();
    EXPECT_EQ(stick.Direction(), Vec2::Zero());
    EXPECT_EQ(pad.anchoredPosition, rest) << "the pad goes back to its place";
}

TEST_F(TouchInput, ATouchNearTheScreensEdgeKeepsThePadWhole) {
    EnterCourse("zarnu_MAP");
    Player* me = RaceStarted();
    ASSERT_TRUE(me && me->playerJoystick);
    Joystick& stick = *me->playerJoystick;
    const Rect area = PixelRect(stick.area->gameObject());
    const Vec2 corner{area.x + 4, area.y + area.height - 4};
    PushFinger(SDL_FINGERDOWN, 3, corner);
    Frame();
    const Rect pad = PixelRect(stick.background->gameObject());
    EXPECT_GE(pad.x, area.x - 1);
    EXPECT_LE(pad.y + pad.height, area.y + area.height + 1);
    EXPECT_EQ(stick.Direction(), Vec2::Zero()) << "a touch-down reads centred wherever the pad could go";
    PushFinger(SDL_FINGERMOTION, 3, corner + Vec2{pad.width * 0.3f, 0});
    Frame();
    EXPECT_NEAR(stick.Horizontal(), 0.6f, 0.03f);
    // Its release lost (the system took the touch back), the same finger lands again elsewhere:
    // the stick lets go rather than run on by itself.
    const Vec2 sky{kWidth * 0.5f, kHeight * 0.3f};
    PushFinger(SDL_FINGERDOWN, 3, sky);
    Frame();
    EXPECT_EQ(stick.Direction(), Vec2::Zero());
    PushFinger(SDL_FINGERUP, 3, sky);
    Frame();
}

TEST_F(TouchInput, ATapClicksOnceWhateverSdlMakesUpFromIt) {
    ASSERT_TRUE(RunUntilScene("Lobby"));
    Frame();
    GameObject* settings = GameObject::Find("SettingsButton");
    ASSERT_TRUE(settings);
    int clicks = 0;
    settings->GetComponent<Button>()->onClick.Add([&] { ++clicks; });
    const Vec2 at = Centre(PixelRect(*settings));

    // A finger, with the mouse SDL makes up from it.
    FirstFinger(SDL_FINGERDOWN, at);
    FirstFinger(SDL_FINGERUP, at);
    Frame();
    EXPECT_EQ(clicks, 1);
    GameObject::Find("CloseSettingsButton")->GetComponent<Button>()->Click();
    Frame();

    // The mouse, with the finger SDL makes up from it (touchId = SDL_MOUSE_TOUCHID).
    for (Uint32 type : {Uint32{SDL_FINGERDOWN}, Uint32{SDL_FINGERUP}}) {
        PushMouseButton(at, type == SDL_FINGERDOWN);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = SDL_MOUSE_TOUCHID;
        e.tfinger.x = at.x / kWidth;
        e.tfinger.y = at.y / kHeight;
        SDL_PushEvent(&e);
    }
    Frame();
    EXPECT_EQ(clicks, 2);
}

TEST_F(TouchInput, ATouchOnTheWorldIsOneClickAndNoMouseMovement) {
    ASSERT_TRUE(RunUntilScene("Lobby"));
    Frame();
    InputSystem& input = host->System<InputSystem>();
    const Vec2 sky{kWidth * 0.5f, kHeight * 0.3f};
    const auto* hit = view->layout().Hit(sky);
    ASSERT_EQ(hit, nullptr) << "the sky should hold no control: " << hit->object->name;
    FirstFinger(SDL_FINGERDOWN, sky);
    PushTouchMouse(SDL_MOUSEMOTION, sky + Vec2{60, 0}, {60, 0});
    Frame();
    // A touch continues what a click continues (the tutorial's pause), once.
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Mouse0));
    EXPECT_EQ(input.GetAxisRaw("Mouse X"), 0) << "the made-up mouse moved the camera's axis";
    Frame();
    EXPECT_FALSE(input.GetKeyDown(KeyCode::Mouse0));
    FirstFinger(SDL_FINGERUP, sky);
    Frame();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::Mouse0));
}

TEST_F(TouchInput, ATapOnTheNameFieldTakesWhatIsTyped) {
    ASSERT_TRUE(RunUntilScene("Lobby"));
    Frame();
    GameObject* field = GameObject::Find("NameField");
    ASSERT_TRUE(field);
    const Vec2 at = Centre(PixelRect(*field));
    FirstFinger(SDL_FINGERDOWN, at);
    FirstFinger(SDL_FINGERUP, at);
    Frame();
    PushText("Bo");
    PushKey(SDL_SCANCODE_RETURN, true);
    Frame();
    EXPECT_EQ(field->GetComponent<InputField>()->text(), "Bo");
    EXPECT_EQ(PlayerPrefs::GetString("PlayerName", ""), "Bo");
}
