#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/ui/InputField.h"
#include "tests/window/WindowFixture.h"

class WindowInput : public WindowFixture {
protected:
    // A click on a play button ends in one of the race courses.
    void ExpectARaceCourseWithin(float seconds) {
        const bool racing = RunUntil(
            [&] {
                const std::string& scene = host->scenes().activeSceneName();
                return scene == "zarnu_MAP" || scene == "Level_5_hex" || scene == "Level_4_candy_new";
            },
            seconds);
        EXPECT_TRUE(racing) << "still in " << host->scenes().activeSceneName();
    }
};

TEST_F(WindowInput, SpaceFromTheKeyboardMakesThePlayerJump) {
    EnterCourse("zarnu_MAP");
    Player* me = RaceStarted();
    ASSERT_TRUE(me);
    const float groundY = me->transform().position().y;
    PushKey(SDL_SCANCODE_SPACE, true);
    Frame();
    PushKey(SDL_SCANCODE_SPACE, false);
    const bool leftTheGround =
        RunUntil([&] { return me && !me->grounded() && me->transform().position().y > groundY + 0.3f; }, 2);
    EXPECT_TRUE(leftTheGround);
}

TEST_F(WindowInput, ArrowsAndWasdHoldTheStickUntilTheMouseTakesIt) {
    EnterCourse("zarnu_MAP");
    Player* me = RaceStarted();
    ASSERT_TRUE(me && me->playerJoystick);
    Joystick& stick = *me->playerJoystick;
    PushKey(SDL_SCANCODE_D, true);
    PushKey(SDL_SCANCODE_UP, true);
    Frame();
    EXPECT_NEAR(stick.Horizontal(), 0.7071f, 1e-3f);
    EXPECT_NEAR(stick.Vertical(), 0.7071f, 1e-3f);
    EXPECT_EQ(host->System<InputSystem>().GetAxisRaw("Horizontal"), 1);
    // The knob shows what the keys hold: up and to the right of the pad's centre.
    ASSERT_TRUE(stick.handle);
    EXPECT_GT(stick.handle->anchoredPosition.x, 20);
    EXPECT_GT(stick.handle->anchoredPosition.y, 20);
    PushKey(SDL_SCANCODE_D, false);
    PushKey(SDL_SCANCODE_UP, false);
    Frame();
    EXPECT_EQ(stick.Direction(), Vec2::Zero());
    EXPECT_EQ(stick.handle->anchoredPosition, Vec2::Zero()) << "the knob goes back to the centre with the keys";

    // Pressed on the stick's pad and dragged right by most of its radius.
    const Rect pad = PixelRect(stick.background->gameObject());
    const Vec2 centre = Centre(pad);
    PushMouseButton(centre, true);
    PushMouseMove(centre + Vec2{pad.width * 0.4f, 0}, {pad.width * 0.4f, 0});
    Frame();
    EXPECT_GT(stick.Horizontal(), 0.7f);
    EXPECT_NEAR(stick.Vertical(), 0, 0.05f);
    PushMouseButton(centre + Vec2{pad.width * 0.4f, 0}, false);
    Frame();
    EXPECT_EQ(stick.Direction(), Vec2::Zero());
}

TEST_F(WindowInput, AClickOnPlayOfflineStartsACourseAndThePressTintsTheButton) {
    ASSERT_TRUE(RunUntilScene("Lobby"));
    for (int i = 0; i < 10; ++i) Frame();
    GameObject* play = GameObject::Find("PlayOfflineButton");
    ASSERT_TRUE(play);
    const Rect button = PixelRect(*play);
    // A point on the button's face, clear of its label.
    const Vec2 face{button.x + 6, button.y + button.height / 2};
    const auto before = Pixel(Picture(), static_cast<int>(face.x), static_cast<int>(face.y));
    PushMouseButton(Centre(button), true);
    for (int i = 0; i < 12; ++i) Frame();
    const auto pressed = Pixel(Picture(), static_cast<int>(face.x), static_cast<int>(face.y));
    // Index 1 is green, compared at the same pixel while the button is still held.
    EXPECT_LT(pressed[1], before[1] - 20) << "the pressed colour of the colour block darkens the button";
    PushMouseButton(Centre(button), false);
    ExpectARaceCourseWithin(30);
}

TEST_F(WindowInput, TypedTextGoesIntoTheFocusedNameField) {
    ASSERT_TRUE(RunUntilScene("Lobby"));
    Frame();
    GameObject* field = GameObject::Find("NameField");
    ASSERT_TRUE(field);
    const Vec2 at = Centre(PixelRect(*field));
    PushMouseButton(at, true);
    PushMouseButton(at, false);
    Frame();
    PushText("Ad");
    PushText("aa");
    // The texts join to "Adaa" and the backspace removes the last letter. All three events share
    // one frame, so their order must be kept.
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    Frame();
    EXPECT_EQ(field->GetComponent<InputField>()->text(), "Ada");
    // Letters typed into the field do not reach the game as keys.
    EXPECT_FALSE(host->System<InputSystem>().GetKey(KeyCode::A));
    PushKey(SDL_SCANCODE_RETURN, true);
    Frame();
    EXPECT_EQ(PlayerPrefs::GetString("PlayerName", ""), "Ada");
}

TEST_F(WindowInput, EscapeIsTheBackKeyAndTheCloseButtonQuits) {
    ASSERT_TRUE(RunUntilScene("Lobby"));
    // Back twice in the lobby quits, as the back key does on the phone.
    for (int press = 0; press < 2; ++press) {
        // Press and release get a frame each, so the two rounds count as separate presses.
        PushKey(SDL_SCANCODE_ESCAPE, true);
        Frame();
        PushKey(SDL_SCANCODE_ESCAPE, false);
        Frame();
    }
    EXPECT_TRUE(host->quitRequested());

    // The window's close button asks the host to quit too.
    Host other;
    WindowView::Settings settings;
    // The fixture's view goes first, since SDL has one event queue and the close event is meant
    // for the new view.
    view.reset();
    auto opened = WindowView::Open(other, settings);
    ASSERT_TRUE(opened) << opened.ErrorMessage();
    SDL_Event close{};
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
    opened.Value()->PumpEvents();
    EXPECT_TRUE(other.quitRequested());
}

TEST_F(WindowInput, AfterAResizeTheInterfaceFillsTheNewWindowAndTakesClicksThere) {
    ASSERT_TRUE(RunUntilScene("Lobby"));
    SDL_SetWindowSize(view->window().sdl(), 800, 450);
    ASSERT_TRUE(RunUntil([&] { return view->window().width() == 800 && view->window().height() == 450; }, 2));
    GameObject* play = GameObject::Find("PlayOfflineButton");
    ASSERT_TRUE(play);
    Canvas* canvas = play->GetComponentInParent<Canvas>();
    const Rect button =
        UiRenderer::ScreenMap(*canvas, 800, 450).ToPixels(play->GetComponent<RectTransform>()->CanvasRect());
    // The button keeps its corner: bottom right, its margin in from the edge, scaled to the window.
    const float margin = -play->GetComponent<RectTransform>()->anchoredPosition.x;
    EXPECT_NEAR(button.x + button.width, 800 - margin * 800.0f / 1920, 1);
    PushMouseButton(Centre(button), true);
    PushMouseButton(Centre(button), false);
    ExpectARaceCourseWithin(30);
}
