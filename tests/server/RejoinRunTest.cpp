#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/OnlineGames.h"

using namespace online_games;

namespace {

const std::vector<std::string> kOneRound{"--rounds", "1", "--ad-fill", "0"};
constexpr int kRoundMs = 150000;

// Two real games in one room, the second through a proxy whose link can be cut: over UDP (ENet)
// through the lossy proxy, whose cut loses every datagram, or over WebSocket through a TCP relay,
// whose cut resets the connection. The first plays over UDP, makes the room and is its master.
enum class Link { Enet, WebSocket };

class RejoinRun : public testing::TestWithParam<Link> {
protected:
    Players players;
    std::unique_ptr<ChildProcess> server;
    std::unique_ptr<ChildProcess> proxy;
    std::vector<std::unique_ptr<ChildProcess>> games;

    void Start(std::vector<std::string> serverFlags, const std::string& cutSeconds) {
        players = MakePlayers(2, 3);
        for (auto& p : players) ASSERT_TRUE(p->ready());
        const bool ws = GetParam() == Link::WebSocket;
        serverFlags.insert(serverFlags.end(), {"--max-peers", "16"});
        if (ws) serverFlags.insert(serverFlags.end(), {"--ws-port", "0"});
        server = StartServer(serverFlags);
        const std::string address = ListeningAddress(*server, "listening on 127.0.0.1:");
        ASSERT_FALSE(address.empty()) << server->output();
        if (ws) {
            const std::string wsAddress = ListeningAddress(*server, "WebSocket listening on ws://127.0.0.1:");
            ASSERT_FALSE(wsAddress.empty()) << server->output();
            proxy = std::make_unique<ChildProcess>(std::vector<std::string>{TCP_CUT_PROXY, "--to", wsAddress, "--port",
                                                                            "0", "--seconds", "300", "--cut-seconds",
                                                                            cutSeconds});
        } else {
            proxy = std::make_unique<ChildProcess>(
                std::vector<std::string>{LOSSY_PROXY, "--to", address, "--port", "0", "--loss", "0", "--delay-ms", "0",
                                         "--jitter-ms", "0", "--duplicate", "0", "--reorder", "0", "--seconds", "300",
                                         "--cut-seconds", cutSeconds});
        }
        const std::string cuttable = ListeningAddress(*proxy, "proxy on 127.0.0.1:");
        ASSERT_FALSE(cuttable.empty()) << proxy->output();
        games.push_back(players[0]->Play(address, kOneRound));
        ASSERT_TRUE(players[0]->WaitForLog("Launcher: joined room ", 30000)) << players[0]->Log();
        games.push_back(players[1]->Play(ws ? "ws://" + cuttable : cuttable, kOneRound));
        for (auto& g : games) ASSERT_TRUE(g->WaitForLine("round 1 on ", kRoundMs)) << g->output();
        ASSERT_EQ(players[0]->Room(), players[1]->Room());
        // Some seconds into the race (the countdown takes four); no line says so.
        games[1]->WaitForLine("a line no game writes", 9000);
        proxy->Signal(SIGUSR1);
        ASSERT_TRUE(proxy->WaitForLine("cut for ", 3000)) << proxy->output();
    }

    void TearDown() override {
        games.clear();
        if (!server) return;
        server->Signal(SIGTERM);
        EXPECT_EQ(server->WaitForExit(3000), 0) << server->output();
    }

    int ActorOf(const ReturningPlayer& p) {
        const auto joined = p.Report("room_joined");
        return joined.empty() ? -1 : joined.front()["actor"].get<int>();
    }
};

// Cut for 5 s mid-race, the game says it is reconnecting, takes its place back by itself (the same
// actor and character) and the race goes on: nobody saw it leave, and both games end the round
// agreeing on the quota and the qualified count.
TEST_P(RejoinRun, ALinkCutForFiveSecondsMidRaceComesBackToItsPlace) {
    Start({}, "5");
    for (auto& g : games) EXPECT_EQ(g->WaitForExit(kRoundMs), 0) << g->output();
    const ReturningPlayer& cut = *players[1];
    const auto lost = cut.Report("connection_lost");
    const auto back = cut.Report("rejoined");
    ASSERT_EQ(lost.size(), 1u) << games[1]->output();
    ASSERT_EQ(back.size(), 1u) << games[1]->output();
    EXPECT_EQ(lost[0]["actor"], ActorOf(cut));
    EXPECT_EQ(back[0]["actor"], ActorOf(cut));
    EXPECT_EQ(back[0]["room"], players[0]->Room());
    ASSERT_TRUE(lost[0]["character"].is_number()) << "the cut came before its character was there";
    EXPECT_EQ(back[0]["character"], lost[0]["character"]);
    EXPECT_TRUE(cut.Report("rejoin_failed").empty());
    // After the round an eliminated game leaves; before it, nobody does.
    const auto firstEnded = players[0]->Report("round_ended");
    ASSERT_EQ(firstEnded.size(), 1u);
    for (const auto& left : players[0]->Report("person_left"))
        EXPECT_GT(left["t"].get<double>(), firstEnded[0]["t"].get<double>()) << "the other game saw it leave mid-race";

    std::vector<std::pair<int, int>> outcomes;  // quota, qualified
    for (auto& p : players) {
        const auto ended = p->Report("round_ended");
        ASSERT_EQ(ended.size(), 1u) << p->Log();
        outcomes.emplace_back(ended[0]["quota"].get<int>(), ended[0]["qualified"].get<int>());
    }
    EXPECT_EQ(outcomes[0], outcomes[1]);
    EXPECT_EQ(outcomes[0].first, 15);
}

// Cut for longer than the server keeps a place (2 s here, counted from when it sees the loss: at
// once over WebSocket, after its 5-10 s timeout over UDP): the place is given up, the other game
// sees the leave and ends its round, and the cut game goes to the lobby saying why.
TEST_P(RejoinRun, ALinkCutForLongerThanTheWindowGivesThePlaceUp) {
    Start({"--rejoin-seconds", "2"}, "14");
    const ReturningPlayer& cut = *players[1];
    EXPECT_TRUE(games[1]->WaitForLine("connection lost: reconnecting", 10000)) << games[1]->output();
    EXPECT_TRUE(games[1]->WaitForLine("the place in the room is gone", 30000)) << games[1]->output();
    EXPECT_TRUE(games[1]->WaitForLine("scene Lobby", 10000)) << games[1]->output();
    EXPECT_EQ(games[0]->WaitForExit(kRoundMs), 0) << games[0]->output();
    const auto left = players[0]->Report("person_left");
    ASSERT_EQ(left.size(), 1u) << games[0]->output();
    EXPECT_EQ(left[0]["actor"], ActorOf(cut));
    EXPECT_EQ(cut.Report("rejoined").size(), 0u);
    EXPECT_EQ(cut.Report("rejoin_failed").size(), 1u);
    EXPECT_EQ(players[0]->Report("round_ended").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Links, RejoinRun, testing::Values(Link::Enet, Link::WebSocket),
                         [](const auto& p) { return std::string(p.param == Link::Enet ? "Enet" : "WebSocket"); });

}  // namespace
