#pragma once

#include <cstdint>
#include <span>

#include "engine/net/DropReason.h"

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
    // A client's view of why its connection to the server ended: the code the server's goodbye
    // carried, or, with none, a silence (once connected) or no answer at all.
    static DropReason ServerEndReason(uint32_t code, bool wasConnected);
    // Queues bytes for the peer: unreliable on the state channel, reliable on every other.
    static void Send(_ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes);
};
