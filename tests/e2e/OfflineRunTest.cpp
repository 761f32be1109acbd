#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "AppRun.h"
#include "engine/storage/KeyValueStore.h"

namespace {

// A whole first run, played by the autopilot: boot, training, its reward, the lobby, up to four
// offline rounds, and back in the lobby with the coins paid.
TEST(AppOfflineRun, FreshInstallPlaysTrainingThenAWholeOfflineRun) {
    TempFolder data("tumblerun-run");
    AppRun run = AppRun::Start({"--headless", "--autoplay", "--runs", "1", "--seed", "7", "--data-dir",
                                data.path().string()},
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
            // The progress line says what the report says: rounds from 1, and the same place.
            const std::string line = "round " + std::to_string(e.at("round").get<int>()) + " on " +
                                     e.at("course").get<std::string>() + " ended";
            const std::string outcome = lastQualified ? "you qualified in place " + e.at("place").dump()
                                                      : "you were eliminated";
            EXPECT_NE(run.output.find(line), std::string::npos) << line;
            EXPECT_NE(run.output.find(outcome), std::string::npos) << outcome;
            EXPECT_EQ(e.at("place").is_null(), !lastQualified);
            // What the race looked like: the local player's figures are among everybody's, and
            // the qualifiers finished in order within the race.
            EXPECT_LE(e.at("player_stumbles").get<int>(), e.at("stumbles").get<int>()) << e;
            EXPECT_LE(e.at("player_respawns").get<int>(), e.at("respawns").get<int>()) << e;
            ASSERT_FALSE(e.at("first_finish").is_null()) << "somebody finishes every round: " << e;
            EXPECT_LE(e.at("first_finish").get<double>(), e.at("last_qualifier").get<double>()) << e;
            EXPECT_LE(e.at("last_qualifier").get<double>(), e.at("race_time").get<double>() + 1e-3) << e;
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
    ASSERT_TRUE(ended.at("reward").is_number_integer()) << ended;
    ASSERT_TRUE(ended.at("coins").is_number_integer()) << ended;
    const int reward = ended.at("reward").get<int>();
    const std::string runLine = "run 1 ended: " +
                                (ended.at("place").is_null() ? std::string("no place")
                                                             : "place " + ended.at("place").dump()) +
                                ", reward " + std::to_string(reward) +
                                (ended.at("doubled").get<bool>() ? " (doubled)" : "") + ", coins " +
                                ended.at("coins").dump();
    EXPECT_NE(run.output.find(runLine), std::string::npos) << runLine << "\n" << run.output;
    auto store = KeyValueStore::Open(data.path() / "prefs.sqlite");
    ASSERT_TRUE(store) << store.ErrorMessage();
    // 300 for the tutorial, plus the placement reward if the run was won.
    EXPECT_EQ(store.Value()->GetInt("coins"), 300 + reward);
    EXPECT_EQ(ended.at("coins").get<int>(), 300 + reward);
    EXPECT_EQ(store.Value()->GetString("game"), "played");
}

// What `make run` does, twice on one folder: the second run starts in the lobby (the training is
// behind it) and must leave it as the first did. Two runs the second time, so a run that ends in
// the lobby is followed by the next one's Play, and the report keeps them in order.
TEST(AppOfflineRun, SecondRunOnTheSameFolderPlaysToo) {
    TempFolder data("tumblerun-again");
    auto args = [&](const char* seed, const char* runs) {
        return std::vector<std::string>{"--headless", "--autoplay",         "--seed", seed, "--runs", runs,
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

// The trace follows every character of a race frame by frame: one player among the bots, and each
// velocity the way its position went.
TEST(AppOfflineRun, TheTraceFollowsEveryCharacterOfARace) {
    TempFolder data("tumblerun-trace");
    const std::filesystem::path trace = data.path() / "trace.csv";
    AppRun run = AppRun::Start({"--headless", "--autoplay", "--until-scene", "Lobby", "--seed", "3", "--data-dir",
                                data.path().string(), "--quiet", "--trace", trace.string()},
                               {});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::ifstream in(trace);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "t,course,id,character,player,x,y,z,vx,vy,vz,grounded,stumbling,flying,launched,boost");
    struct Sample {
        double t, x, z;
    };
    std::map<std::string, std::deque<Sample>> seen;
    std::set<std::string> players;
    int moving = 0, agreeing = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
        ASSERT_EQ(f.size(), 16u) << line;
        EXPECT_EQ(f[1], "Level_training");
        if (f[4] == "1") players.insert(f[2]);
        const Sample now{std::stod(f[0]), std::stod(f[5]), std::stod(f[7])};
        const double vx = std::stod(f[8]), vz = std::stod(f[10]);
        auto& history = seen[f[2]];
        // A quarter of a second back, the way it went should be about its velocity now.
        if (!history.empty() && now.t - history.front().t > 0.24 && std::hypot(vx, vz) > 2) {
            const Sample& then = history.front();
            const double dt = now.t - then.t;
            ++moving;
            if (std::hypot((now.x - then.x) / dt - vx, (now.z - then.z) / dt - vz) < 1.5) ++agreeing;
        }
        history.push_back(now);
        while (history.size() > 1 && now.t - history.front().t > 0.25) history.pop_front();
    }
    EXPECT_EQ(players.size(), 1u);
    EXPECT_GE(seen.size(), 2u) << "the bots too";
    EXPECT_GT(moving, 200);
    EXPECT_GT(agreeing, moving * 8 / 10);
}

// A report or log that cannot be written fails the run rather than reporting success.
TEST(AppOfflineRun, AWriteErrorOnTheReportOrTheLogIsAnErrorExit) {
    struct Case {
        const char* flag;
        const char* named;
    };
    for (const Case c : {Case{"--report", "report"}, Case{"--log-file", "log"}, Case{"--trace", "trace"}}) {
        SCOPED_TRACE(c.flag);
        TempFolder data("tumblerun-full");
        std::vector<std::string> args{"--headless",     "--autoplay", "--until-scene",
                                      "Level_training", "--data-dir", data.path().string(),
                                      "--quiet",        c.flag,       "/dev/full"};
        AppRun run = AppRun::Start(args, {});
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("No space left on device"), std::string::npos) << run.output;
    }
}

}  // namespace
