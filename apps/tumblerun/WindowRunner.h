#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "AppView.h"
#include "engine/platform/FramePacer.h"

class WindowView;

// The game in a window: frames follow the wall clock (vsync and the target frame rate pace
// them), the window's close button quits like the app's Quit, and --screenshot writes the
// window's picture once the game's real time reaches --screenshot-at.
class WindowRunner final : public AppView {
public:
    static std::unique_ptr<AppView> Open(Host& host, const AppOptions& options, std::string& error);
    ~WindowRunner() override;

    bool FrameDue() override;
    float BeginFrame() override;
    void EndFrame() override;

private:
    WindowRunner(Host& host, const AppOptions& options, std::unique_ptr<WindowView> view);

    Host& _host;
    const AppOptions& _options;
    std::unique_ptr<WindowView> _view;
    std::chrono::steady_clock::time_point _lastFrame;
    bool _started = false;
    float _deltaTime = 0;
    bool _screenshotTaken = false;
    FramePacer _pacer;
};
