#include <gtest/gtest.h>

#include "AppRun.h"
#include "engine/storage/KeyValueStore.h"

namespace {

// A whole first run, played by the autopilot: boot, training, its reward, the lobby, up to four
// offline rounds, and back in the lobby with the coins paid.
TEST(AppOfflineRun, FreshInstallPlaysTrainingThenAWholeOfflineRun) {
    TempFolder data("tumblerun-run");
    AppRun run = AppRun::Start({"--headless", "--autoplay", "--runs", "1", "--seed", "7", "--data-dir",
                                data.path().string(), "--quiet"},
                               data.path() / "report.jsonl");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The order of what happened: boot → training (one round) → lobby → courses → lobby.
    std::vector<std::string> scenes = run.ScenesLoaded();
    ASSERT_GE(scenes.size(), 5u);
    EXPECT_EQ(scenes[0], "LoadingScreen");
    EXPECT_EQ(scenes[1], "Level_training");
    EXPECT_EQ(scenes[2], "Lobby");
    EXPECT_EQ(scenes.back(), "Lobby");

    int roundsStarted = 0, roundsEnded = 0, coursesEntered = 0;
    bool lastQualified = true;
    for (const auto& e : run.report) {
        const std::string event = e.at("event");
        if (event == "scene_loaded") {
            std::string scene = e.at("scene");
            if (scene != "LoadingScreen" && scene != "Lobby" && scene != "Level_training") ++coursesEntered;
        } else if (event == "round_started") {
            ++roundsStarted;
        } else if (event == "round_ended") {
            ++roundsEnded;
            EXPECT_LE(e.at("qualified").get<int>(), e.at("quota").get<int>());
            EXPECT_LT(e.at("race_time").get<double>(), 600.0);
            lastQualified = e.at("player_qualified").get<bool>();
        }
    }
    // Training is one round; the run is one to four more, ending at an elimination or after the fourth.
    EXPECT_EQ(roundsStarted, roundsEnded);
    EXPECT_GE(coursesEntered, 1);
    EXPECT_LE(coursesEntered, 4);
    EXPECT_EQ(roundsEnded, coursesEntered + 1);
    if (coursesEntered < 4) {
        EXPECT_FALSE(lastQualified);
    }

    ASSERT_EQ(run.Events().back(), "run_ended");
    const auto& ended = run.report.back();
    const int reward = static_cast<int>(ended.at("reward").get<double>());
    auto store = KeyValueStore::Open(data.path() / "prefs.sqlite");
    ASSERT_TRUE(store) << store.ErrorMessage();
    // 300 for the tutorial, plus the placement reward if the run was won.
    EXPECT_EQ(store.Value()->GetInt("coins"), 300 + reward);
    EXPECT_EQ(ended.at("coins").get<double>(), 300 + reward);
    EXPECT_EQ(store.Value()->GetString("game"), "played");
}

// What `make run` does, twice on one folder: the second run starts in the lobby (the training is
// behind it) and must leave it as the first did. Two runs the second time, so a run that ends in
// the lobby is followed by the next one's Play, and the report keeps them in order.
TEST(AppOfflineRun, SecondRunOnTheSameFolderPlaysToo) {
    TempFolder data("tumblerun-again");
    auto args = [&](const char* seed, const char* runs) {
        return std::vector<std::string>{"--headless", "--autoplay", "--seed", seed, "--runs", runs,
                                        "--data-dir", data.path().string(), "--quiet"};
    };
    AppRun first = AppRun::Start(args("41", "1"), data.path() / "first.jsonl");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // With this seed the second session's second run ends in an elimination.
    AppRun second = AppRun::Start(args("4", "2"), data.path() / "second.jsonl");
    ASSERT_EQ(second.exitCode, 0) << second.output;

    std::vector<std::string> scenes = second.ScenesLoaded();
    ASSERT_GE(scenes.size(), 3u);
    EXPECT_EQ(scenes[0], "LoadingScreen");
    EXPECT_EQ(scenes[1], "Lobby");
    EXPECT_NE(scenes[2], "Lobby");
    // Every arrival back in the lobby ends a run before anything else loads.
    int runsEnded = 0;
    bool runOpen = false;
    for (size_t i = 0; i < second.report.size(); ++i) {
        const auto& e = second.report[i];
        if (e.at("event") == "run_ended") {
            EXPECT_TRUE(runOpen) << "line " << i;
            runOpen = false;
            ++runsEnded;
        } else if (e.at("event") == "scene_loaded" && i > 1) {
            EXPECT_FALSE(runOpen && e.at("scene") != "Lobby") << "a scene loaded before the run ended, line " << i;
            if (e.at("scene") == "Lobby") runOpen = true;
        }
    }
    EXPECT_EQ(runsEnded, 2);
}

}  // namespace
