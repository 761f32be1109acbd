#include "WindowRunner.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "engine/core/Host.h"
#include "engine/window/WindowView.h"

namespace {
// A frame longer than this (a stall, a debugger) is taken as this long, as the host clamps too.
constexpr float kLongestFrame = 0.25f;
}  // namespace

WindowRunner::WindowRunner(Host& host, const AppOptions& options, std::unique_ptr<WindowView> view)
    : _host(host), _options(options), _view(std::move(view)) {}

WindowRunner::~WindowRunner() = default;

std::unique_ptr<AppView> WindowRunner::Open(Host& host, const AppOptions& options, std::string& error) {
    WindowView::Settings settings;
    settings.window.width = options.windowWidth;
    settings.window.height = options.windowHeight;
    settings.window.fullscreen = options.fullscreen;
    // The autopilot steers through its own input; the window still shows and can be closed.
    settings.takeInput = !options.autoplay;
    auto view = WindowView::Open(host, settings);
    if (!view) {
        error = view.ErrorMessage();
        return nullptr;
    }
    return std::unique_ptr<AppView>(new WindowRunner(host, options, std::move(view.Value())));
}

bool WindowRunner::FrameDue() {
#ifdef __EMSCRIPTEN__  // the page is called at the display's rate, which may be faster than the game's
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    return _pacer.Due(now, _host.clock().targetFrameRate);
#else
    return true;  // BeginFrame sleeps to the target
#endif
}

float WindowRunner::BeginFrame() {
    using SteadyClock = std::chrono::steady_clock;
#ifndef __EMSCRIPTEN__  // the browser's animation frame paces the page, which must never block
    const int target = _host.clock().targetFrameRate;
    if (_started && target > 0) {
        const auto next = _lastFrame + std::chrono::duration_cast<SteadyClock::duration>(
                                           std::chrono::duration<double>(1.0 / target));
        std::this_thread::sleep_until(next);
    }
#endif
    const auto now = SteadyClock::now();
    _deltaTime = _started ? std::chrono::duration<float>(now - _lastFrame).count() : 1.0f / 60;
    _deltaTime = std::clamp(_deltaTime, 0.0f, kLongestFrame);
    _lastFrame = now;
    _started = true;
    _view->PumpEvents();
    return _deltaTime;
}

void WindowRunner::EndFrame() {
    _view->Draw(_deltaTime);
    const double now = _host.clock().realtimeSinceStartup;
    if (!_screenshotTaken && !_options.screenshotFile.empty() && now >= _options.screenshotAt) {
        // Set before saving, so a failed save is reported once and not tried again every frame.
        _screenshotTaken = true;
        auto saved = _view->SaveScreenshot(_options.screenshotFile);
        if (!saved) std::fprintf(stderr, "tumblerun: %s\n", saved.ErrorMessage().c_str());
        else if (!_options.quiet)
            std::printf("[%8.2f s] screenshot %s (scene %s)\n", now, _options.screenshotFile.c_str(),
                        _host.scenes().activeSceneName().c_str());
        std::fflush(stdout);
    }
    _view->Present();
}
