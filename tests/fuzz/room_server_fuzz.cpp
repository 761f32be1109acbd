// Fuzz target: the room server fed a hostile peer's traffic. Two well-behaved peers share a room
// with a third that sends the fuzzer's messages (each input is a series of: channel byte, length
// byte, that many bytes). Whatever it sends, the server never breaks: it keeps exactly the peers
// it has not dropped, and the two others stay in their room.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetMessage.h"
#include "engine/net/protocol/RoomHostSecret.h"
#include "engine/net/server/RoomServer.h"
#include "engine/net/transport/ClientTransport.h"
#include "engine/net/transport/MemoryNetwork.h"
#include "engine/net/transport/ServerTransport.h"

namespace {

// Says which check failed: the fuzzer's report shows it.
[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "room server fuzz: %s\n", what);
    std::abort();
}

struct Peer {
    std::unique_ptr<ClientTransport> transport;
    bool gone = false;
    int actor = 0;
    void Pump() {
        std::vector<TransportEvent> events;
        transport->Poll(events);
        for (auto& e : events) {
            if (e.kind == TransportEvent::Kind::Disconnected) gone = true;
            if (e.kind != TransportEvent::Kind::Received) continue;
            DecodeResult d = DecodeMessage(e.data, NetLimits::kMaxServerMessageBytes);
            if (!d.message) Broken("the server sent a message that does not decode");
            if (auto* joined = std::get_if<Msg::Joined>(&*d.message)) actor = joined->actor;
        }
    }
    template <typename M>
    void Send(const M& m) {
        transport->Send(NetLimits::kReliableChannel, Encode(m));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemoryNetwork network(1, {.latency = 0.01});
    Log log;
    log.SetCapture(false);
    auto transport = network.Listen("s");
    RoomServer server(*transport, log);
    // The room is run by a trusted room host, so the hosted room's checks are in reach too.
    server.SetRoomHostSecret(RoomHostSecret::FromText("fuzz-secret"));
    Peer host;
    Peer peers[3];
    auto step = [&] {
        for (Peer& p : peers)
            if (p.transport) p.Pump();
        if (host.transport) host.Pump();
        server.Service(network.now());
        network.Advance(0.01);
    };
    host.transport = network.Dial("s");
    if (!host.transport->Connect()) std::abort();
    for (int k = 0; k < 3; ++k) step();
    host.Send(Msg::HostHello{NetLimits::kProtocolVersion, "1", "fuzz-secret"});
    for (int k = 0; k < 4; ++k) step();
    for (int i = 0; i < 3; ++i) {
        peers[i].transport = network.Dial("s");
        if (!peers[i].transport->Connect()) std::abort();  // a memory dial to a listening name connects
        for (int k = 0; k < 3; ++k) step();
        peers[i].Send(Msg::Hello{NetLimits::kProtocolVersion, "1", "p"});
        if (i == 0) peers[i].Send(Msg::CreateRoom{.maxPlayers = 8});
        else peers[i].Send(Msg::JoinRandom{});
        for (int k = 0; k < 4; ++k) step();
    }
    if (host.actor != 1 || peers[0].actor != 2 || peers[1].actor != 3 || peers[2].actor != 4)
        Broken("the three peers did not meet in the host's room");

    std::span<const uint8_t> rest(data, size);
    while (rest.size() >= 2 && !peers[2].gone) {
        uint8_t channel = rest[0] % NetLimits::kChannelCount;
        size_t n = std::min<size_t>(rest[1], rest.size() - 2);
        peers[2].transport->Send(channel, rest.subspan(2, n));
        rest = rest.subspan(2 + n);
        step();
    }
    for (int k = 0; k < 5; ++k) step();
    if (host.gone || peers[0].gone || peers[1].gone) Broken("a well-behaved peer was dropped");
    if (server.peerCount() != (peers[2].gone ? 3u : 4u)) Broken("the server lost count of its peers");
    auto rooms = server.Rooms();
    if (rooms.empty() || rooms[0].people < 2) Broken("the room of the well-behaved peers is gone");
    return 0;
}
