#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the command line asked of one run of the app.
struct AppOptions {
    bool headless = false;
    bool autoplay = false;
    std::string mode = "offline";  // offline, online or tournament: what the autopilot picks
    std::string untilScene;        // end with success once this scene has loaded
    int runs = 0;                  // end after this many runs (lobby → courses → lobby); 0: no limit
    double maxGameSeconds = 3600;  // reaching it is an error
    uint64_t seed = 1;
    std::string dataDir;     // default $XDG_DATA_HOME/tumblerun
    std::string contentDir;  // laid over the built-in content
    std::string logFile;     // default <data>/log.txt
    std::string reportFile;
    std::string traceFile;  // a CSV line per character and frame while a race runs
    std::string server;     // HOST:PORT of the room server; empty: no connection is made
    std::string name;       // the player's name (the nickname online), saved as the name field saves it
    int rounds = 0;         // end after this many rounds, once the scene after the last has loaded; 0: no limit
    bool quiet = false;
    // The simulated advert service: the share of advert loads that are filled, and how long an
    // advert stays on screen.
    double adFill = 1;
    double adSeconds = 5;
    std::string buyPack;    // a coin pack the autopilot buys in the lobby, once
    std::string cloudFail;  // "auth" or "deps": the local cloud fails that step, to try it by hand
    // The window (ignored headless).
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    // Sound: a headless run plays nothing unless it records the mix to this WAV file; --mute
    // plays nothing in a window either.
    std::string audioOut;
    bool mute = false;
    std::string screenshotFile;  // a PNG of the window, once the game's real time reaches screenshotAt
    double screenshotAt = 0;

    // Reads and checks every flag. Returns the exit code when the app is to end at once: 0 after
    // --help or --version, 2 for a bad flag (its plain message on standard error). The scene of
    // --until-scene and the product of --buy-pack are checked against the content once it is loaded.
    [[nodiscard]] static std::optional<int> Parse(int argc, const char* const* argv, AppOptions& options);
};
