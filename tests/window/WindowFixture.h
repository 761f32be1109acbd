#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/PrefsSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/WindowView.h"

#include <SDL.h>
#include "game/characters/Player.h"
#include "game/flow/GameValuesManager.h"
#include "game/round/GameManager.h"
#include "tests/support/GameContent.h"

// The game's real content in a real window (run under Xvfb with Mesa's software OpenGL), driven
// frame by frame with a fake clock: each frame the window's events are taken, the host runs 1/60 s
// and the view draws. A returning player's saved data (rated already), so the boot goes to the lobby.
class WindowFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _folder = std::filesystem::temp_directory_path() /
                  (std::string("tumblerun-window-") + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" +
                   info->name());
        Start(7, true);
    }

    // The app started on an empty data folder, with a returning player's saved data or as a
    // first-time player starts it; a window and host already open are closed first.
    void Start(uint64_t seed, bool returning) {
        view.reset();
        scope.reset();
        host.reset();
        std::filesystem::remove_all(_folder);
        std::filesystem::create_directories(_folder);
        host = std::make_unique<Host>(Host::Settings{.seed = seed});
        scope = std::make_unique<Host::Scope>(*host);
        ASSERT_TRUE(host->System<PrefsSystem>().UseFile(_folder / "prefs.sqlite"));
        ASSERT_TRUE(GameContent());
        GameContent()->InstallInto(*host);
        if (returning) {
            PlayerPrefs::SetString("game", "played");
            PlayerPrefs::SetString("ratedApp", "true");  // no rate-us popup over the lobby
        }
        WindowView::Settings settings;
        settings.window.width = kWidth;
        settings.window.height = kHeight;
        settings.window.vsync = false;
        auto opened = WindowView::Open(*host, settings);
        ASSERT_TRUE(opened) << opened.ErrorMessage();
        view = std::move(opened.Value());
        ASSERT_TRUE(host->LoadSceneNow("LoadingScreen"));
    }

    // Boots to the lobby, then races offline on a course.
    void EnterCourse(const std::string& course) {
        ASSERT_TRUE(RunUntilScene("Lobby"));
        GameValuesManager::Instance->SetGameMode(GameValuesManager::OfflineGameMode);
        host->LoadScene(course);
        ASSERT_TRUE(RunUntilScene(course));
    }
    // Runs until the round is racing and the local player stands on the ground.
    Player* RaceStarted(float seconds = 20) {
        Player* me = nullptr;
        RunUntil(
            [&] {
                auto* round = host->FindObjectOfType<GameManager>();
                if (!round || round->gameState != round->GameInProgress) return false;
                for (Player* p : host->FindObjectsOfType<Player>())
                    if (p->IsMinePlayer() && p->grounded()) me = p;
                return me != nullptr;
            },
            seconds);
        return me;
    }
    // Events go through SDL's own queue, as the window delivers them.
    static void PushKey(SDL_Scancode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = key;
        e.key.keysym.sym = SDL_GetKeyFromScancode(key);
        SDL_PushEvent(&e);
    }
    static void PushMouseButton(Vec2 pixel, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int>(pixel.x);
        e.button.y = static_cast<int>(pixel.y);
        SDL_PushEvent(&e);
    }
    static void PushMouseMove(Vec2 pixel, Vec2 delta) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<int>(pixel.x);
        e.motion.y = static_cast<int>(pixel.y);
        e.motion.xrel = static_cast<int>(delta.x);
        e.motion.yrel = static_cast<int>(delta.y);
        SDL_PushEvent(&e);
    }
    static void PushText(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof(e.text.text), "%s", text);
        SDL_PushEvent(&e);
    }
    static Vec2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

    void TearDown() override {
        view.reset();
        scope.reset();
        host.reset();
        std::filesystem::remove_all(_folder);
    }

    // One frame; the view draws it unless `draw` is off (the software renderer is slow, and the
    // boot and countdown need no pictures).
    void Frame(bool draw = true) {
        view->PumpEvents();
        host->Frame(1.0f / 60);
        if (!draw) return;
        view->Draw(1.0f / 60);
        view->Present();
    }
    // Frames until the condition holds, at most `seconds` of game time; then one drawn frame, so
    // the picture and what the pointer can press are up to date.
    template <typename F>
    bool RunUntil(F condition, float seconds, bool draw = false) {
        bool held = false;
        for (int i = 0; i < static_cast<int>(seconds * 60) && !(held = condition()); ++i) Frame(draw);
        Frame();
        return held || condition();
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
        for (Canvas* c = canvas; c; c = c->transform().parent()
                                            ? c->transform().parent()->gameObject().GetComponentInParent<Canvas>()
                                            : nullptr)
            canvas = c;
        return UiRenderer::ScreenMap(*canvas, kWidth, kHeight, view->safeInsets()).ToPixels(rect->CanvasRect());
    }

    std::filesystem::path _folder;
    std::unique_ptr<Host> host;
    std::unique_ptr<Host::Scope> scope;
    std::unique_ptr<WindowView> view;
};
