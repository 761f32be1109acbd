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

}  // namespace
