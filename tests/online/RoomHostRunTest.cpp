#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/OnlineGames.h"

using namespace online_games;

namespace {

// The real server trusting room hosts, tumblerun-roomhost and real games over UDP on 127.0.0.1.
class RoomHostRun : public testing::Test {
protected:
    std::filesystem::path secretFile;
    std::unique_ptr<ChildProcess> server;
    std::string address;

    void SetUp() override {
        secretFile = std::filesystem::temp_directory_path() /
                     ("tumblerun-roomhost-" + std::to_string(::getpid()) + "-" +
                      testing::UnitTest::GetInstance()->current_test_info()->name() + ".secret");
        std::ofstream(secretFile) << "a-secret-for-the-room-hosts\n";
        server = StartServer({"--room-host-secret", secretFile.string()});
        address = ListeningAddress(*server, "listening on 127.0.0.1:");
        ASSERT_FALSE(address.empty()) << server->output();
    }
    void TearDown() override {
        server.reset();
        std::filesystem::remove(secretFile);
    }

    std::unique_ptr<ChildProcess> StartRoomHosts(int rooms) {
        return std::make_unique<ChildProcess>(std::vector<std::string>{TUMBLERUN_ROOMHOST, "--server", address,
                                                                       "--secret-file", secretFile.string(), "--rooms",
                                                                       std::to_string(rooms)});
    }
    // The server's line for the n-th room host to greet.
    bool HostsGreeted(int connected) {
        return server->WaitForLine("(" + std::to_string(connected) + " connected", 10000).has_value();
    }
};

// Three games race two rounds in a room run by a trusted host; the first to join leaves mid-race.
// The others agree on every round they ran, none ever becomes master client, and the referee takes
// no honest player out.
TEST_F(RoomHostRun, ThreeGamesRaceTwoRoundsAndNoPlayerIsEverMaster) {
    auto hosts = StartRoomHosts(2);
    ASSERT_TRUE(HostsGreeted(2)) << server->output();
    Players players = MakePlayers(3, 1);
    for (size_t i = 0; i < players.size(); ++i) players[i]->name = "Runner" + std::to_string(i + 1);
    auto games = PlayInOneRoom(players, address, {"--rounds", "2", "--max-game-seconds", "500"});
    for (auto& g : games) ASSERT_TRUE(g->WaitForLine("round 1 on Level_4_candy_new", 90000)) << g->output();
    // Mid-race: the countdown is 4 s, the race about a minute.
    ASSERT_FALSE(games[0]->WaitForLine("round 1 on Level_4_candy_new ended", 15000)) << games[0]->output();
    games[0]->Signal(SIGKILL);
    for (size_t g = 1; g < 3; ++g) EXPECT_EQ(games[g]->WaitForExit(400000), 0) << games[g]->output();

    std::map<int, std::vector<nlohmann::json>> roundsEnded;  // by round, each game's
    for (size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE("game " + std::to_string(i + 1));
        const auto joined = players[i]->Report("room_joined");
        ASSERT_FALSE(joined.empty());
        for (const auto& j : joined) EXPECT_NE(j["master"], j["actor"]) << "a player was the room's master";
        EXPECT_TRUE(players[i]->Report("master_switched").empty()) << "the master switch reached a player";
        EXPECT_TRUE(players[i]->Report("room_ended").empty()) << "an honest player was taken out";
        const auto started = players[i]->Report("round_started");
        ASSERT_FALSE(started.empty());
        EXPECT_EQ(started.front()["people"], 3);
        EXPECT_EQ(started.front()["bots"], 17);
        for (const auto& e : players[i]->Report("round_ended")) roundsEnded[e["round"].get<int>()].push_back(e);
    }
    ASSERT_FALSE(roundsEnded[1].empty());
    for (const auto& [round, ended] : roundsEnded)
        for (const auto& e : ended) {
            SCOPED_TRACE("round " + std::to_string(round));
            EXPECT_EQ(e["course"], ended.front()["course"]);
            EXPECT_EQ(e["qualified"], e["quota"]);
            EXPECT_EQ(e["qualified"], ended.front()["qualified"]);
        }
    EXPECT_EQ(server->output().find("taken out of the round"), std::string::npos) << server->output();
    EXPECT_EQ(server->output().find("no room host has a free place"), std::string::npos);
    hosts->Signal(SIGTERM);
    EXPECT_EQ(hosts->WaitForExit(5000), 0) << hosts->output();
}

// The host process killed mid-round: its room's game is back in the lobby with a plain message
// and its coins as they were; the room another host process runs goes on to its end.
TEST_F(RoomHostRun, AKilledHostSendsItsPlayersToTheLobbyAndOtherRoomsGoOn) {
    auto first = StartRoomHosts(1);
    ASSERT_TRUE(HostsGreeted(1)) << server->output();
    Players players = MakePlayers(2, 1);
    auto one = players[0]->Play(address, {"--max-game-seconds", "300"});
    ASSERT_TRUE(one->WaitForLine("round 1 on Level_4_candy_new", 60000)) << one->output();
    // The first room is closed now: the second player makes another, run by the second host.
    auto second = StartRoomHosts(1);
    ASSERT_TRUE(HostsGreeted(2)) << server->output();
    auto two = players[1]->Play(address, {"--rounds", "1", "--max-game-seconds", "300"});
    ASSERT_TRUE(two->WaitForLine("round 1 on Level_4_candy_new", 60000)) << two->output();

    first->Signal(SIGKILL);
    ASSERT_TRUE(one->WaitForLine("the room ended: The room's host is gone", 20000)) << one->output();
    const auto ran = one->WaitForLine("run 1 ended", 10000);
    ASSERT_TRUE(ran) << one->output();
    EXPECT_NE(ran->find("reward 0,"), std::string::npos) << *ran;
    EXPECT_TRUE(server->WaitForLine("room-1 closed: its room host left", 1000)) << server->output();
    one->Signal(SIGTERM);

    EXPECT_EQ(two->WaitForExit(300000), 0) << two->output();
    const auto ended = players[1]->Report("round_ended");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]["qualified"], 15);
    EXPECT_TRUE(players[1]->Report("room_ended").empty());
    second->Signal(SIGTERM);
}

}  // namespace
