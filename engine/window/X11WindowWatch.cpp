#include "engine/window/X11WindowWatch.h"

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
thread_local bool handling = false;

int OnError(Display* display, XErrorEvent* error) {
    // Once the window is gone the game is quitting: what else fails with it is moot.
    if (gone.load()) return 0;
    const unsigned long window = watched.load();
    // BadWindow or BadDrawable from the core requests, the GL extension's own error from its swap.
    if (window != 0 && error->resourceid == window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable ||
         error->error_code >= FirstExtensionError)) {
        gone = true;
        return 0;
    }
    if (handling || !previous) return 0;
    handling = true;
    const int result = previous(display, error);
    handling = false;
    return result;
}

// The window's X display and id, or nothing off X11.
bool X11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

// The Xlib SDL loaded, looked up where it is rather than linked a second time; looked up each
// time because SDL unloads it when its video stops.
template <typename Use>
void WithXlib(Use use) {
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    use(xlib);
    dlclose(xlib);
}

void TakeErrors(void* xlib, unsigned long window) {
    auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (!set) return;
    watched = window;
    Handler before = set(&OnError);
    if (before != &OnError) previous = before;
}

}  // namespace

bool X11WindowWatch::WindowGone(SDL_Window* window) {
    if (gone.load()) return true;
    SDL_SysWMinfo info;
    if (!X11Info(window, info)) return false;
    WithXlib([&](void* xlib) { TakeErrors(xlib, static_cast<unsigned long>(info.info.x11.window)); });
    return false;
}

void X11WindowWatch::Closing(SDL_Window* window, const std::function<void()>& close) {
    SDL_SysWMinfo info;
    if (!gone.load() || !X11Info(window, info)) {
        close();
        return;
    }
    // The teardown's requests on the gone window fail; SDL closes its display with Xlib's own
    // handler back in place, so those errors are drawn out here while they are still ours.
    WithXlib([&](void* xlib) {
        TakeErrors(xlib, static_cast<unsigned long>(info.info.x11.window));
        close();
        if (auto sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(xlib, "XSync")))
            sync(info.info.x11.display, False);
    });
}
