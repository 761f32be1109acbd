#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/PrefsSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/WindowView.h"
#include "game/GameComponents.h"

// The game's real content in a real window (run under Xvfb with Mesa's software OpenGL), driven
// frame by frame with a fake clock: each frame the window's events are taken, the host runs 1/60 s
// and the view draws. A returning player's saved data (rated already), so the boot goes to the lobby.
class WindowFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    static std::shared_ptr<const Content> GameContent() {
        static std::shared_ptr<const Content> content = [] {
            RegisterGameComponents();
            auto loaded = ContentLoader::Load({std::filesystem::path(TUMBLERUN_SOURCE_DIR) / "content"});
            EXPECT_TRUE(loaded) << loaded.ErrorMessage();
            return loaded ? loaded.Value() : nullptr;
        }();
        return content;
    }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _folder = std::filesystem::temp_directory_path() /
                  (std::string("tumblerun-window-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(_folder);
        std::filesystem::create_directories(_folder);
        host = std::make_unique<Host>(Host::Settings{.seed = 7});
        scope = std::make_unique<Host::Scope>(*host);
        ASSERT_TRUE(host->System<PrefsSystem>().UseFile(_folder / "prefs.sqlite"));
        ASSERT_TRUE(GameContent());
        GameContent()->InstallInto(*host);
        PlayerPrefs::SetString("game", "played");
        PlayerPrefs::SetString("ratedApp", "true");  // no rate-us popup over the lobby
        WindowView::Settings settings;
        settings.window.width = kWidth;
        settings.window.height = kHeight;
        settings.window.vsync = false;
        auto opened = WindowView::Open(*host, settings);
        ASSERT_TRUE(opened) << opened.ErrorMessage();
        view = std::move(opened.Value());
        ASSERT_TRUE(host->LoadSceneNow("LoadingScreen"));
    }

    void TearDown() override {
        view.reset();
        scope.reset();
        host.reset();
        std::filesystem::remove_all(_folder);
    }

    void Frame() {
        view->PumpEvents();
        host->Frame(1.0f / 60);
        view->Draw(1.0f / 60);
        view->Present();
    }
    // Frames until the condition holds, at most `seconds` of game time; the view draws each.
    template <typename F>
    bool RunUntil(F condition, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (condition()) return true;
            Frame();
        }
        return condition();
    }
    bool RunUntilScene(const std::string& scene, float seconds = 30) {
        return RunUntil([&] { return host->scenes().activeSceneName() == scene; }, seconds);
    }
    // Draws the current state again and reads it back (RGB, top row first).
    std::vector<uint8_t> Picture() {
        view->Draw(1.0f / 60);
        return view->ReadPixels();
    }
    static std::array<int, 3> Pixel(const std::vector<uint8_t>& picture, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3;
        return {picture[i], picture[i + 1], picture[i + 2]};
    }
    // Where an element of a screen canvas lies in the window, in pixels (left, top, size).
    Rect PixelRect(GameObject& element) {
        Canvas* canvas = element.GetComponentInParent<Canvas>();
        EXPECT_TRUE(canvas);
        auto* rect = element.GetComponent<RectTransform>();
        EXPECT_TRUE(rect) << element.name << " has no RectTransform";
        if (!canvas || !rect) return {};
        // The outermost canvas sets the scale.
        for (Canvas* c = canvas; c; c = c->transform().parent() ? c->transform().parent()->gameObject().GetComponentInParent<Canvas>() : nullptr)
            canvas = c;
        return UiRenderer::ScreenMap(*canvas, kWidth, kHeight).ToPixels(rect->CanvasRect());
    }

    std::filesystem::path _folder;
    std::unique_ptr<Host> host;
    std::unique_ptr<Host::Scope> scope;
    std::unique_ptr<WindowView> view;
};
