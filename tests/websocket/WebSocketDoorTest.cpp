#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RawTcp.h"
#include "WsFixture.h"

namespace {

// What a connection at the door is answered: the upgrade only for a well-formed request from an
// allowed origin (or from no browser at all), within the size limit; the rest are told no and
// closed, and none of them becomes a peer.
TEST(WebSocketDoor, OnlyAWellFormedUpgradeFromAnAllowedOriginGetsIn) {
    WsServerTransport::Settings s;
    s.allowedOrigins = {"https://play.example"};
    s.handshakeBytes = 4096;
    WsRoomServer server(s);
    struct Case {
        const char* name;
        std::string request;
        const char* answer;  // how the reply starts; "" for none
        const char* note;    // in the log line of a refusal
    };
    const std::vector<Case> cases = {
        {"allowed origin", RawTcp::Upgrade("https://play.example"), "HTTP/1.1 101", nullptr},
        {"no origin: not a browser", RawTcp::Upgrade(), "HTTP/1.1 101", nullptr},
        {"wrong origin", RawTcp::Upgrade("https://evil.example"), "HTTP/1.1 403", "is not allowed"},
        {"an origin that only starts like an allowed one", RawTcp::Upgrade("https://play.example.evil"), "HTTP/1.1 403",
         "is not allowed"},
        {"not an upgrade", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 400", "not a WebSocket upgrade"},
        {"a request over the size limit", RawTcp::Upgrade({}, "X-Pad: " + std::string(8000, 'x') + "\r\n"), "",
         "unreadable or too large"},
    };
    int expectedPeers = 0;
    std::vector<std::unique_ptr<RawTcp>> kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kept.push_back(std::make_unique<RawTcp>(server.ws->port()));
        RawTcp& raw = *kept.back();
        ASSERT_TRUE(raw.ok);
        raw.Write(c.request);
        const bool upgrades = c.note == nullptr;
        ASSERT_TRUE(server.Until({}, [&] {
            raw.Read();
            return upgrades ? raw.got.find("\r\n\r\n") != std::string::npos : raw.closed;
        }));
        EXPECT_EQ(raw.got.substr(0, std::string(c.answer).size()), c.answer);
        if (upgrades) ++expectedPeers;
        else EXPECT_TRUE(server.Noted(c.note));
        server.Service();
        EXPECT_EQ(server.rooms->peerCount(), static_cast<size_t>(expectedPeers));
    }
}

// Slow or half-open connections cannot fill the server: a handshake has a deadline (TLS or not),
// and past the most open at once a newcomer closes the oldest; a real client still gets in.
TEST(WebSocketDoor, HandshakesThatNeverFinishAreClosedAndCannotKeepAPlayerOut) {
    WsServerTransport::Settings s;
    s.handshakeSeconds = 5;
    s.maxHandshakes = 4;
    WsRoomServer server(s);
    std::vector<std::unique_ptr<RawTcp>> idle;
    for (int i = 0; i < 6; ++i) {
        idle.push_back(std::make_unique<RawTcp>(server.ws->port()));
        idle.back()->Write("GET / HTTP/1.1\r\nHost: ");  // and nothing more
    }
    ASSERT_TRUE(server.Until({}, [&] {
        for (auto& r : idle) r->Read();
        return idle[0]->closed && idle[1]->closed;
    }));
    EXPECT_LE(server.ws->Handshaking(), 4u);
    auto player = Peer::Ws(server.ws->port());
    ASSERT_TRUE(server.Until({player.get()}, [&] { return player->connected; }));

    server.now += 5.1;
    ASSERT_TRUE(server.Until({player.get()}, [&] {
        for (auto& r : idle) r->Read();
        return std::all_of(idle.begin(), idle.end(), [](auto& r) { return r->closed; });
    }));
    EXPECT_EQ(server.ws->Handshaking(), 0u);
    EXPECT_TRUE(server.Noted("not finished within 5 s"));
    EXPECT_FALSE(player->ended) << "the open connection has no handshake deadline";
}

// A message over the protocol's limit drops its sender with the reason, as over ENet; one over
// the transport's frame limit is not even read: the connection ends at once (the sender, still
// writing, sees it cut), counted the same.
TEST(WebSocketDoor, AnOversizedMessageOrFrameDropsItsSenderWithTheReason) {
    for (size_t size : {NetLimits::kMaxClientMessageBytes + 100, size_t{1 << 20}}) {
        SCOPED_TRACE(size);
        WsRoomServer server;
        auto peer = Peer::Ws(server.ws->port());
        ASSERT_TRUE(server.Until({peer.get()}, [&] { return peer->connected; }));
        peer->Greet("Big");
        ASSERT_TRUE(server.Until({peer.get()}, [&] { return peer->Last<Msg::Welcome>() != nullptr; }));
        std::vector<uint8_t> big = Encode(Msg::Rename{"x"});
        big.resize(size, 'x');
        peer->transport->Send(NetLimits::kReliableChannel, big);
        ASSERT_TRUE(server.Until({peer.get()}, [&] { return peer->ended.has_value(); }));
        if (size < 4800) {
            EXPECT_EQ(*peer->ended, DropReason::Oversize);
        }
        EXPECT_EQ(server.rooms->stats().dropped[static_cast<size_t>(DropReason::Oversize)], 1u);
        EXPECT_EQ(server.rooms->peerCount(), 0u);
    }
}

// A peer that never reads: its backlog stays within the bound (updates coalesce, the rest waits
// until the peer is dropped as too slow) while a peer beside it is served everything in order.
TEST(WebSocketDoor, APeerThatNeverReadsIsBoundedAndDroppedWhileTheOthersAreServed) {
    double now = 0;
    WsServerTransport::Settings s;
    s.behindBytes = 64 * 1024;
    s.behindSeconds = 3;
    s.clock = [&] { return now; };
    auto opened = WsServerTransport::Open(s);
    ASSERT_TRUE(opened) << opened.ErrorMessage();
    WsServerTransport& ws = **opened;
    std::vector<TransportEvent> events;
    std::vector<PeerId> connected;
    std::optional<DropReason> slowEnded;
    auto poll = [&] {
        events.clear();
        ws.Poll(events);
        for (auto& e : events) {
            if (e.kind == TransportEvent::Kind::Connected) connected.push_back(e.peer);
            if (e.kind == TransportEvent::Kind::Disconnected && e.peer == connected[0]) slowEnded = e.reason;
        }
    };
    RawTcp stalled(ws.port(), 4096);
    stalled.Write(RawTcp::Upgrade());
    ASSERT_TRUE(Within(5000, [&] {
        poll();
        return !connected.empty();
    }));
    auto reader = Peer::Ws(ws.port());
    ASSERT_TRUE(Within(5000, [&] {
        poll();
        reader->Pump();
        return connected.size() == 2 && reader->connected;
    }));
    const PeerId slow = connected[0], fast = connected[1];
    const PeerId both[] = {slow, fast};

    // Updates only: whatever the lag, one waits per stream.
    Msg::States batch;
    for (int32_t actor = 1; actor <= 3; ++actor) {
        Msg::State st;
        st.sender = actor;
        st.views.push_back({actor * 1000, {NetValue(std::string(200, 'p'))}});
        batch.states.push_back(st);
    }
    size_t most = 0;
    for (uint32_t tick = 1; tick <= 3000; ++tick) {
        for (auto& st : batch.states) st.sequence = tick;
        ws.Send(both, NetLimits::kStateChannel, Encode(batch));
        poll();
        reader->Pump();
        most = std::max(most, ws.Backlog(slow));
    }
    EXPECT_LE(most, 2 * Encode(batch).size()) << "the stalled peer's updates stacked up";
    EXPECT_FALSE(slowEnded);
    ASSERT_TRUE(Within(5000, [&] {
        poll();
        reader->Pump();
        auto* last = reader->Last<Msg::States>();
        return last && last->states.back().sequence == 3000;
    })) << "the reading peer is sent the newest";

    // Reliable messages wait; past the bound for the time, the peer goes (too-slow).
    Msg::Rpc rpc;
    rpc.procedure = "Fill";
    int32_t sent = 0;
    while (ws.Backlog(slow) <= s.behindBytes && sent < 5000) {
        rpc.values = {NetValue(++sent), NetValue(std::string(1000, 'f'))};
        ws.Send(both, NetLimits::kReliableChannel, Encode(rpc));
        poll();
        reader->Pump();
    }
    ASSERT_GT(ws.Backlog(slow), s.behindBytes);
    EXPECT_LE(ws.Backlog(slow), s.mostBehindBytes);
    poll();
    now += 3.1;
    poll();
    EXPECT_EQ(slowEnded, DropReason::TooSlow);
    EXPECT_EQ(ws.Backlog(slow), 0u);
    ASSERT_TRUE(Within(5000, [&] {
        poll();
        reader->Pump();
        auto* last = reader->Last<Msg::Rpc>();
        return last && std::get<int32_t>(last->values[0]) == sent;
    }));
    int32_t expected = 0;
    for (const NetMessage& m : reader->received) {
        if (auto* r = std::get_if<Msg::Rpc>(&m)) {
            EXPECT_EQ(std::get<int32_t>(r->values[0]), ++expected);
        }
    }
    EXPECT_EQ(expected, sent) << "the reading peer was sent every message, in order";
}

// A connection that goes silent is called dead at the timeout (nothing read, no pong), while one
// that answers the pings stays however quiet its player is.
TEST(WebSocketDoor, ASilentConnectionTimesOutAndOneThatAnswersPingsStays) {
    WsServerTransport::Settings s;
    s.timeoutMs = 4000;
    WsRoomServer server(s);
    RawTcp silent(server.ws->port());
    silent.Write(RawTcp::Upgrade());
    auto quiet = Peer::Ws(server.ws->port());
    ASSERT_TRUE(server.Until({quiet.get()}, [&] { return quiet->connected && server.rooms->peerCount() == 2; }));
    quiet->Greet("Quiet");
    for (int step = 0; step < 10; ++step) {
        server.now += 0.5;
        server.Until(
            {quiet.get()}, [] { return false; }, 30);  // the pings and pongs go round
    }
    EXPECT_EQ(server.rooms->peerCount(), 1u);
    EXPECT_EQ(server.rooms->stats().dropped[static_cast<size_t>(DropReason::Timeout)], 1u);
    EXPECT_FALSE(quiet->ended);
}

}  // namespace
