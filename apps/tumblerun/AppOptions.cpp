/*
 * Fills an AppOptions from the command line and tells the caller whether to go on. Parse registers
 * the flags in four groups, lets CLI11 read them, then has Check convert and cross-check the
 * values. Numbers arrive as text in a FlagTexts, so they can be parsed strictly and quoted in the
 * error message; the other flags are bound straight to the options. No value means go on, and a
 * value is the exit code to end with. The options may be half filled after a failure, so they
 * count only when no code came back.
 */
#include "AppOptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>

#include <fmt/core.h>
#include <CLI/CLI.hpp>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/transport/NetworkSettings.h"

namespace {

// Printed as it stands below the flags by --help. Parse returns the 2 of this table for a bad
// flag, so the text and that return value have to change together.
constexpr const char* kExitCodes = R"(Exit codes:
  0  the goal was met (--until-scene, --runs, --rounds), or the game was quit
  1  a file or folder could not be read or written (data folder, saved data, log, report)
  2  a bad flag, or bad content (the message names the file and the place in it)
  3  --max-game-seconds of game time passed before the goal
  4  the data folder is in use by another running game)";

// Whole decimal digits only: no sign, no spaces, nothing after.
template <typename T>
bool ParseWhole(const std::string& text, T& value) {
    // from_chars takes a minus sign for signed types, so the first character is tested here to
    // refuse "-1". The empty test comes first because front() needs a character.
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // "12x" stops before the end and a number too large for T gives an error, so both are refused.
    // After "12x" the value already holds 12, so callers must go by the result.
    return error == std::errc() && stop == end;
}

// The value as the message shows it: long values are cut, so a message never floods the terminal.
std::string Shown(const std::string& text) {
    // The limit counts bytes, not characters.
    constexpr size_t kShown = 40;
    return "'" + (text.size() > kShown ? text.substr(0, kShown) + "…" : text) + "'";
}

// Returns false in every case, so Check can print the reason and fail in one statement.
bool BadFlag(const std::string& message) {
    std::fprintf(stderr, "tumblerun: %s\nRun 'tumblerun --help' for the flags.\n", message.c_str());
    return false;
}

// The raw text of the flags that need strict parsing. An empty string does not tell whether a flag
// was given; cli.count does.
struct FlagTexts {
    std::string rounds;
    std::string runs, maxGameSeconds, seed, window, screenshotAt, adFill, adSeconds;
};

// A finite number at least `least`, the whole text.
bool ParseNumber(const std::string& text, double least, double& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [stop, error] = std::from_chars(begin, end, value);
    // from_chars also reads "inf" and "nan", which isfinite turns away. The value is stored before
    // it is compared, so a number below `least` is refused but still written.
    return error == std::errc() && stop == end && std::isfinite(value) && value >= least;
}

// A name the room service carries: UTF-8, 1 to kMaxNickNameChars characters, none of them control
// characters (a name is shown as it is, in a line of its own).
bool NameIsFit(const std::string& name) {
    size_t characters = 0;
    // The loop counts characters while the body moves i on by bytes: the two bytes C3 A9 raise
    // `characters` by one and i by two.
    for (size_t i = 0; i < name.size(); ++characters) {
        const auto c = static_cast<unsigned char>(name[i]);
        // The leading bits of the first byte give the length: 0xC3 >> 5 is 0x6, so two bytes. A
        // continuation byte in first place matches none of the patterns and gets 0.
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Tested before the loop below reads the bytes that follow, so a sequence cut off at the
        // end of the name is never read past it.
        if (length == 0 || i + length > name.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(name[i + k]) >> 6) != 0x2) return false;
        if (length == 1 && (c < 0x20 || c == 0x7F)) return false;
        i += length;
    }
    // An empty name skips the loop and fails here with 0 characters.
    return characters >= 1 && characters <= NetLimits::kMaxNickNameChars;
}

// Stops at the first problem, so a run prints one message even when several flags are wrong. Most
// tests ask cli.count first: a flag left out keeps its default, and its empty FlagTexts string
// would not parse. It may run only after cli.parse, which fills both the counts and the texts.
bool Check(const FlagTexts& texts, const CLI::App& cli, AppOptions& options) {
    if (options.mode != "offline" && options.mode != "online" && options.mode != "tournament")
        return BadFlag("--mode: " + Shown(options.mode) + " is not a mode: use offline, online or tournament");
    if (!options.cloudFail.empty() && options.cloudFail != "auth" && options.cloudFail != "deps")
        return BadFlag("--cloud-fail: " + Shown(options.cloudFail) + " is not a cloud step: use auth or deps");
    // An empty name would look the same as no flag at all, and the run would go on without the
    // goal that was asked for.
    if (cli.count("--until-scene") && options.untilScene.empty())
        return BadFlag("--until-scene: the scene name is empty");
    if (cli.count("--runs") && !ParseWhole(texts.runs, options.runs))
        return BadFlag(fmt::format("--runs: {} is not a whole number from 0 to {} (0: no limit)", Shown(texts.runs),
                                   std::numeric_limits<int>::max()));
    // ParseNumber's lower bound includes the bound itself, so 0 needs a test of its own.
    if (cli.count("--max-game-seconds") &&
        (!ParseNumber(texts.maxGameSeconds, 0, options.maxGameSeconds) || options.maxGameSeconds <= 0))
        return BadFlag("--max-game-seconds: " + Shown(texts.maxGameSeconds) + " is not a number of seconds above 0");
    if (cli.count("--seed") && !ParseWhole(texts.seed, options.seed))
        return BadFlag(fmt::format("--seed: {} is not a whole number from 0 to {}", Shown(texts.seed),
                                   std::numeric_limits<uint64_t>::max()));
    // The upper bound is compared once the text has parsed: "1.5" is a number and fails only at
    // the second test.
    if (cli.count("--ad-fill") && (!ParseNumber(texts.adFill, 0, options.adFill) || options.adFill > 1))
        return BadFlag("--ad-fill: " + Shown(texts.adFill) + " is not a share from 0 to 1");
    if (cli.count("--ad-seconds") && (!ParseNumber(texts.adSeconds, 0, options.adSeconds) || options.adSeconds > 600))
        return BadFlag("--ad-seconds: " + Shown(texts.adSeconds) + " is not a number of seconds from 0 to 600");
    if (cli.count("--buy-pack") && options.buyPack.empty()) return BadFlag("--buy-pack: the product id is empty");
    if (cli.count("--buy-pack") && !options.autoplay)
        return BadFlag("--buy-pack needs --autoplay: the autopilot buys it");
    // An empty string in these options can't be told from a flag left out, so a path given as ""
    // (a script's unset variable, say) is refused instead of dropped.
    for (const char* flag :
         {"--data-dir", "--content", "--log-file", "--report", "--trace", "--screenshot", "--audio-out"}) {
        if (cli.count(flag) && cli.get_option(flag)->as<std::string>().empty())
            return BadFlag(std::string(flag) + ": the path is empty");
    }
    if (cli.count("--window")) {
        const size_t x = texts.window.find('x');
        // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" leaves "720x2",
        // which is no whole number. The test for npos has to come first, as substr(x + 1) would
        // wrap round to the start of the text.
        const bool parsed = x != std::string::npos && ParseWhole(texts.window.substr(0, x), options.windowWidth) &&
                            ParseWhole(texts.window.substr(x + 1), options.windowHeight);
        // The sizes are compared only if both parts parsed; otherwise they may still hold the
        // defaults.
        if (!parsed || options.windowWidth < 160 || options.windowHeight < 120 || options.windowWidth > 16384 ||
            options.windowHeight > 16384)
            return BadFlag("--window: " + Shown(texts.window) +
                           " is not WIDTHxHEIGHT in pixels from 160x120 to 16384x16384, e.g. 1280x720");
    }
    if (cli.count("--screenshot-at")) {
        // Comes before the number is parsed, so a lone --screenshot-at is told about the flag it
        // needs, whatever its value.
        if (!cli.count("--screenshot")) return BadFlag("--screenshot-at needs --screenshot");
        if (!ParseNumber(texts.screenshotAt, 0, options.screenshotAt))
            return BadFlag("--screenshot-at: " + Shown(texts.screenshotAt) + " is not a number of seconds from 0");
    }
    // The window size has a default, so its value can't show whether --window was typed; the count
    // can.
    if (options.headless && (cli.count("--window") || options.fullscreen || cli.count("--screenshot")))
        return BadFlag("--window, --fullscreen and --screenshot need a window: leave out --headless");
#ifdef __EMSCRIPTEN__
    // The page's sound is the browser's own mix (Web Audio), which the game cannot read back.
    if (!options.audioOut.empty())
        return BadFlag("--audio-out: the page plays its sound through the browser and records none");
#endif
    // With the two tests below, a sound file needs a headless run that is not muted.
    if (!options.audioOut.empty() && !options.headless)
        return BadFlag("--audio-out records a headless run (a window plays its sound): add --headless");
    if (!options.audioOut.empty() && options.mute)
        return BadFlag("--audio-out and --mute: a muted run has nothing to record");
    if (cli.count("--rounds") && !ParseWhole(texts.rounds, options.rounds))
        return BadFlag(fmt::format("--rounds: {} is not a whole number from 0 to {} (0: no limit)", Shown(texts.rounds),
                                   std::numeric_limits<int>::max()));
    // Only a name typed here is tested; without the flag, options.name stays as the caller set it.
    if (cli.count("--name") && !NameIsFit(options.name))
        return BadFlag(fmt::format("--name: {} is not a name: 1 to {} characters of UTF-8 text, no control characters",
                                   Shown(options.name), NetLimits::kMaxNickNameChars));
    if (cli.count("--server")) {
        // This object is only a trial: it shows whether SetServer accepts the address and supplies
        // the message if not. options.server keeps the text as typed.
        NetworkSettings server;
        if (auto set = server.SetServer(options.server); !set) return BadFlag(set.ErrorMessage());
    }
    // With an error code is_directory does not throw: a path that does not exist or can't be
    // examined gives false and the same message as a plain file.
    std::error_code ec;
    if (!options.contentDir.empty() && !std::filesystem::is_directory(options.contentDir, ec))
        return BadFlag("--content: " + Shown(options.contentDir) + " is not a folder");
    return true;
}

// What is played and for how long.
void AddPlayFlags(CLI::App& cli, AppOptions& options, FlagTexts& texts) {
    cli.add_flag("--headless", options.headless,
                 "No window: each frame advances 1/60 s of game time as fast as it can");
    cli.add_flag("--autoplay", options.autoplay, "An autopilot answers the menus and popups and plays the runs");
    cli.add_option("--mode", options.mode, "The mode the autopilot picks in the lobby: offline, online or tournament")
        ->type_name("MODE")
        ->default_str(options.mode);
    cli.add_option("--until-scene", options.untilScene, "End (exit 0) once this scene has loaded")->type_name("SCENE");
    // default_str only feeds the help text. The bound string stays empty without the flag, and the
    // default in force is the one already in options.runs.
    cli.add_option("--runs", texts.runs,
                   "End (exit 0) after this many runs, each from leaving the lobby to arriving back; 0: no limit")
        ->type_name("N")
        ->default_str(std::to_string(options.runs));
    cli.add_option("--max-game-seconds", texts.maxGameSeconds, "Game time allowed before the goal; reaching it exits 3")
        ->type_name("S")
        ->default_str(fmt::format("{}", options.maxGameSeconds));
    cli.add_option("--seed", texts.seed, "Random seed, 0 to 2^64-1: the same seed and data folder give the same run")
        ->type_name("N")
        ->default_str(std::to_string(options.seed));
}

// The files and folders of a run, the server and the player's name.
void AddFileFlags(CLI::App& cli, AppOptions& options, FlagTexts& texts) {
    // The default shown is a description, not a value: without the flag dataDir stays as it was on
    // entry.
    cli.add_option("--data-dir", options.dataDir, "Where the game keeps prefs.sqlite, log.txt and the rest")
        ->type_name("DIR")
        ->default_str("$XDG_DATA_HOME/tumblerun");
    cli.add_option("--content", options.contentDir, "A folder laid over the built-in content, file by file")
        ->type_name("DIR");
    cli.add_option("--log-file", options.logFile, "The debug log")
        ->type_name("FILE")
        ->default_str("<data dir>/log.txt");
    cli.add_option("--report", options.reportFile, "Write one JSON object per line for each event of the run")
        ->type_name("FILE");
    cli.add_option("--trace", options.traceFile,
                   "Write each character's position, velocity and state, one CSV line per character and frame")
        ->type_name("FILE");
    cli.add_option("--server", options.server, "The room server for online play (overrides content/network.json)")
        ->type_name("HOST:PORT");
    cli.add_option("--name", options.name,
                   "The player's name, saved as the lobby's name field saves it; the nickname online")
        ->type_name("NAME");
    cli.add_option("--rounds", texts.rounds,
                   "End (exit 0) after this many rounds of runs (the training course is none), once the scene after "
                   "the last (the next course or the lobby) has loaded; 0: no limit")
        ->type_name("N")
        ->default_str(std::to_string(options.rounds));
    cli.add_flag("--quiet", options.quiet, "No progress on standard output");
}

// The simulated services.
void AddServiceFlags(CLI::App& cli, AppOptions& options, FlagTexts& texts) {
    cli.add_option("--ad-fill", texts.adFill, "The share of advert requests the advert service fills, 0 to 1")
        ->type_name("P")
        ->default_str(fmt::format("{}", options.adFill));
    cli.add_option("--ad-seconds", texts.adSeconds, "How long an advert stays on screen; the game is paused meanwhile")
        ->type_name("S")
        ->default_str(fmt::format("{}", options.adSeconds));
    cli.add_option("--buy-pack", options.buyPack,
                   "The coin pack (a product id of store.json) the autopilot buys in the lobby")
        ->type_name("ID");
    // Bound as free text; Check holds the list of accepted steps, so a new step has to be added
    // there and in this help text.
    cli.add_option(
           "--cloud-fail", options.cloudFail,
           "The local cloud fails a step, to try it by hand: auth (every sign-in) or deps (the dependency check)")
        ->type_name("STEP");
}

// The window, the sound and the screenshot.
void AddWindowFlags(CLI::App& cli, AppOptions& options, FlagTexts& texts) {
    cli.add_option("--window", texts.window, "The window's size in pixels")
        ->type_name("WxH")
        ->default_str(fmt::format("{}x{}", options.windowWidth, options.windowHeight));
    cli.add_flag("--fullscreen", options.fullscreen, "Fill the screen");
    cli.add_option("--audio-out", options.audioOut,
                   "Headless: write the sound mix to this WAV file (16-bit stereo, 48 kHz) in game time; the same "
                   "seed gives the same file")
        ->type_name("FILE.wav");
    cli.add_flag("--mute", options.mute, "Play no sound");
    cli.add_option("--screenshot", options.screenshotFile, "Write a PNG of the window once, then go on")
        ->type_name("FILE");
    // The "0" is written out here and does not follow options.screenshotAt, so a change of that
    // default has to be made in both places.
    cli.add_option("--screenshot-at", texts.screenshotAt, "When to take the screenshot, in seconds since start")
        ->type_name("S")
        ->default_str("0");
}

}  // namespace

std::optional<int> AppOptions::Parse(int argc, const char* const* argv, AppOptions& options) {
    CLI::App cli{"Tumblerun: a party race over obstacle courses, four elimination rounds, twenty runners."};
    cli.footer(kExitCodes);
    cli.set_version_flag("--version", std::string("tumblerun ") + TUMBLERUN_VERSION);
    // CLI11 keeps references to these strings and to the options, so both must stay alive and in
    // place until parsing is done.
    FlagTexts texts;
    // In the order --help lists them.
    AddPlayFlags(cli, options, texts);
    AddFileFlags(cli, options, texts);
    AddServiceFlags(cli, options, texts);
    AddWindowFlags(cli, options, texts);
    try {
        // Help and version requests arrive as exceptions derived from ParseError, so their
        // handlers must stand before the general one, or --help would be reported as a bad flag.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Prints the help and returns 0, so the caller ends with success.
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // CLI11 has exit codes of its own for each kind of error; they are replaced by 2, and its
        // message goes out in the same form as those of Check.
        BadFlag(e.what());
        return 2;
    }
    if (!Check(texts, cli, options)) return 2;
    return std::nullopt;
}
