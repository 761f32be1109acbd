/*
 * Starts ENet once per process and holds the rules for timeouts, end reasons and reliability in
 * one place.
 */
#include "engine/net/EnetLibrary.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <enet/enet.h>

#include "engine/net/NetLimits.h"

bool EnetLibrary::Use() {
    static std::once_flag once;
    static bool ok = false;
    // call_once makes threads that arrive together wait for the one result; a failure is
    // remembered and not retried.
    std::call_once(once, [] {
        ok = enet_initialize() == 0;
        if (ok) std::atexit(enet_deinitialize);
        else std::fprintf(stderr, "ENet could not be initialised\n");
    });
    return ok;
}

void EnetLibrary::SetTimeouts(ENetPeer* peer, uint32_t timeoutMs) {
    constexpr uint32_t kPingMs = 500;
    // A timeout of 10000 gives a maximum of 9500 and a minimum of 5000; at 1000 or less nothing is
    // taken off.
    const uint32_t maximum = timeoutMs > 2 * kPingMs ? timeoutMs - kPingMs : timeoutMs;
    enet_peer_ping_interval(peer, kPingMs);
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, std::min<uint32_t>(maximum, 5000), maximum);
}

DropReason EnetLibrary::ServerEndReason(uint32_t code, bool wasConnected) {
    if (code != 0) return DropReasonFromCode(code).value_or(DropReason::ServerMisbehaved);
    return wasConnected ? DropReason::Timeout : DropReason::ConnectFailed;
}

void EnetLibrary::Send(ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes) {
    const bool reliable = channel != NetLimits::kStateChannel;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // A packet ENet did not accept is still ours to free.
    if (packet && enet_peer_send(peer, channel, packet) != 0) enet_packet_destroy(packet);
}
