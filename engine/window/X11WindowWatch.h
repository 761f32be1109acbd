#pragma once

struct SDL_Window;

// Xlib ends the process when a request meets a window that is gone, which is what happens when
// the window is destroyed under the game (no window manager to ask it to close, a tool that
// destroys it): the game died with exit 1. Watching for that one error, the game quits as a
// closed window does. Any other X error is left to the handler there was. Nothing off X11.
class X11WindowWatch {
public:
    static void Watch(SDL_Window* window);
    // The watched window was found destroyed.
    static bool WindowGone();
    // The X window watched, or 0.
    static unsigned long WatchedWindow();
};
