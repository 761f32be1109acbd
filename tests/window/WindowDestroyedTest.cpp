#include <dlfcn.h>

#include "engine/window/X11WindowWatch.h"
#include "tests/window/WindowFixture.h"

namespace {

class WindowDestroyed : public WindowFixture {};

// The window is destroyed under the game (under Xvfb there is no window manager to ask it to
// close; a tool destroys it): the game ends as a closed window ends it instead of dying of
// Xlib's error with exit 1. Xlib is reached where SDL loaded it: its headers clash with ours.
TEST_F(WindowDestroyed, AWindowDestroyedUnderTheGameEndsItAsAClosedWindowDoes) {
    ASSERT_TRUE(RunUntilScene("Lobby"));
    Frame();
    const unsigned long window = X11WindowWatch::WatchedWindow();
    ASSERT_NE(window, 0u) << "an X11 window";
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_TRUE(xlib);
    auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(xlib, "XOpenDisplay"));
    auto destroy = reinterpret_cast<int (*)(void*, unsigned long)>(dlsym(xlib, "XDestroyWindow"));
    auto sync = reinterpret_cast<int (*)(void*, int)>(dlsym(xlib, "XSync"));
    auto close = reinterpret_cast<int (*)(void*)>(dlsym(xlib, "XCloseDisplay"));
    ASSERT_TRUE(open && destroy && sync && close);
    void* other = open(nullptr);
    ASSERT_TRUE(other);
    destroy(other, window);
    sync(other, 0);
    close(other);
    for (int i = 0; i < 10 && !host->quitRequested(); ++i) Frame();
    EXPECT_TRUE(host->quitRequested());
    EXPECT_TRUE(host->log().Contains("the window was destroyed"));
}

}  // namespace
