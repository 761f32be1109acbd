#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/server/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRunMs = 240000;  // a course takes about a minute of race; the whole run stays well inside

std::vector<nlohmann::json> ReadReport(const fs::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

std::vector<nlohmann::json> Events(const std::vector<nlohmann::json>& report, const std::string& event) {
    std::vector<nlohmann::json> found;
    for (const auto& line : report)
        if (line["event"] == event) found.push_back(line);
    return found;
}

// The events once the game was in a room: a player eliminated in the training course plays it
// again on the next start, before going online.
std::vector<nlohmann::json> Online(const std::vector<nlohmann::json>& report) {
    std::vector<nlohmann::json> online;
    for (const auto& line : report)
        if (!online.empty() || line["event"] == "room_joined") online.push_back(line);
    return online;
}

// The real server and three real games over UDP on 127.0.0.1, each game a returning player (its
// training played once beforehand) with a fixed seed, playing one online round on the autopilot.
class OnlineRun : public testing::Test {
protected:
    // Of this process: other checkouts on the machine run the same cases at the same time.
    fs::path folder = fs::temp_directory_path() /
                      ("tumblerun-online-" + std::to_string(getpid()) + "-" +
                       std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::unique_ptr<ChildProcess> server;
    std::string address;
    std::vector<std::unique_ptr<ChildProcess>> games;

    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directories(folder);
        // First runs go to the training course; play it now, offline and unhurried by a room.
        for (int i = 1; i <= 3; ++i) {
            ChildProcess training({TUMBLERUN_APP, "--headless", "--autoplay", "--quiet", "--until-scene", "Lobby",
                                   "--seed", std::to_string(i), "--data-dir", Data(i).string()});
            ASSERT_EQ(training.WaitForExit(60000), 0) << training.output();
        }
        server = std::make_unique<ChildProcess>(
            std::vector<std::string>{TUMBLERUN_SERVER, "--port", "0", "--bind", "127.0.0.1"});
        auto listening = server->WaitForLine("listening on 127.0.0.1:", 5000);
        ASSERT_TRUE(listening) << server->output();
        address = listening->substr(listening->find("127.0.0.1:"));
        address = address.substr(0, address.find_first_not_of("0123456789.:"));
    }
    void TearDown() override {
        games.clear();
        server.reset();
        if (!HasFailure()) fs::remove_all(folder);
    }

    fs::path Data(int i) const { return folder / ("game" + std::to_string(i)); }
    fs::path Report(int i) const { return folder / ("report" + std::to_string(i) + ".jsonl"); }

    void StartGame(int i) {
        games.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
            TUMBLERUN_APP, "--headless", "--autoplay", "--mode", "online", "--server", address, "--seed",
            std::to_string(i), "--name", "Runner" + std::to_string(i), "--data-dir", Data(i).string(), "--report",
            Report(i).string(), "--rounds", "1", "--ad-fill", "0", "--max-game-seconds", "400"}));
    }

    // The first game makes the room; the others join it while its master client adds bots.
    void MeetInOneRoom() {
        StartGame(1);
        ASSERT_TRUE(games[0]->WaitForLine("joined room", 20000)) << games[0]->output();
        StartGame(2);
        StartGame(3);
        for (size_t g = 0; g < 3; ++g)
            ASSERT_TRUE(games[g]->WaitForLine("round 1 on Level_4_candy_new", 60000)) << games[g]->output();
    }

    // Everyone who took part in the round saw it end alike; the qualified went on to one course
    // and the eliminated came back to the lobby.
    void ExpectOneRoundAlike(const std::vector<int>& players) {
        std::set<std::string> rooms, nextCourses;
        std::optional<int> quota, qualified;
        for (int i : players) {
            const auto report = Online(ReadReport(Report(i)));
            SCOPED_TRACE("game " + std::to_string(i));
            const auto joined = Events(report, "room_joined");
            ASSERT_FALSE(joined.empty());
            rooms.insert(joined.back()["room"].get<std::string>());
            const auto started = Events(report, "round_started");
            ASSERT_FALSE(started.empty());
            EXPECT_EQ(started.front()["course"], "Level_4_candy_new");
            EXPECT_EQ(started.front()["round"], 1);
            EXPECT_EQ(started.front()["people"], 3);
            EXPECT_EQ(started.front()["bots"], 17);
            const auto ended = Events(report, "round_ended");
            ASSERT_EQ(ended.size(), 1u) << games[static_cast<size_t>(i - 1)]->output();
            if (quota) {
                EXPECT_EQ(ended[0]["quota"], *quota);
            }
            if (qualified) {
                EXPECT_EQ(ended[0]["qualified"], *qualified);
            }
            quota = ended[0]["quota"].get<int>();
            qualified = ended[0]["qualified"].get<int>();
            const std::string last = Events(report, "scene_loaded").back()["scene"];
            if (ended[0]["player_qualified"].get<bool>()) {
                EXPECT_NE(last, "Lobby");
                EXPECT_NE(last, "Level_4_candy_new") << "the next course is never the one just played";
                nextCourses.insert(last);
            } else {
                EXPECT_EQ(last, "Lobby");
            }
        }
        EXPECT_EQ(rooms.size(), 1u) << "everyone met in one room";
        EXPECT_EQ(quota, 15);
        EXPECT_EQ(qualified, 15);
        EXPECT_LE(nextCourses.size(), 1u) << "the qualified went on to one course";
    }
};

TEST_F(OnlineRun, ThreeGamesMeetRaceRoundOneWithSeventeenBotsAndGoTheirWays) {
    MeetInOneRoom();
    for (size_t g = 0; g < 3; ++g) EXPECT_EQ(games[g]->WaitForExit(kRunMs), 0) << games[g]->output();
    ExpectOneRoundAlike({1, 2, 3});
    server->Signal(SIGTERM);
    EXPECT_EQ(server->WaitForExit(5000), 0) << server->output();
}

// The master client dies mid-race: a remaining game becomes master client, the bots run on under
// it, and the round ends by the quota for both.
TEST_F(OnlineRun, WhenTheMasterClientIsKilledMidRaceAnotherTakesOverAndTheRoundEnds) {
    MeetInOneRoom();
    // Ten seconds into the race (the countdown takes four): no line says so, so wait that long for none.
    games[0]->WaitForLine("a line no game writes", 14000);
    games[0]->Signal(SIGKILL);
    EXPECT_FALSE(games[0]->WaitForExit(5000)) << "killed, it has no exit code";
    for (size_t g = 1; g < 3; ++g) EXPECT_EQ(games[g]->WaitForExit(kRunMs), 0) << games[g]->output();
    ExpectOneRoundAlike({2, 3});
    int switched = 0;
    for (int i : {2, 3}) switched += !Events(ReadReport(Report(i)), "master_switched").empty();
    EXPECT_EQ(switched, 2) << "both heard of the new master client";
    server->Signal(SIGTERM);
    EXPECT_EQ(server->WaitForExit(5000), 0) << server->output();
}

}  // namespace
