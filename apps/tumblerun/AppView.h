#pragma once

#include <functional>
#include <memory>
#include <string>

#include "AppOptions.h"

class Host;

// What shows the game when it is not headless: it times each frame by the real clock and draws
// the frame the host has just run. GameApp knows it only through this, so headless programs
// that reuse GameApp never link the window view.
class AppView {
public:
    virtual ~AppView() = default;
    // Whether the next frame is due now. A view that paces by sleeping (the desktop's) always says
    // yes; the page's is called at the display's rate and lets a frame pass when it comes too soon.
    virtual bool FrameDue() { return true; }
    // Before a frame: takes the window's events; returns the real seconds since the last frame.
    virtual float BeginFrame() = 0;
    // After a frame: shows it.
    virtual void EndFrame() = 0;
};

// Opens the view for a prepared host; null with `error` set when it can't.
using AppViewFactory =
    std::function<std::unique_ptr<AppView>(Host& host, const AppOptions& options, std::string& error)>;
