#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "tests/support/OnlineGames.h"

using namespace online_games;

namespace {

// Adverts would only add wall time here: the online end-to-end games show them.
const std::vector<std::string> kOneRound{"--rounds", "1", "--ad-fill", "0"};

int Coins(const ReturningPlayer& player) {
    auto store = KeyValueStore::Open(player.folder() / "prefs.sqlite");
    return store ? store.Value()->GetInt("coins", -1) : -1;
}

constexpr int kRoundMs = 150000;  // lobby, countdown and a race at the wall clock, with room to spare

// Three players of the real game in one room through a lossy network (5 % of datagrams lost,
// 100 ± 30 ms each way, some duplicated and reordered) play a round to its end: every report shows
// the same quota and qualified count, and every process exits 0.
TEST(OnlineRound, ThreePlayersFinishARoundThroughALossyNetwork) {
    Players players = MakePlayers(3, 3);
    for (auto& p : players) ASSERT_TRUE(p->ready());
    auto server = StartServer({"--max-peers", "16"});
    const std::string address = ListeningAddress(*server, "listening on 127.0.0.1:");
    ASSERT_FALSE(address.empty()) << server->output();
    ChildProcess proxy({LOSSY_PROXY, "--to", address, "--port", "0", "--loss", "0.05", "--delay-ms", "100",
                        "--jitter-ms", "30", "--duplicate", "0.01", "--reorder", "0.01", "--seconds", "200"});
    const std::string lossy = ListeningAddress(proxy, "proxy on 127.0.0.1:");
    ASSERT_FALSE(lossy.empty()) << proxy.output();

    auto games = PlayInOneRoom(players, lossy, kOneRound);
    for (size_t i = 0; i < games.size(); ++i) EXPECT_EQ(games[i]->WaitForExit(kRoundMs), 0) << games[i]->output();

    std::set<std::string> rooms;
    std::set<std::pair<int, int>> outcomes;  // quota, qualified
    for (auto& p : players) {
        rooms.insert(p->Room());
        const auto ended = p->Report("round_ended");
        // One round each: an eliminated game that followed the room's next course passes through it.
        ASSERT_EQ(ended.size(), 1u) << p->Log();
        outcomes.insert({ended[0].at("quota").get<int>(), ended[0].at("qualified").get<int>()});
    }
    EXPECT_EQ(rooms.size(), 1u) << "all three must play in one room";
    EXPECT_EQ(outcomes.size(), 1u) << "every client must report the same quota and qualified count";
    EXPECT_EQ(outcomes.begin()->first, 15);

    server->Signal(SIGTERM);
    EXPECT_EQ(server->WaitForExit(3000), 0) << server->output();
    proxy.Signal(SIGTERM);
    auto done = proxy.WaitForLine("forwarded ", 3000);
    ASSERT_TRUE(done);
    long forwarded = 0, dropped = 0;
    ASSERT_EQ(std::sscanf(done->c_str(), "forwarded %ld, dropped %ld", &forwarded, &dropped), 2);
    EXPECT_GT(dropped, forwarded / 40) << *done;
    EXPECT_EQ(proxy.WaitForExit(3000), 0);
}

// One of three players killed in the middle of a round: the others' games see it leave, with its
// character, and finish the round.
TEST(OnlineRound, APlayerKilledMidRoundLeavesAndTheRoundGoesOn) {
    Players players = MakePlayers(3, 3);
    for (auto& p : players) ASSERT_TRUE(p->ready());
    auto server = StartServer({"--max-peers", "16"});
    const std::string address = ListeningAddress(*server, "listening on 127.0.0.1:");
    ASSERT_FALSE(address.empty()) << server->output();
    auto games = PlayInOneRoom(players, address, kOneRound);
    for (auto& g : games) ASSERT_TRUE(g->WaitForLine("round 1 on ", kRoundMs)) << g->output();

    for (auto& p : players) EXPECT_EQ(p->Room(), players[0]->Room());
    games[2]->Signal(SIGKILL);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(games[static_cast<size_t>(i)]->WaitForExit(kRoundMs), 0) << games[static_cast<size_t>(i)]->output();
    for (int i = 0; i < 2; ++i) {
        const ReturningPlayer& p = *players[static_cast<size_t>(i)];
        EXPECT_NE(p.Log().find("left the room; their character is gone"), std::string::npos) << p.Log();
        EXPECT_EQ(p.Report("round_ended").size(), 1u) << p.Log();
    }
    server->Signal(SIGTERM);
    EXPECT_EQ(server->WaitForExit(3000), 0) << server->output();
}

// The server killed in the middle of a round: every game goes back to the lobby without a
// connection, keeps its coins, and connects again once a server is back on the same port.
TEST(OnlineRound, TheServerKilledMidRoundSendsEveryoneToTheLobbyAndTheyReconnect) {
    Players players = MakePlayers(2, 3);
    std::vector<int> coins;
    for (auto& p : players) {
        ASSERT_TRUE(p->ready());
        coins.push_back(Coins(*p));
    }
    auto server = StartServer({"--max-peers", "16"});
    const std::string address = ListeningAddress(*server, "listening on 127.0.0.1:");
    ASSERT_FALSE(address.empty()) << server->output();
    const std::string port = address.substr(address.find(':') + 1);
    auto games = PlayInOneRoom(players, address, kOneRound);
    for (auto& g : games) ASSERT_TRUE(g->WaitForLine("round 1 on ", kRoundMs)) << g->output();

    EXPECT_EQ(players[0]->Room(), players[1]->Room());
    std::vector<size_t> killedAt;
    for (auto& g : games) killedAt.push_back(g->output().size());
    server->Signal(SIGKILL);
    server->WaitForExit(3000);
    // The silence is noticed within seconds: the indicator comes up while the game tries to take its
    // place back, which it gives up once the server's window (20 s) and timeout (10 s) are past,
    // and the lobby loads.
    for (size_t i = 0; i < games.size(); ++i) {
        ChildProcess& g = *games[i];
        EXPECT_TRUE(g.WaitForLine("connection lost: reconnecting", 30000)) << g.output();
        EXPECT_TRUE(g.WaitForLine("no-connection indicator shown", 5000)) << g.output();
        EXPECT_TRUE(g.output().find("scene Lobby", killedAt[i]) != std::string::npos ||
                    g.WaitForLine("scene Lobby", 45000))
            << g.output();
        EXPECT_NE(players[i]->Log().find("disconnected in a course"), std::string::npos) << players[i]->Log();
        EXPECT_EQ(Coins(*players[i]), coins[i]);
    }
    // The lobby tries the dead server and fails (the connect time, 5 s); the indicator stays.
    for (size_t i = 0; i < games.size(); ++i) {
        ChildProcess& g = *games[i];
        EXPECT_TRUE(g.WaitForLine("disconnected: connect-failed", 30000)) << g.output();
        EXPECT_EQ(g.output().find("no-connection indicator hidden", killedAt[i]), std::string::npos) << g.output();
    }

    server = StartServer({"--max-peers", "16"}, port);
    ASSERT_FALSE(ListeningAddress(*server, "listening on 127.0.0.1:").empty()) << server->output();
    // The lobby retries on its own schedule; connected again, the indicator goes.
    for (size_t i = 0; i < games.size(); ++i) {
        EXPECT_TRUE(games[i]->WaitForLine("no-connection indicator hidden", 30000)) << games[i]->output();
        const std::string log = players[i]->Log();
        const size_t first = log.find("Launcher: connected to the master server");
        EXPECT_NE(log.find("Launcher: connected to the master server", first + 1), std::string::npos) << log;
    }
    for (auto& g : games) g->Signal(SIGKILL);
    for (auto& g : games) g->WaitForExit(3000);
    server->Signal(SIGTERM);
    EXPECT_EQ(server->WaitForExit(3000), 0) << server->output();
}

}  // namespace
