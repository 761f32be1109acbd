#pragma once

#include <cstdint>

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
};
