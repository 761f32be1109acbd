#pragma once

#include <functional>

struct SDL_Window;

// Xlib ends the process when a request meets a window that is gone, which is what happens when the
// window is destroyed under the game (no window manager to ask it to close, a tool that destroys
// it): the game died with exit 1. Watching for that one error, the game quits as a closed window
// does. Any other X error goes to the handler there was. Nothing off X11.
class X11WindowWatch {
public:
    // Called once a frame before the window is used: takes the X error handler back (SDL replaces
    // it whenever its video starts or stops) and watches this window's X id. True once the watched
    // window was found destroyed.
    static bool WindowGone(SDL_Window* window);
    // Runs `close` (the window's and its context's teardown) and, for a window found destroyed,
    // takes the errors that teardown meets before SDL hands X errors back to Xlib's handler,
    // which would end the process.
    static void Closing(SDL_Window* window, const std::function<void()>& close);
};
