#include "engine/window/X11WindowWatch.h"

// The page's canvas cannot be destroyed under the game.
bool X11WindowWatch::WindowGone(SDL_Window*) { return false; }

void X11WindowWatch::Closing(SDL_Window*, const std::function<void()>& close) { close(); }
