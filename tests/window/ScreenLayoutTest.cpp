#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "engine/ui/Button.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "tests/window/WindowFixture.h"

// The game's screens at three window shapes (16:9, a phone held upright, 21:9): every control and
// every free-standing text lies inside the window and clear of its neighbours, and at 1280 × 720
// no text is under 12 pixels high. With TUMBLERUN_SCREENSHOTS set to a folder, the pictures are
// written there (the README's are made this way).
class ScreenLayout : public WindowFixture {
protected:
    struct Size {
        int width, height;
    };

    void Resize(Size size) {
        SDL_SetWindowSize(view->window().sdl(), size.width, size.height);
        ASSERT_TRUE(
            RunUntil([&] { return view->window().width() == size.width && view->window().height() == size.height; }, 2))
            << "the window did not take " << size.width << "x" << size.height;
        _size = size;
    }

    // What the check looks at: controls, and texts that are not part of a control.
    static bool PartOfAControl(GameObject& o) {
        for (Transform* t = o.transform().parent(); t; t = t->parent())
            if (t->gameObject().GetComponent<Selectable>()) return true;
        return false;
    }
    static bool Within(GameObject& inner, GameObject& outer) {
        for (Transform* t = &inner.transform(); t; t = t->parent())
            if (&t->gameObject() == &outer) return true;
        return false;
    }
    void Collect(Transform& node, std::vector<GameObject*>& out) {
        GameObject& o = node.gameObject();
        if (!o.activeInHierarchy()) return;
        const bool control = o.GetComponent<Selectable>() != nullptr;
        auto* text = o.GetComponent<Text>();
        if (control || (text && text->enabled() && !text->PlainText().empty() && !PartOfAControl(o))) out.push_back(&o);
        for (Transform* child : node.children()) Collect(*child, out);
    }
    Rect Pixels(GameObject& o) {
        Canvas* canvas = o.GetComponentInParent<Canvas>();
        Canvas& root = const_cast<Canvas&>(canvas->RootCanvas());
        return UiRenderer::ScreenMap(root, _size.width, _size.height)
            .ToPixels(o.GetComponent<RectTransform>()->CanvasRect());
    }
    static bool Overlap(const Rect& a, const Rect& b) {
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
        ASSERT_FALSE(elements.empty());
        const Rect window{0, 0, static_cast<float>(_size.width), static_cast<float>(_size.height)};
        for (size_t i = 0; i < elements.size(); ++i) {
            GameObject& a = *elements[i];
            const Rect r = Pixels(a);
            EXPECT_TRUE(r.x >= -1 && r.y >= -1 && r.x + r.width <= window.width + 1 &&
                        r.y + r.height <= window.height + 1)
                << a.name << " lies outside the window: " << r.x << "," << r.y << " " << r.width << "x" << r.height;
            if (auto* text = a.GetComponent<Text>(); text && _size.width == 1280 && _size.height == 720) {
                const float pixels = static_cast<float>(text->fontSize) *
                                     a.GetComponentInParent<Canvas>()->scaleFactor();
                EXPECT_GE(pixels, 12) << a.name << " \"" << text->PlainText() << "\" is drawn " << pixels << " px high";
            }
            for (size_t j = i + 1; j < elements.size(); ++j) {
                GameObject& b = *elements[j];
                if (Within(a, b) || Within(b, a)) continue;
                const Rect s = Pixels(b);
                EXPECT_FALSE(Overlap(r, s)) << a.name << " and " << b.name << " overlap";
            }
        }
    }

    void Shoot(const std::string& screen) {
        Frame();
        const char* folder = std::getenv("TUMBLERUN_SCREENSHOTS");
        if (!folder || !*folder) return;
        const std::string file = std::string(folder) + "/" + screen + "-" + std::to_string(_size.width) + "x" +
                                 std::to_string(_size.height) + ".png";
        EXPECT_TRUE(view->SaveScreenshot(file)) << file;
    }

    void Click(const char* name) {
        GameObject* o = GameObject::Find(name);
        ASSERT_TRUE(o) << name;
        o->GetComponent<Button>()->Click();
        Frame(false);
    }

    Size _size{kWidth, kHeight};
};

TEST_F(ScreenLayout, LobbySettingsShopAndRaceFitEveryWindowShape) {
    const Size sizes[] = {{1280, 720}, {400, 800}, {2560, 1080}};
    ASSERT_TRUE(RunUntilScene("Lobby"));
    for (Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        CheckLayout({"Canvas", "CharacterDisplayControls", "NoInternetIcon"});
        Shoot("lobby");
        Click("SettingsButton");
        CheckLayout({"SettingsPanel"});
        Shoot("settings");
        Click("CloseSettingsButton");
        Click("ShopButton");
        CheckLayout({"ShopScreen"});
        Shoot("shop");
        Click("CloseShopButton");
    }
    Resize(sizes[0]);
    EnterCourse("Level_5_hex");
    ASSERT_TRUE(RaceStarted());
    for (Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Resize(size);
        CheckLayout({"PlayerCanvas", "Controls", "NoInternetIcon"});
        Shoot("race");
    }
}
