#pragma once

#include <string>

// The app around the current host.
class Application {
public:
    // The app's loop ends after the current frame.
    static void Quit();
    static bool isQuitting();
    static std::string version();
    static std::string platform();
    static bool isPaused();
};
