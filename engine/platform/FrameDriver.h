#pragma once

#include <functional>

// Who calls the game's frames: the desktop loops until the game ends; the browser cannot block,
// so its page calls them from its own event loop (the animation frame), and Run returns at once.
class FrameDriver {
public:
    enum class Pace {
        Display,          // one frame per displayed frame (the window's view paces itself)
        AsFastAsPossible  // headless: as many frames as fit, the page still answering
    };

    // Calls `frame` until it returns false.
    static void Run(std::function<bool()> frame, Pace pace);
};
