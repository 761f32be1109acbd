#include "engine/window/X11WindowWatch.h"

#ifdef __EMSCRIPTEN__

void X11WindowWatch::Watch(SDL_Window*) {}
bool X11WindowWatch::WindowGone() { return false; }
unsigned long X11WindowWatch::WatchedWindow() { return 0; }

#else

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>

#include <X11/Xlib.h>

namespace {

using Handler = int (*)(Display*, XErrorEvent*);
using SetHandler = Handler (*)(Handler);

std::atomic<unsigned long> watched{0};
std::atomic<bool> gone{false};
Handler previous = nullptr;

int OnError(Display* display, XErrorEvent* error) {
    const unsigned long window = watched.load();
    if (window != 0 && error->resourceid == window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        gone = true;
        return 0;
    }
    return previous ? previous(display, error) : 0;
}

}  // namespace

void X11WindowWatch::Watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // The Xlib SDL opened, looked up where it is rather than linked a second time.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    auto set = xlib ? reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler")) : nullptr;
    if (!set) return;
    watched = static_cast<unsigned long>(info.info.x11.window);
    gone = false;
    Handler before = set(&OnError);
    if (before != &OnError) previous = before;
}

bool X11WindowWatch::WindowGone() { return gone.load(); }

unsigned long X11WindowWatch::WatchedWindow() { return watched.load(); }

#endif
