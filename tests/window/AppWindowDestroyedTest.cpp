#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The top-level window a process of this id put on the display (its _NET_WM_PID), or 0.
Window WindowOfProcess(Display* display, pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &value) == Success &&
            value && items == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == pid)
            found = children[i];
        if (value) XFree(value);
    }
    if (children) XFree(children);
    return found;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Under Xvfb there is no window manager to ask the window to close, and a tool such as xdotool
// destroys it instead: the game must end as a closed window ends it (exit 0), not die of Xlib's
// error for the gone window with exit 1 (which made `make run` fail).
TEST(AppWindow, AWindowDestroyedUnderTheGameEndsItAsAClosedWindowDoes) {
    const fs::path folder = fs::temp_directory_path() / ("tumblerun-window-destroyed-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path output = folder / "output.txt";
    const std::string command = "exec " + std::string(TUMBLERUN_APP) +
                                " --window 640x360 --max-game-seconds 100 --data-dir " + folder.string() + " >" +
                                output.string() + " 2>&1";
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t game = 0;
    ASSERT_EQ(posix_spawn(&game, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);

    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display) << "the test's display";
    // The game's window once the game draws there, its loading bar moving (bounded: a slow machine
    // boots in a few seconds; the shell execs the game, so the pid is the game's).
    const std::regex drawing("loading +[1-9]");
    Window window = 0;
    int status = 0;
    bool exited = false;
    const auto giveUp = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < giveUp && !exited) {
        if (std::regex_search(ReadFile(output), drawing)) {
            window = WindowOfProcess(display, game);
            if (window) break;
        }
        exited = waitpid(game, &status, WNOHANG) == game;
        if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(exited) << ReadFile(output);
    ASSERT_NE(window, 0u) << "no window of the game's on the display\n" << ReadFile(output);

    XErrorHandler before = XSetErrorHandler(&IgnoreErrors);
    XDestroyWindow(display, window);
    XSync(display, False);
    XSetErrorHandler(before);
    XCloseDisplay(display);

    const auto bound = Clock::now() + std::chrono::seconds(30);
    while (!exited && Clock::now() < bound) {
        exited = waitpid(game, &status, WNOHANG) == game;
        if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!exited) {
        kill(game, SIGKILL);
        waitpid(game, &status, 0);
    }
    const std::string text = ReadFile(output) + ReadFile(folder / "log.txt");
    ASSERT_TRUE(exited) << "the game did not end after its window was destroyed\n" << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("the window was destroyed: quitting"), std::string::npos) << text;
    if (!HasFailure()) fs::remove_all(folder);
}
