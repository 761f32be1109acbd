/*
 * Runs the app as a child process in temporary data folders and checks the analytics files and
 * logs it leaves there. The offline test derives the expected events from the run's own report, so
 * it does not depend on which courses were drawn. The sign-in test runs twice over one folder to
 * see what is remembered, and the last test makes the cloud fail on purpose. The small readers at
 * the top turn a file that can't be opened into an empty result, which the checks then judge.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "AppRun.h"

namespace {

using nlohmann::json;

// Parses one JSON value a line. A broken line fails the test but is still appended as a discarded
// value, so the line count stays true to the file.
std::vector<json> Lines(const std::filesystem::path& file) {
    std::vector<json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // The false turns exceptions off: bad text comes back as a discarded value, and the check
        // below can print the file and the line.
        json parsed = json::parse(line, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << file << ": " << line;  // never a half-written line
        lines.push_back(std::move(parsed));
    }
    return lines;
}

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text after the first occurrence of `prefix` up to the end of its line.
std::string After(const std::string& text, const std::string& prefix) {
    // For "id: 42\nnext" and the prefix "id: ", the start is 4 and the line break is at 6, so two
    // characters, "42", come back. On a last line without a break the length becomes huge and
    // substr stops at the end of the text.
    const size_t at = text.find(prefix);
    if (at == std::string::npos) return "";
    const size_t start = at + prefix.size();
    return text.substr(start, text.find('\n', start) - start);
}

// The id is the course's position in this list, so the order matters. An unlisted course gives -1,
// which then shows up in the expected events.
int LevelId(const std::string& course) {
    const std::vector<std::string> courses{"zarnu_MAP", "Level_5_hex", "Level_4_candy_new"};
    for (size_t i = 0; i < courses.size(); ++i)
        if (courses[i] == course) return static_cast<int>(i);
    return -1;
}

// A whole first run offline: the training course reports tutorial events; every course round its
// level start and end with the course's id, in the order the rounds were played.
TEST(AppAnalytics, OfflineRunReportsEveryRoundsStartAndEndWithItsLevelId) {
    TempFolder data("tumblerun-analytics-run");
    AppRun run = AppRun::Start({"--headless", "--autoplay", "--runs", "1", "--seed", "7", "--data-dir",
                                data.path().string(), "--quiet"},
                               data.path() / "report.jsonl");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // Entries have the form event:id, with "-" for an event that carries no id. The tutorial pair
    // comes first because a fresh data folder starts with the training.
    std::vector<std::string> expected{"tutorial_start:-", "tutorial_end:-"};
    for (const auto& e : run.report) {
        const std::string event = e.at("event");
        if (event != "round_started" && event != "round_ended") continue;
        const std::string course = e.at("course");
        // The training's rounds are already covered by the tutorial pair above.
        if (course == "Level_training") continue;
        const std::string id = std::to_string(LevelId(course));
        // A round_started on Level_4_candy_new becomes "level_start:2".
        expected.push_back((event == "round_started" ? "level_start:" : "level_end:") + id);
    }
    // Asks for at least two round events beyond the tutorial pair, so a run without races can't
    // pass by comparing next to nothing.
    ASSERT_GT(expected.size(), 3u);

    const auto analytics = data.path() / "analytics";
    for (const char* service : {"mobile", "attribution"}) {
        std::vector<std::string> seen;
        for (const json& line : Lines(analytics / (std::string(service) + ".jsonl"))) {
            const std::string event = line.at("event");
            // rfind with position 0 matches at the start of the text only, which makes it a prefix
            // test. Events of other kinds are passed over.
            if (event.rfind("level_start", 0) != 0 && event.rfind("level_end", 0) != 0 &&
                event.rfind("tutorial", 0) != 0)
                continue;
            std::string id = "-";
            if (line.contains("parameters")) {
                const json& value = line["parameters"].at("level_id");
                // The mobile service gets the id as a number, attribution as its text.
                if (std::string(service) == "mobile") EXPECT_TRUE(value.is_number_integer()) << line;
                else EXPECT_TRUE(value.is_string()) << line;
                // Both forms are brought to text, so one expected list serves both services.
                id = value.is_string() ? value.get<std::string>() : std::to_string(value.get<int>());
            }
            seen.push_back(event + ":" + id);
        }
        // Comparing whole lists also catches a missing, repeated or misplaced event.
        EXPECT_EQ(seen, expected) << service;
    }

    // The cloud: the app-open report first, then the level events without ids and no tutorial events.
    std::vector<std::string> cloud;
    for (const json& line : Lines(analytics / "cloud.jsonl")) cloud.push_back(line.at("event"));
    ASSERT_FALSE(cloud.empty());
    EXPECT_EQ(cloud.front(), "app_open");
    EXPECT_EQ(std::count(cloud.begin(), cloud.end(), "app_open"), 1);
    // Two entries are the tutorial pair and each round adds a start and an end: 8 expected entries
    // mean (8 - 2) / 2 = 3 level starts.
    EXPECT_EQ(std::count(cloud.begin(), cloud.end(), "level_start"), static_cast<long>(expected.size() - 2) / 2);
    EXPECT_EQ(std::count(cloud.begin(), cloud.end(), "tutorial_start"), 0);
}

// The two runs share a data folder, and that is how the second can find the user the first one
// made. Their logs and reports have separate names, so each run's lines can be read alone.
TEST(AppAnalytics, FirstRunSignsInAnonymouslyAndTheNextFindsTheSameUser) {
    TempFolder data("tumblerun-signin");
    auto args = [&](const char* log) {
        return std::vector<std::string>{"--headless",    "--autoplay",
                                        "--until-scene", "Level_training",
                                        "--data-dir",    data.path().string(),
                                        "--log-file",    (data.path() / log).string(),
                                        "--quiet"};
    };
    AppRun first = AppRun::Start(args("first.txt"), data.path() / "first.jsonl");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::string log = Read(data.path() / "first.txt");
    const std::string id = After(log, "Successfully signed in: ");
    // A missing sign-in line makes After return an empty id, which fails here; otherwise two empty
    // ids could match below.
    EXPECT_EQ(id.size(), 36u) << log;

    AppRun second = AppRun::Start(args("second.txt"), data.path() / "second.jsonl");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const std::string again = Read(data.path() / "second.txt");
    EXPECT_EQ(After(again, "User already signed in: "), id) << again;
    EXPECT_EQ(again.find("Successfully signed in: "), std::string::npos);

    auto cloud = Lines(data.path() / "analytics" / "cloud.jsonl");
    // Two lines after two runs also show that the second run adds to the file instead of replacing
    // it. The assertion has to stop the test on a wrong count, since cloud[1] is read next.
    ASSERT_EQ(cloud.size(), 2u);  // one app-open report a run
    EXPECT_EQ(cloud[1]["parameters"]["version"], TUMBLERUN_VERSION);
}

// A failed sign-in leaves no app-open report, while failed dependencies still leave one; in both
// cases the game must reach the training scene and exit with 0.
TEST(AppAnalytics, CloudFailuresAreLoggedAndTheGameStillStarts) {
    struct Case {
        const char* fail;
        const char* logged;
        size_t appOpens;
    };
    for (const Case& c : {Case{"auth", "Anonymous sign-in failed: ", 0},
                          Case{"deps", "Could not resolve all cloud dependencies: ", 1}}) {
        // A folder for each case keeps one case's cloud file out of the other's count.
        TempFolder data(std::string("tumblerun-cloudfail-") + c.fail);
        AppRun run = AppRun::Start({"--headless", "--autoplay", "--until-scene", "Level_training", "--cloud-fail",
                                    c.fail, "--data-dir", data.path().string()},
                                   data.path() / "report.jsonl");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(c.logged), std::string::npos) << run.output;  // errors reach standard error
        // A cloud file that was not written reads as no lines, which satisfies the count of 0.
        EXPECT_EQ(Lines(data.path() / "analytics" / "cloud.jsonl").size(), c.appOpens) << c.fail;
        // Either way the boot controller was told at once.
        EXPECT_NEAR(run.report.back().at("t").get<double>(), 5.0, 0.1) << c.fail;
    }
    TempFolder data("tumblerun-cloudfail-bad");
    // A value the option doesn't know must end the app with code 2 and a message naming the
    // option.
    AppRun bad = AppRun::Start({"--headless", "--cloud-fail", "network", "--data-dir", data.path().string()},
                               data.path() / "report.jsonl");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("--cloud-fail"), std::string::npos) << bad.output;
}

}  // namespace
