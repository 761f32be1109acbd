/*
 * Forwards quit and pause state to the current host, so those calls need one, while version and
 * platform are fixed when the program is compiled.
 */
#include "engine/core/Application.h"

#include "engine/core/Host.h"

void Application::Quit() { Host::Current().Quit(); }
bool Application::isQuitting() { return Host::Current().quitRequested(); }
std::string Application::version() { return TUMBLERUN_VERSION; }
std::string Application::platform() {
#if defined(__linux__)
    return "Linux";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#else
    return "Unknown";
#endif
}
bool Application::isPaused() { return Host::Current().paused(); }
