/*
 * Starts the app as a separate run with chosen command lines and judges it by exit code, printed
 * output and report. One table-driven test feeds it bad values and clashing flags and expects a
 * short refusal before any event is reported. The other two cover accepted input: the largest
 * seed, and the help text. Each test has its own temporary data folder.
 */
#include <gtest/gtest.h>

#include "AppRun.h"

namespace {

// One refused command line. A flag and its value are separate arguments, and a case may hold two
// flags when only their combination is wrong, as with --audio-out and --mute.
struct BadFlag {
    std::vector<std::string> flags;
    const char* named;  // what the message must name
};

// Every flag is checked at start: a plain message naming the flag, exit 2, and nothing played.
TEST(AppFlags, EveryBadFlagIsRefusedAtStartWithItsNameAndExit2) {
    TempFolder data("tumblerun-flags");
    const BadFlag cases[] = {
        {{"--max-game-seconds", "nan"}, "--max-game-seconds"},
        {{"--max-game-seconds", "inf"}, "--max-game-seconds"},
        {{"--max-game-seconds", "0"}, "--max-game-seconds"},
        {{"--max-game-seconds", "-5"}, "--max-game-seconds"},
        {{"--max-game-seconds", "1e999"}, "--max-game-seconds"},
        {{"--max-game-seconds", "10s"}, "--max-game-seconds"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--seed", "1.5"}, "--seed"},
        {{"--seed", " 7"}, "--seed"},
        {{"--seed", "0x10"}, "--seed"},
        {{"--runs", "-1"}, "--runs"},
        {{"--runs", "2.5"}, "--runs"},
        {{"--runs", "99999999999"}, "--runs"},
        {{"--runs", "1e400"}, "--runs"},
        {{"--mode", "solo"}, "--mode"},
        {{"--until-scene", "NoSuchScene"}, "NoSuchScene"},
        {{"--until-scene", ""}, "--until-scene"},
        {{"--content", "/no/such/folder"}, "--content"},
        {{"--report", ""}, "--report"},
        {{"--no-such-flag"}, "--no-such-flag"},
        {{"--audio-out", ""}, "--audio-out"},
        {{"--audio-out", "run.wav", "--mute"}, "--mute"},
        {{"--window", "10x10"}, "--window"},
        {{"--screenshot-at", "nan", "--screenshot", "a.png"}, "--screenshot-at"},
        {{"--fullscreen"}, "--fullscreen"},  // with --headless: there is no window to fill
    };
    for (const BadFlag& bad : cases) {
        std::string shown;
        // Brackets keep an empty or space-led value visible in a failure: "--seed", " 7" shows as
        // [--seed] [ 7].
        for (const auto& f : bad.flags) shown += "[" + f + "] ";
        SCOPED_TRACE(shown);
        std::vector<std::string> args{"--headless", "--autoplay", "--data-dir", data.path().string()};
        // The bad flags join a valid headless command line, which is what makes --fullscreen a
        // clash.
        args.insert(args.end(), bad.flags.begin(), bad.flags.end());
        AppRun run = AppRun::Start(args, data.path() / "report.jsonl");
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(bad.named), std::string::npos) << run.output;
        EXPECT_LT(run.output.size(), 300u) << run.output;  // no wall of digits
        EXPECT_TRUE(run.report.empty());
    }
}

// 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value; one more is among the
// refused seeds above. Stopping at LoadingScreen, the first scene, keeps the run short.
TEST(AppFlags, SeedsTakeTheFull64Bits) {
    TempFolder data("tumblerun-seed");
    AppRun run = AppRun::Start({"--headless", "--seed", "18446744073709551615", "--until-scene", "LoadingScreen",
                                "--data-dir", data.path().string(), "--quiet"},
                               data.path() / "report.jsonl");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(AppFlags, HelpShowsDefaultsAndExitCodes) {
    TempFolder data("tumblerun-help");
    AppRun run = AppRun::Start({"--help"}, data.path() / "report.jsonl");
    EXPECT_EQ(run.exitCode, 0);
    // These are matched literally, spaces included, so changing a default or the layout of the
    // exit code list means changing them here too.
    for (const char* text : {"--max-game-seconds S=3600", "--seed N=1", "--mode MODE=offline", "0: no limit",
                             "Exit codes:", "  3  ", "  4  the data folder is in use"})
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
}

}  // namespace
