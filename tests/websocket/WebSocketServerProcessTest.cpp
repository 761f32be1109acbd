/*
 * Runs the server and the load generator as child processes and judges them from outside, by their
 * output, their exit codes and what clients on real sockets receive. The servers are started on
 * port 0, so a test that connects must first wait for the line announcing the listener and take
 * the port or address from it. The peers live in the test's own process and move only while it
 * pumps them. Servers that start properly are stopped with SIGTERM and must exit with 0; those
 * given bad flags must exit with 2 by themselves.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>

#include "../server/ChildProcess.h"
#include "RawTcp.h"
#include "WsFixture.h"

namespace {

// The real server with --ws-port: a WebSocket peer and an ENet peer meet in one room, a browser
// from an origin not allowed is refused and logged, and SIGTERM tells the WebSocket peer why.
TEST(WebSocketServerProcess, BothKindsOfPeerMeetAWrongOriginIsRefusedAndAStopIsHeard) {
    ChildProcess server({TUMBLERUN_SERVER, "--port", "0", "--ws-port", "0", "--ws-allow-origin", "https://play.example",
                         "--stats-interval", "0.2"});
    ASSERT_TRUE(server.started());
    auto udp = server.WaitForLine("listening on 127.0.0.1:", 5000);
    auto ws = server.WaitForLine("WebSocket listening on ws://127.0.0.1:", 5000);
    ASSERT_TRUE(udp && ws) << server.output();
    const auto udpPort = static_cast<uint16_t>(std::stoi(udp->substr(udp->rfind(':') + 1)));
    const auto wsPort = static_cast<uint16_t>(std::stoi(ws->substr(ws->rfind(':') + 1)));

    auto desk = Peer::Enet(udpPort);
    auto web = Peer::Ws(wsPort);
    // Both peers are pumped each round even if the condition concerns one, so neither connection
    // stalls while the other is awaited.
    auto pump = [&](auto done) {
        return Within(5000, [&] {
            desk->Pump();
            web->Pump();
            return done();
        });
    };
    ASSERT_TRUE(pump([&] { return desk->connected && web->connected; }));
    desk->Greet("Desk");
    web->Greet("Web");
    desk->Send(Msg::CreateRoom{20});
    // A nonzero actor means the desk's Joined has arrived, so a room exists before the browser
    // peer asks for a random one.
    ASSERT_TRUE(pump([&] { return desk->actor != 0 && web->Last<Msg::Welcome>(); }));
    web->Send(Msg::JoinRandom{});
    ASSERT_TRUE(pump([&] { return web->actor != 0 && desk->Last<Msg::PersonEntered>(); }));
    EXPECT_TRUE(server.WaitForLine("stats: peers 2, rooms 1", 5000)) << server.output();

    RawTcp evil(wsPort);
    evil.Write(RawTcp::Upgrade("https://evil.example"));
    // The reply is compared only after Read turns false, so a half-received status line is not
    // judged.
    ASSERT_TRUE(Within(5000, [&] { return !evil.Read(); }));
    EXPECT_EQ(evil.got.substr(0, 12), "HTTP/1.1 403");
    EXPECT_TRUE(server.WaitForLine("origin \"https://evil.example\" is not allowed", 5000)) << server.output();

    server.Signal(SIGTERM);
    ASSERT_TRUE(pump([&] { return web->ended.has_value(); }));
    EXPECT_EQ(*web->ended, DropReason::ServerShutdown);
    // The reason must arrive twice: in the transport's disconnect event and in a decoded Goodbye
    // message.
    ASSERT_TRUE(web->Last<Msg::Goodbye>());
    EXPECT_EQ(web->Last<Msg::Goodbye>()->reason, DropReason::ServerShutdown);
    EXPECT_EQ(server.WaitForExit(5000), 0) << server.output();
}

// The load generator's WebSocket players, on two threads, fill rooms as its ENet ones do.
TEST(WebSocketServerProcess, TheLoadGeneratorsWebSocketPlayersFillRooms) {
    ChildProcess server({TUMBLERUN_SERVER, "--port", "0", "--ws-port", "0"});
    auto ws = server.WaitForLine("WebSocket listening on ws://127.0.0.1:", 5000);
    ASSERT_TRUE(ws) << server.output();
    const std::string address = ws->substr(ws->find("ws://"));
    ChildProcess load({TUMBLERUN_LOAD, "--transport", "ws", "--server", address, "--clients", "8", "--room-size", "4",
                       "--seconds", "3", "--ramp", "0.5", "--threads", "2"});
    ASSERT_EQ(load.WaitForExit(20000), 0) << load.output();
    // 8 clients at 4 to a room make exactly 2 full rooms.
    EXPECT_NE(load.output().find("summary: 8 clients, 8 in 2 rooms"), std::string::npos) << load.output();
    EXPECT_NE(load.output().find("disconnects 0"), std::string::npos) << load.output();
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(5000), 0) << server.output();
}

TEST(WebSocketServerProcess, BadWebSocketFlagsAreRefusedWithAClearError) {
    // The server's own executable stands in for a file that exists but is no certificate; this
    // first case also leaves out the key.
    ChildProcess halfTls({TUMBLERUN_SERVER, "--port", "0", "--ws-port", "0", "--ws-tls-cert", TUMBLERUN_SERVER});
    EXPECT_EQ(halfTls.WaitForExit(5000), 2);
    ChildProcess notCert({TUMBLERUN_SERVER, "--port", "0", "--ws-port", "0", "--ws-tls-cert", TUMBLERUN_SERVER,
                          "--ws-tls-key", TUMBLERUN_SERVER});
    EXPECT_EQ(notCert.WaitForExit(5000), 2);
}

}  // namespace
