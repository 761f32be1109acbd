#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "WsFixture.h"
#include "tests/support/RedisFixture.h"

namespace {

// Two servers behind one Redis, the first with a WebSocket listener beside its UDP one, the
// second with one or not.
class WebSocketDirectory : public WithRedis {
protected:
    void Start(bool secondTakesWebSocket) {
        for (int i = 0; i < 2; ++i) {
            udp[i] = FreePort(SOCK_DGRAM);
            ws[i] = FreePort(SOCK_STREAM);
            std::vector<std::string> argv{TUMBLERUN_SERVER,
                                          "--port",
                                          std::to_string(udp[i]),
                                          "--redis",
                                          "127.0.0.1:" + std::to_string(redisPort),
                                          "--public-address",
                                          "127.0.0.1:" + std::to_string(udp[i])};
            if (i == 0 || secondTakesWebSocket) argv.insert(argv.end(), {"--ws-port", std::to_string(ws[i])});
            servers.push_back(std::make_unique<ChildProcess>(argv));
            ASSERT_TRUE(servers.back()->WaitForLine("room directory at", 5000)) << servers.back()->output();
        }
    }

    void TearDown() override {
        for (auto& s : servers) s->Signal(SIGTERM);
        for (auto& s : servers) EXPECT_EQ(s->WaitForExit(5000), 0) << s->output();
        WithRedis::TearDown();
    }

    template <typename Fn>
    bool Pump(const std::vector<Peer*>& peers, Fn&& done) {
        return Within(8000, [&] {
            for (Peer* p : peers) p->Pump();
            return done();
        });
    }

    // A room of the second server, made there (as after a redirect), by a peer that stays in it.
    std::unique_ptr<Peer> RoomOnTheSecond() {
        auto host = Peer::Enet(udp[1]);
        EXPECT_TRUE(Pump({host.get()}, [&] { return host->connected; }));
        host->Greet("Host");
        Msg::CreateRoom here{20};
        here.placed = true;
        host->Send(here);
        EXPECT_TRUE(Pump({host.get()}, [&] { return host->actor != 0; }));
        return host;
    }

    // Sends `ask` from each peer, again after each JoinFailed, until every one has an answer that
    // `answered` takes (the directory lists a new room a moment after it is made).
    template <typename Ask, typename Answered>
    bool AskUntil(const std::vector<Peer*>& peers, const Ask& ask, Answered&& answered) {
        std::vector<bool> asked(peers.size(), false);
        return Pump(peers, [&] {
            bool all = true;
            for (size_t i = 0; i < peers.size(); ++i) {
                Peer& p = *peers[i];
                if (answered(p)) continue;
                all = false;
                if (p.Last<Msg::JoinFailed>()) p.received.clear(), asked[i] = false;
                if (!asked[i]) p.Send(ask);
                asked[i] = true;
            }
            return all;
        });
    }

    uint16_t udp[2] = {}, ws[2] = {};
    std::vector<std::unique_ptr<ChildProcess>> servers;
};

// A join random on one server for a room on the other sends a browser to that server's WebSocket
// address and a desktop to its UDP one, and the browser that follows takes the place held for it.
TEST_F(WebSocketDirectory, ARedirectGivesEachClientTheAddressOfItsOwnKind) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    auto desk = Peer::Enet(udp[0]);
    auto web = Peer::Ws(ws[0]);
    ASSERT_TRUE(Pump({desk.get(), web.get()}, [&] { return desk->connected && web->connected; }));
    desk->Greet("P");
    web->Greet("P");
    auto host = RoomOnTheSecond();
    ASSERT_TRUE(AskUntil({desk.get(), web.get()}, Msg::JoinRandom{},
                         [](const Peer& p) { return p.Last<Msg::Redirect>() != nullptr; }));
    EXPECT_EQ(desk->Last<Msg::Redirect>()->server, "127.0.0.1:" + std::to_string(udp[1]));
    const Msg::Redirect sent = *web->Last<Msg::Redirect>();
    EXPECT_EQ(sent.server, "ws://127.0.0.1:" + std::to_string(ws[1]));

    NetworkSettings there;
    ASSERT_TRUE(there.SetServer(sent.server));
    auto arrived = std::make_unique<Peer>(std::make_unique<WsClientTransport>(there));
    ASSERT_TRUE(Pump({host.get(), arrived.get()}, [&] { return arrived->connected; }));
    arrived->Greet("Web");
    arrived->Send(Msg::JoinNamed{sent.room, sent.ticket});
    ASSERT_TRUE(
        Pump({host.get(), arrived.get()}, [&] { return arrived->actor != 0 && host->Last<Msg::PersonEntered>(); }));
    EXPECT_EQ(arrived->Last<Msg::Joined>()->room, host->Last<Msg::Joined>()->room);
}

// The only room is on a server without a WebSocket listener: a desktop is sent there as before,
// a browser never is. Its join random finds no room it can reach, and its join-or-create makes a
// room on a server that takes it (the one it is on) instead of being refused.
TEST_F(WebSocketDirectory, ABrowserIsPlacedOnlyWhereAWebSocketListenerIs) {
    ASSERT_NO_FATAL_FAILURE(Start(false));
    auto desk = Peer::Enet(udp[0]);
    auto web = Peer::Ws(ws[0]);
    ASSERT_TRUE(Pump({desk.get(), web.get()}, [&] { return desk->connected && web->connected; }));
    desk->Greet("Desk");
    web->Greet("Web");
    auto host = RoomOnTheSecond();
    ASSERT_TRUE(AskUntil({desk.get()}, Msg::JoinRandom{}, [](const Peer& p) { return p.Last<Msg::Redirect>(); }));
    EXPECT_EQ(desk->Last<Msg::Redirect>()->server, "127.0.0.1:" + std::to_string(udp[1]));

    web->Send(Msg::JoinRandom{});
    ASSERT_TRUE(Pump({web.get()}, [&] { return web->Last<Msg::JoinFailed>() || web->Last<Msg::Redirect>(); }));
    ASSERT_TRUE(web->Last<Msg::JoinFailed>());
    EXPECT_EQ(web->Last<Msg::JoinFailed>()->why, "no open room");

    Msg::CreateRoom joinFirst{20};
    joinFirst.joinFirst = true;
    web->received.clear();
    web->Send(joinFirst);
    ASSERT_TRUE(Pump({web.get()},
                     [&] { return web->actor != 0 || web->Last<Msg::Redirect>() || web->Last<Msg::JoinFailed>(); }));
    EXPECT_EQ(web->Last<Msg::JoinFailed>(), nullptr);
    EXPECT_EQ(web->Last<Msg::Redirect>(), nullptr);
    EXPECT_NE(web->actor, 0);
    EXPECT_TRUE(servers[0]->WaitForLine("created by peer", 3000)) << servers[0]->output();
}

}  // namespace
