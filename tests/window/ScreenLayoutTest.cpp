/*
 * Takes the running game through its lobby, settings, shop, race and training, and measures the
 * interface at each window size. Resize comes first for a shape, because the measuring and
 * screenshot helpers read the size and insets it leaves in _size. CheckLayout works by geometry
 * alone, comparing the pixel rectangles of what Collect gathers, while CheckClearOfTheFigure first
 * finds the figure by comparing two rendered pictures.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "engine/render/QualityLevels.h"
#include "engine/ui/Button.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "tests/window/WindowFixture.h"

// The game's screens at four window shapes (16:9, a phone held upright, 21:9, a phone held sideways
// with a notch at each side and a home bar): every control and every free-standing text lies
// inside the window's safe area and clear of its neighbours, none over the lobby's figure, and at
// 1280 × 720 no text is under 12 pixels high. With TUMBLERUN_SCREENSHOTS set to a folder, the
// pictures are written there (the README's are made this way).
class ScreenLayout : public WindowFixture {
protected:
    // The insets may be left out, so {1280, 720} means a window with nothing cut off at its edges.
    struct Size {
        int width, height;
        SafeInsets insets{};
    };

    // The new size is waited for over several frames. _size changes only once the window reports
    // it, so a failed wait leaves the old value in place.
    void Resize(Size size) {
        view->OverrideSafeInsets(size.insets);
        SDL_SetWindowSize(view->window().sdl(), size.width, size.height);
        ASSERT_TRUE(
            RunUntil([&] { return view->window().width() == size.width && view->window().height() == size.height; }, 2))
            << "the window did not take " << size.width << "x" << size.height;
        _size = size;
    }

    // What the check looks at: controls, and texts that are not part of a control.
    static bool PartOfAControl(GameObject& o) {
        // Starts at the parent, so a control does not count as part of itself. A button's label is
        // skipped because the button's own rectangle stands for it.
        for (Transform* t = o.transform().parent(); t; t = t->parent())
            if (t->gameObject().GetComponent<Selectable>()) return true;
        return false;
    }
    // The walk starts at inner itself, so an object is within itself.
    static bool Within(GameObject& inner, GameObject& outer) {
        for (Transform* t = &inner.transform(); t; t = t->parent())
            if (&t->gameObject() == &outer) return true;
        return false;
    }
    // An inactive object cuts off its whole subtree. The walk goes on below a control, so controls
    // nested in it are gathered as well.
    void Collect(Transform& node, std::vector<GameObject*>& out) {
        GameObject& o = node.gameObject();
        if (!o.activeInHierarchy()) return;
        const bool control = o.GetComponent<Selectable>() != nullptr;
        auto* text = o.GetComponent<Text>();
        if (control || (text && text->enabled() && !text->PlainText().empty() && !PartOfAControl(o))) out.push_back(&o);
        for (Transform* child : node.children()) Collect(*child, out);
    }
    // The result is in window pixels with y down. The scale comes from the root canvas, and the
    // object must have a Canvas at or above it and a RectTransform, since both are used unchecked.
    Rect Pixels(GameObject& o) {
        Canvas* canvas = o.GetComponentInParent<Canvas>();
        Canvas& root = const_cast<Canvas&>(canvas->RootCanvas());
        return UiRenderer::ScreenMap(root, _size.width, _size.height, _size.insets)
            .ToPixels(o.GetComponent<RectTransform>()->CanvasRect());
    }
    static bool Overlap(const Rect& a, const Rect& b) {
        // If a ends at 100, a neighbour starting at 99 passes, as 99 + 1 is not below 100; one
        // starting at 98 overlaps.
        constexpr float slack = 1;  // touching edges are fine
        return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width && a.y + slack < b.y + b.height &&
               b.y + slack < a.y + a.height;
    }

    // Checks the screen made of these root objects.
    void CheckLayout(const std::vector<const char*>& roots) {
        std::vector<GameObject*> elements;
        for (const char* name : roots) {
            GameObject* root = GameObject::Find(name);
            ASSERT_TRUE(root) << name;
            Collect(root->transform(), elements);
        }
        // With nothing gathered the loops below would check nothing and the test would pass.
        ASSERT_FALSE(elements.empty());
        const SafeInsets& in = _size.insets;
        // For 844 × 390 with insets of 47 left and right and 21 below, this is 750 × 369 starting
        // at (47, 0).
        const Rect safe{in.left, in.top, static_cast<float>(_size.width) - in.left - in.right,
                        static_cast<float>(_size.height) - in.top - in.bottom};
        for (size_t i = 0; i < elements.size(); ++i) {
            GameObject& a = *elements[i];
            const Rect r = Pixels(a);
            // One pixel of tolerance on each side absorbs rounding in the scaling.
            EXPECT_TRUE(r.x >= safe.x - 1 && r.y >= safe.y - 1 && r.x + r.width <= safe.x + safe.width + 1 &&
                        r.y + r.height <= safe.y + safe.height + 1)
                << a.name << " lies outside the safe area: " << r.x << "," << r.y << " " << r.width << "x" << r.height;
            if (auto* text = a.GetComponent<Text>(); text && _size.width == 1280 && _size.height == 720) {
                // Font sizes are in canvas units: size 24 on a canvas scaled by 0.5 is drawn 12
                // pixels high and just passes.
                const float pixels = static_cast<float>(text->fontSize) *
                                     a.GetComponentInParent<Canvas>()->scaleFactor();
                EXPECT_GE(pixels, 12) << a.name << " \"" << text->PlainText() << "\" is drawn " << pixels << " px high";
            }
            // Starting at i + 1 compares each pair once.
            for (size_t j = i + 1; j < elements.size(); ++j) {
                GameObject& b = *elements[j];
                // A nested control lies over its container by design.
                if (Within(a, b) || Within(b, a)) continue;
                const Rect s = Pixels(b);
                EXPECT_FALSE(Overlap(r, s)) << a.name << " and " << b.name << " overlap";
            }
        }
    }

    // No control of these roots covers the lobby's figure (where it is drawn: the pixels that
    // change when it is hidden, with the interface and the shadows off).
    void CheckClearOfTheFigure(const std::vector<const char*>& roots) {
        // Measured once for all the roots, as it costs two full pictures. An empty rectangle,
        // meaning no pixel changed, fails the next line.
        const Rect figure = FigureOnScreen();
        ASSERT_GT(figure.width, 10) << "the figure was not found on the screen";
        for (const char* name : roots) {
            std::vector<GameObject*> elements;
            Collect(GameObject::Find(name)->transform(), elements);
            for (GameObject* e : elements)
                EXPECT_FALSE(Overlap(Pixels(*e), figure))
                    << e->name << " covers the figure (" << figure.x << "," << figure.y << " " << figure.width << "x"
                    << figure.height << ")";
        }
    }
    Rect FigureOnScreen() {
        QualityLevels& quality = host->System<QualityLevels>();
        const int level = quality.level();
        // The figure's shadow would vanish along with it and widen the rectangle.
        quality.SetLevel(0);
        std::vector<Canvas*> shown;
        // Only canvases that are enabled now are noted, so that restoring them does not switch on
        // one that was off. World-space canvases stay, as they belong to the scene.
        for (Canvas* c : host->FindObjectsOfType<Canvas>())
            if (c->enabled() && c->renderMode != Canvas::RenderMode::WorldSpace) shown.push_back(c);
        for (Canvas* c : shown) c->SetEnabled(false);
        // No Frame runs between the two pictures, so the game does not step on and the hidden
        // parts are what differs.
        const std::vector<uint8_t> with = Picture();
        std::vector<GameObject*> parts;
        // Parts already inactive are left out, or restoring would make them appear.
        for (Transform* child : GameObject::Find("CharacterDisplay")->transform().children())
            if (child->gameObject().activeSelf()) parts.push_back(&child->gameObject());
        for (GameObject* part : parts) part->SetActive(false);
        const std::vector<uint8_t> without = Picture();
        // Everything is put back before the scan, because the caller goes on to measure the same
        // canvases.
        for (GameObject* part : parts) part->SetActive(true);
        for (Canvas* c : shown) c->SetEnabled(true);
        quality.SetLevel(level);
        // The bounds start inside out, so the first changed pixel sets all four; x1 still at -1
        // afterwards means none changed.
        int x0 = _size.width, y0 = _size.height, x1 = -1, y1 = -1;
        for (int y = 0; y < _size.height; ++y)
            for (int x = 0; x < _size.width; ++x) {
                const size_t i = (static_cast<size_t>(y) * _size.width + x) * 3;
                int d = 0;
                for (int k = 0; k < 3; ++k) d += std::abs(int{with[i + k]} - int{without[i + k]});
                // The three channel differences are summed: 10 + 10 + 10 is ignored as noise, 20 +
                // 15 + 5 counts.
                if (d < 40) continue;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        if (x1 < 0) return {};
        // Both ends are included, so columns 10 to 19 are 10 wide.
        return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1),
                static_cast<float>(y1 - y0 + 1)};
    }

    // The frame runs even when no folder is set, so the steps of the test are the same either way.
    // A file name looks like lobby-844x390-notch.png.
    void Shoot(const std::string& screen) {
        Frame();
        const char* folder = std::getenv("TUMBLERUN_SCREENSHOTS");
        if (!folder || !*folder) return;
        const bool notched = _size.insets != SafeInsets{};
        const std::string file = std::string(folder) + "/" + screen + "-" + std::to_string(_size.width) + "x" +
                                 std::to_string(_size.height) + (notched ? "-notch" : "") + ".png";
        EXPECT_TRUE(view->SaveScreenshot(file)) << file;
    }

    void Click(const char* name) {
        GameObject* o = GameObject::Find(name);
        ASSERT_TRUE(o) << name;
        // Calls the button directly, not through the mouse, so its place on the screen has no
        // effect. The frame after it lets the game react without drawing a picture.
        o->GetComponent<Button>()->Click();
        Frame(false);
    }

    Size _size{kWidth, kHeight};
};

TEST_F(ScreenLayout, LobbySettingsShopRaceAndTrainingFitEveryWindowShape) {
    // The last: a phone held sideways, its notch on the left and right and its home bar below.
    const Size sizes[] = {{1280, 720}, {400, 800}, {2560, 1080}, {844, 390, {47, 0, 47, 21}}};
    ASSERT_TRUE(RunUntilScene("Lobby"));
    for (Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        CheckLayout({"Canvas", "CharacterDisplayControls", "NoInternetIcon"});
        CheckClearOfTheFigure({"Canvas", "CharacterDisplayControls"});
        Shoot("lobby");
        // What online play says in the lobby, one message at a time, clear of the lobby's controls.
        for (const char* message : {"ProgressLabel", "NoConnectionMessage", "RoomEndedMessage"}) {
            SCOPED_TRACE(message);
            GameObject* shown = &GameObject::Find("Canvas")->transform().Find(message)->gameObject();
            if (std::string(message) == "RoomEndedMessage")
                shown->transform().Find("Label")->gameObject().GetComponent<Text>()->text =
                    "The room's host stopped: back to the lobby";
            shown->SetActive(true);
            // A frame passes between showing the message and measuring it.
            Frame();
            CheckLayout({"Canvas", "CharacterDisplayControls", "NoInternetIcon"});
            CheckClearOfTheFigure({"Canvas"});
            Shoot(std::string("lobby-") + message);
            // Hidden again so that the next message, and the screens after it, are measured
            // without it.
            shown->SetActive(false);
        }
        Click("SettingsButton");
        // Only the opened panel is checked, since the lobby's controls lie beneath it. Each panel
        // is closed before the next opens, which leaves the lobby bare for the next size.
        CheckLayout({"SettingsPanel"});
        Shoot("settings");
        Click("CloseSettingsButton");
        Click("ShopButton");
        CheckLayout({"ShopScreen"});
        Shoot("shop");
        Click("CloseShopButton");
    }
    // The loop ended on the notched phone shape, so the window goes back to 1280 × 720 before the
    // course loads.
    Resize(sizes[0]);
    EnterCourse("Level_5_hex");
    ASSERT_TRUE(RaceStarted());
    for (Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        CheckLayout({"PlayerCanvas", "Controls", "NoInternetIcon"});
        Shoot("race");
    }
    // The training's pause, over the player's controls.
    Resize(sizes[0]);
    host->LoadScene("Level_training");
    ASSERT_TRUE(RunUntilScene("Level_training"));
    // The overlay does not come with the scene at once, so the test waits until it can be found.
    ASSERT_TRUE(RunUntil([&] { return GameObject::Find("TutorialOverlay") != nullptr; }, 20));
    for (Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        // The player's controls lie under the overlay and would count as overlapping, so only the
        // overlay is checked.
        CheckLayout({"TutorialOverlay"});
        Shoot("training");
    }
}
