#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "AppOptions.h"
#include "GameApp.h"
#include "WindowRunner.h"

int main(int argc, char** argv) {
    CLI::App cli{"Tumblerun: a party race over obstacle courses, four elimination rounds, twenty runners."};
    cli.set_version_flag("--version", std::string("tumblerun ") + TUMBLERUN_VERSION);
    AppOptions options;
    cli.add_flag("--headless", options.headless, "No window: each frame advances 1/60 s of game time as fast as it can");
    cli.add_flag("--autoplay", options.autoplay, "An autopilot answers the menus and popups and plays the runs");
    cli.add_option("--mode", options.mode, "The mode the autopilot picks in the lobby")
        ->check(CLI::IsMember({"offline", "online", "tournament"}));
    cli.add_option("--until-scene", options.untilScene, "End (exit 0) once this scene has loaded");
    cli.add_option("--runs", options.runs, "End after this many runs (from leaving the lobby to arriving back)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--max-game-seconds", options.maxGameSeconds, "Game time allowed before the run counts as failed")
        ->check(CLI::PositiveNumber);
    cli.add_option("--seed", options.seed, "Random seed: the same seed and data folder give the same run");
    cli.add_option("--data-dir", options.dataDir, "Where the game keeps prefs.sqlite, log.txt and the rest");
    cli.add_option("--content", options.contentDir, "A folder laid over the built-in content, file by file")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--log-file", options.logFile, "The debug log (default: log.txt in the data folder)");
    cli.add_option("--report", options.reportFile, "Write one JSON object per line for each event of the run");
    cli.add_option("--server", options.server, "The room server for online play, HOST:PORT (overrides content/network.json)");
    cli.add_flag("--quiet", options.quiet, "No progress on standard output");
    std::string windowSize;
    cli.add_option("--window", windowSize, "The window's size in pixels, WxH (default 1280x720)")
        ->check([](const std::string& text) -> std::string {
            int w = 0, h = 0;
            char end = 0;
            if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &end) != 2 || w < 160 || h < 120 || w > 16384 || h > 16384)
                return "must be WIDTHxHEIGHT in pixels, from 160x120 to 16384x16384, e.g. 1280x720";
            return "";
        });
    cli.add_flag("--fullscreen", options.fullscreen, "Fill the screen");
    auto* screenshot = cli.add_option("--screenshot", options.screenshotFile, "Write a PNG of the window once, then go on");
    cli.add_option("--screenshot-at", options.screenshotAt, "When to take the screenshot, in seconds since start")
        ->check(CLI::NonNegativeNumber)
        ->needs(screenshot);
    CLI11_PARSE(cli, argc, argv);
    if (!windowSize.empty()) std::sscanf(windowSize.c_str(), "%dx%d", &options.windowWidth, &options.windowHeight);
    if (options.headless && (!windowSize.empty() || options.fullscreen || !options.screenshotFile.empty())) {
        std::fprintf(stderr, "tumblerun: --window, --fullscreen and --screenshot need a window: leave out --headless\n");
        return GameApp::Failure;
    }
    return GameApp(options, WindowRunner::Open).Run();
}
