#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "../server/ChildProcess.h"
#include "WsFixture.h"

namespace {

uint16_t FreePort(int type) {
    const int s = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    uint16_t port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// Two servers with WebSocket listeners behind one Redis: a join random on one for a room on the
// other sends a browser to that server's WebSocket address and a desktop to its UDP one, and the
// browser that follows takes the place held for it.
TEST(WebSocketDirectory, ARedirectGivesEachClientTheAddressOfItsOwnKind) {
    const uint16_t redisPort = FreePort(SOCK_STREAM);
    ChildProcess redis(
        {REDIS_SERVER, "--port", std::to_string(redisPort), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no"});
    ASSERT_TRUE(redis.WaitForLine("Ready to accept connections", 5000)) << redis.output();
    uint16_t udp[2], ws[2];
    std::vector<std::unique_ptr<ChildProcess>> servers;
    for (int i = 0; i < 2; ++i) {
        udp[i] = FreePort(SOCK_DGRAM);
        ws[i] = FreePort(SOCK_STREAM);
        servers.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{TUMBLERUN_SERVER, "--port", std::to_string(udp[i]), "--ws-port",
                                     std::to_string(ws[i]), "--redis", "127.0.0.1:" + std::to_string(redisPort),
                                     "--public-address", "127.0.0.1:" + std::to_string(udp[i])}));
        ASSERT_TRUE(servers.back()->WaitForLine("room directory at", 5000)) << servers.back()->output();
    }
    auto host = Peer::Enet(udp[1]);
    auto desk = Peer::Enet(udp[0]);
    auto web = Peer::Ws(ws[0]);
    std::vector<Peer*> all = {host.get(), desk.get(), web.get()};
    auto pump = [&](auto done) {
        return Within(8000, [&] {
            for (Peer* p : all) p->Pump();
            return done();
        });
    };
    ASSERT_TRUE(pump([&] { return host->connected && desk->connected && web->connected; }));
    for (Peer* p : all) p->Greet("P");
    Msg::CreateRoom here{20};
    here.placed = true;  // made on this server, as after a redirect
    host->Send(here);
    ASSERT_TRUE(pump([&] { return host->actor != 0 && desk->Last<Msg::Welcome>() && web->Last<Msg::Welcome>(); }));

    // Asked again until the directory lists the room.
    bool asked[2] = {false, false};
    ASSERT_TRUE(pump([&] {
        for (int i = 0; i < 2; ++i) {
            Peer& p = i == 0 ? *desk : *web;
            if (p.Last<Msg::JoinFailed>()) {
                p.received.clear();
                asked[i] = false;
            }
            if (!asked[i]) p.Send(Msg::JoinRandom{});
            asked[i] = true;
        }
        return desk->Last<Msg::Redirect>() && web->Last<Msg::Redirect>();
    }));
    EXPECT_EQ(desk->Last<Msg::Redirect>()->server, "127.0.0.1:" + std::to_string(udp[1]));
    const Msg::Redirect sent = *web->Last<Msg::Redirect>();
    EXPECT_EQ(sent.server, "ws://127.0.0.1:" + std::to_string(ws[1]));

    NetworkSettings there;
    ASSERT_TRUE(there.SetServer(sent.server));
    auto arrived = std::make_unique<Peer>(std::make_unique<WsClientTransport>(there));
    all = {host.get(), arrived.get()};
    ASSERT_TRUE(pump([&] { return arrived->connected; }));
    arrived->Greet("Web");
    arrived->Send(Msg::JoinNamed{sent.room, sent.ticket});
    ASSERT_TRUE(pump([&] { return arrived->actor != 0 && host->Last<Msg::PersonEntered>(); }));
    EXPECT_EQ(arrived->Last<Msg::Joined>()->room, host->Last<Msg::Joined>()->room);

    for (auto& s : servers) s->Signal(SIGTERM);
    for (auto& s : servers) EXPECT_EQ(s->WaitForExit(5000), 0) << s->output();
    redis.Signal(SIGTERM);
    EXPECT_TRUE(redis.WaitForExit(5000));
}

}  // namespace
