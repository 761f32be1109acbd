#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Result.h"
#include "engine/window/DrawStats.h"
#include "engine/window/ParticleRenderer.h"
#include "engine/window/UiPointer.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/Window.h"
#include "engine/window/WindowInputSource.h"
#include "engine/window/WorldRenderer.h"

class Host;

// A host seen and played in a window: the world from the real camera, the interface over it,
// and the window's keyboard and mouse as the host's input. The graphics quality level picks the
// shadow map (none on the lowest). One view per host; the app drives it a frame at a time:
//   view.PumpEvents(); host.Frame(dt); view.Draw(dt); view.Present();
class WindowView {
public:
    struct Settings {
        Window::Settings window;
        // Installs the window's keyboard and mouse as the host's input; off when something else
        // (the autopilot) steers.
        bool takeInput = true;
    };

    static Result<std::unique_ptr<WindowView>> Open(Host& host, const Settings& settings);
    ~WindowView();

    // Hands the window's events to the input source; the close button asks the host to quit.
    void PumpEvents();
    // Queues an event as if the window had delivered it (tests inject key presses and clicks).
    void Inject(const SDL_Event& event) { _input->Queue(event); }
    void Draw(float realDeltaTime);
    void Present() { _window->Present(); }
    // The frame just drawn, top row first, RGB.
    std::vector<uint8_t> ReadPixels() const { return _window->ReadPixels(); }
    Result<void> SaveScreenshot(const std::filesystem::path& file) const;

    Window& window() { return *_window; }
    WorldRenderer& world() { return _world; }
    const UiLayout& layout() const { return _ui.layout(); }
    // The window's edges the interface keeps clear of (the system's, or set here: tests).
    SafeInsets safeInsets() const { return _insets; }
    void OverrideSafeInsets(std::optional<SafeInsets> insets) { _insetsOverride = insets; }
    const DrawStats& stats() const { return _stats; }
    DrawStats& stats() { return _stats; }
    const std::shared_ptr<WindowInputSource>& input() const { return _input; }

private:
    WindowView(Host& host, std::unique_ptr<Window> window);
    void ApplyQuality(int level);

    Host& _host;
    std::unique_ptr<Window> _window;
    WorldRenderer _world;
    ParticleRenderer _particles;
    UiRenderer _ui;
    UiPointer _pointer;
    std::shared_ptr<WindowInputSource> _input;
    DrawStats _stats;
    SafeInsets _insets;
    std::optional<SafeInsets> _insetsOverride;
    uint64_t _qualityListener = 0;
};
