#pragma once

#include <cstdint>
#include <span>

#include "engine/net/protocol/DropReason.h"
#include "engine/net/transport/TransportEvent.h"

struct _ENetEvent;
struct _ENetPeer;

// ENet's process-wide set-up, done once on first use and undone at exit. Every ENet transport
// calls Use() before touching the library.
class EnetLibrary {
public:
    // False (with a message on standard error) when the library cannot start.
    static bool Use();
    // A peer that stays silent for timeoutMs (pings go out every 500 ms) is called dead: the
    // ping interval counts within the timeout, so detection takes no longer than it says.
    static void SetTimeouts(_ENetPeer* peer, uint32_t timeoutMs);
    // A client connection's ENet event (not NONE) as a transport event: a connect sets the
    // peer's timeouts, `connected` follows the connection, and an end without a goodbye's code is
    // a silence once connected, or no answer at all. The packet stays the caller's to destroy.
    static TransportEvent ClientEvent(const _ENetEvent& e, bool& connected, uint32_t timeoutMs);
    // Queues bytes for the peer: unreliable on the state channel, reliable on every other.
    static void Send(_ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes);
};
