/*
 * Checks how the app starts and stops by running it against prepared data folders. The cases are a
 * fresh folder, one with a saved preference, an overlay with an unknown component and a game-time
 * limit that runs out. Each prepares its folder before AppRun::Start, which returns after the app
 * has ended, and then looks at the exit code, the report and the output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "AppRun.h"
#include "engine/storage/KeyValueStore.h"

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(AppBoot, FreshFolderGoesFromTheBootBarToTheTrainingCourse) {
    TempFolder data("tumblerun-fresh");
    AppRun run = AppRun::Start({"--headless", "--autoplay", "--until-scene", "Level_training", "--data-dir",
                                data.path().string(), "--seed", "3"},
                               data.path() / "report.jsonl");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The whole list is compared, so an extra scene or a repeated load fails as well as a missing
    // one.
    EXPECT_EQ(run.ScenesLoaded(), (std::vector<std::string>{"LoadingScreen", "Level_training"}));
    // The cloud sign-in answered within the first frames: the bar ran its 100 units at 20 a second
    // without waiting at 30 for the count-down.
    EXPECT_NEAR(run.report.back().at("t").get<double>(), 5.0, 0.1);
    EXPECT_TRUE(std::filesystem::exists(data.path() / "prefs.sqlite"));
    EXPECT_NE(run.output.find("scene Level_training"), std::string::npos) << run.output;
}

TEST(AppBoot, ReturningPlayerGoesStraightToTheLobby) {
    TempFolder data("tumblerun-returning");
    {
        // The store lives in this inner block so that it is gone before the app opens the same
        // file.
        auto store = KeyValueStore::Open(data.path() / "prefs.sqlite");
        ASSERT_TRUE(store) << store.ErrorMessage();
        // This one key makes the difference from the fresh folder: with it the run must reach the
        // lobby without loading the training course.
        store.Value()->SetString("game", "played");
    }
    AppRun run = AppRun::Start({"--headless", "--autoplay", "--until-scene", "Lobby", "--data-dir",
                                data.path().string(), "--quiet"},
                               data.path() / "report.jsonl");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(Contains(run.ScenesLoaded(), "Level_training"));
    EXPECT_EQ(run.ScenesLoaded().back(), "Lobby");
    EXPECT_TRUE(run.output.empty()) << run.output;  // --quiet
}

TEST(AppBoot, RefusesBadContentWithItsMessageAndAnErrorExit) {
    TempFolder data("tumblerun-badcontent");
    std::filesystem::create_directories(data.path() / "overlay" / "scenes");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when the app reads it. The message must name both the file and the unknown component.
    std::ofstream(data.path() / "overlay" / "scenes" / "Lobby.json")
        << R"({"objects": [{"name": "X", "components": [{"component": "NoSuchThing"}]}]})";
    AppRun run = AppRun::Start({"--headless", "--autoplay", "--data-dir", data.path().string(), "--content",
                                (data.path() / "overlay").string()},
                               data.path() / "report.jsonl");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("Lobby.json"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("NoSuchThing"), std::string::npos) << run.output;
}

TEST(AppBoot, GameTimeLimitIsAnErrorExit) {
    TempFolder data("tumblerun-limit");
    // The boot bar alone takes 100 / 20 = 5 seconds of game time, so a limit of 2 runs out before
    // the lobby can be reached. Exit 3 tells this apart from the 2 given for refused content.
    AppRun run = AppRun::Start({"--headless", "--autoplay", "--until-scene", "Lobby", "--max-game-seconds", "2",
                                "--data-dir", data.path().string()},
                               data.path() / "report.jsonl");
    EXPECT_EQ(run.exitCode, 3) << run.output;
    EXPECT_NE(run.output.find("--max-game-seconds"), std::string::npos) << run.output;
}

}  // namespace
