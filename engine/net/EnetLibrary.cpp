#include "engine/net/EnetLibrary.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <enet/enet.h>

bool EnetLibrary::Use() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        ok = enet_initialize() == 0;
        if (ok) std::atexit(enet_deinitialize);
        else std::fprintf(stderr, "ENet could not be initialised\n");
    });
    return ok;
}

void EnetLibrary::SetTimeouts(ENetPeer* peer, uint32_t timeoutMs) {
    constexpr uint32_t kPingMs = 500;
    const uint32_t maximum = timeoutMs > 2 * kPingMs ? timeoutMs - kPingMs : timeoutMs;
    enet_peer_ping_interval(peer, kPingMs);
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, std::min<uint32_t>(maximum, 5000), maximum);
}
