/*
 * Gives the tests clients and a room server that are driven step by step from the test's thread
 * over real sockets. Each round of Until services the server, pumps the listed peers and only then
 * checks the condition, and Within repeats rounds until it holds or real time runs out. Peers
 * decode and keep what arrives, so tests look at their fields and not at the socket. Waiting is
 * measured in real time, but the room logic and the WebSocket listener read the time from a number
 * the test moves by hand.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetMessage.h"
#include "engine/net/server/RoomServer.h"
#include "engine/net/transport/CombinedServerTransport.h"
#include "engine/net/transport/EnetClientTransport.h"
#include "engine/net/transport/EnetServerTransport.h"
#include "engine/net/transport/WsClientTransport.h"
#include "engine/net/transport/WsServerTransport.h"

// Polls until the condition holds or the time is up (real sockets need real time).
template <typename Fn>
bool Within(int milliseconds, Fn&& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition is tried before the clock is looked at, so it runs at least once, even with a
    // limit of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A protocol peer over either transport that keeps what the server sent it.
struct Peer {
    // Connect only starts the attempt; connected turns true in a later Pump. EXPECT is used
    // because ASSERT returns from the function, which a constructor does not allow.
    explicit Peer(std::unique_ptr<ClientTransport> t) : transport(std::move(t)) { EXPECT_TRUE(transport->Connect()); }

    static std::unique_ptr<Peer> Ws(uint16_t port, const std::string& host = "127.0.0.1",
                                    const std::string& scheme = "ws", const std::string& trust = {}) {
        NetworkSettings s;
        s.serverAddress = host;
        s.port = port;
        s.scheme = scheme;
        s.tlsTrustFile = trust;
        return std::make_unique<Peer>(std::make_unique<WsClientTransport>(s));
    }
    static std::unique_ptr<Peer> Enet(uint16_t port) {
        NetworkSettings s;
        s.port = port;
        return std::make_unique<Peer>(std::make_unique<EnetClientTransport>(s));
    }

    void Pump() {
        std::vector<TransportEvent> events;
        transport->Poll(events);
        for (TransportEvent& e : events) {
            if (e.kind == TransportEvent::Kind::Connected) connected = true;
            if (e.kind == TransportEvent::Kind::Disconnected) ended = e.reason;
            if (e.kind != TransportEvent::Kind::Received) continue;
            // Channel and message are appended together, so channels[i] belongs to received[i]; a
            // test that clears one should clear the other.
            channels.push_back(e.channel);
            DecodeResult d = DecodeMessage(e.data, NetLimits::kMaxServerMessageBytes);
            ASSERT_TRUE(d.message) << d.error;
            // Must come before the move below, which takes the message's contents.
            if (auto* joined = std::get_if<Msg::Joined>(&*d.message)) actor = joined->actor;
            received.push_back(std::move(*d.message));
        }
    }
    template <typename M>
    void Send(const M& m) {
        const std::vector<uint8_t> bytes = Encode(m);
        // Only a type whose kType is State takes the state channel. The flush sends it now, not at
        // the next Pump.
        transport->Send(M::kType == MessageType::State ? NetLimits::kStateChannel : NetLimits::kReliableChannel, bytes);
        transport->Flush();
    }
    // Searches from the newest back and gives nullptr if none has come. The pointer is into
    // received, so a later Pump that appends can invalidate it.
    template <typename M>
    const M* Last() const {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (auto* m = std::get_if<M>(&*it)) return m;
        return nullptr;
    }
    void Greet(const std::string& nick) { Send(Msg::Hello{NetLimits::kProtocolVersion, "1", nick}); }

    std::unique_ptr<ClientTransport> transport;
    bool connected = false;
    std::optional<DropReason> ended;
    // Stays 0 until a Joined message arrives, which is how tests tell that a peer is in a room.
    int32_t actor = 0;
    std::vector<NetMessage> received;
    std::vector<uint8_t> channels;
};

// The room server as tumblerun-server runs it with --ws-port: one room logic over ENet and
// WebSocket listeners on loopback, its clock the test's.
struct WsRoomServer {
    explicit WsRoomServer(WsServerTransport::Settings settings = {}) {
        EnetServerTransport::Settings e;
        e.port = 0;
        auto enetOpened = EnetServerTransport::Open(e);
        EXPECT_TRUE(enetOpened) << enetOpened.ErrorMessage();
        enet = std::move(*enetOpened);
        // The clock and note callbacks replace any the caller set, and they capture this, so the
        // object must stay where it was built.
        settings.clock = [this] { return now; };
        settings.note = [this](const std::string& text) { notes.push_back(text); };
        auto wsOpened = WsServerTransport::Open(settings);
        EXPECT_TRUE(wsOpened) << wsOpened.ErrorMessage();
        ws = std::move(*wsOpened);
        both = std::make_unique<CombinedServerTransport>(*enet, *ws);
        rooms = std::make_unique<RoomServer>(*both, log);
    }
    void Service() { rooms->Service(now); }
    // Serves and pumps the peers until the condition holds, within the time.
    template <typename Fn>
    bool Until(std::vector<Peer*> peers, Fn&& done, int milliseconds = 5000) {
        // Waiting does not advance now: a test passes a 5 s deadline by adding 5.1 to it, then
        // calls Until to let the effects travel.
        return Within(milliseconds, [&] {
            Service();
            for (Peer* p : peers) p->Pump();
            return done();
        });
    }
    // Looks through the notes of the server's whole life, so an earlier match also counts.
    bool Noted(const std::string& part) const {
        for (const auto& n : notes)
            if (n.find(part) != std::string::npos) return true;
        return false;
    }

    // Members are destroyed in reverse order: the room logic goes first, then the combined
    // transport, then the listeners it was built on, and last the notes and clock their callbacks
    // use. Keep this order.
    double now = 0;
    Log log;
    std::vector<std::string> notes;
    std::unique_ptr<EnetServerTransport> enet;
    std::unique_ptr<WsServerTransport> ws;
    std::unique_ptr<CombinedServerTransport> both;
    std::unique_ptr<RoomServer> rooms;
};
