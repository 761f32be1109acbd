/*
 * Holds the ENet steps that connections share: starting the library once, setting timeouts,
 * turning client events into transport events and queuing packets.
 */
#include "engine/net/transport/EnetLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <enet/enet.h>

#include "engine/net/protocol/NetLimits.h"

bool EnetLibrary::Use() {
    static std::once_flag once;
    static bool ok = false;
    // The outcome is kept, so a failed start is not tried again and later calls just return false.
    std::call_once(once, [] {
        ok = enet_initialize() == 0;
        if (ok) std::atexit(enet_deinitialize);
        else std::fprintf(stderr, "ENet could not be initialised\n");
    });
    return ok;
}

void EnetLibrary::SetTimeouts(ENetPeer* peer, uint32_t timeoutMs) {
    constexpr uint32_t kPingMs = 500;
    // 10000 ms gives a maximum of 9500 and a minimum of 5000; 800 ms is too short to take a ping
    // off and stays 800 for both.
    const uint32_t maximum = timeoutMs > 2 * kPingMs ? timeoutMs - kPingMs : timeoutMs;
    enet_peer_ping_interval(peer, kPingMs);
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, std::min<uint32_t>(maximum, 5000), maximum);
}

TransportEvent EnetLibrary::ClientEvent(const ENetEvent& e, bool& connected, uint32_t timeoutMs) {
    TransportEvent out;
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            connected = true;
            SetTimeouts(e.peer, timeoutMs);
            out.kind = TransportEvent::Kind::Connected;
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            out.kind = TransportEvent::Kind::Received;
            out.channel = e.channelID;
            out.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
            break;
        case ENET_EVENT_TYPE_NONE: break;
        case ENET_EVENT_TYPE_DISCONNECT:
            out.kind = TransportEvent::Kind::Disconnected;
            // Reads `connected` before it is cleared below, since it tells a timeout from a failed
            // connect. A nonzero code that names no reason becomes ServerMisbehaved.
            out.reason = e.data != 0 ? DropReasonFromCode(e.data).value_or(DropReason::ServerMisbehaved)
                         : connected ? DropReason::Timeout
                                     : DropReason::ConnectFailed;
            connected = false;
            break;
    }
    return out;
}

void EnetLibrary::Send(ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes) {
    const bool reliable = channel != NetLimits::kStateChannel;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet takes the packet over only when the send succeeds; after a failure it is still ours to
    // free.
    if (packet && enet_peer_send(peer, channel, packet) != 0) enet_packet_destroy(packet);
}
