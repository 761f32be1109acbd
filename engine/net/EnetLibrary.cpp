#include "engine/net/EnetLibrary.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <enet/enet.h>

#include "engine/net/NetLimits.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TUMBLERUN_HAS_ASAN 1
#endif
#endif
#ifndef TUMBLERUN_HAS_ASAN
#define TUMBLERUN_HAS_ASAN 0
#endif

namespace {

// ENet allocates a command for every receiver of every message and frees it once it is sent: a
// full server makes a million small allocations a second, in bursts the allocator's own caches
// are far too small for. Freed blocks of the small sizes are kept on a list per thread and given
// out again. A block carries its size class in front of it, so any thread may free it.
constexpr size_t kHeader = 16;  // keeps the block aligned as malloc's are
constexpr size_t kClassBytes = 16;
constexpr size_t kClasses = 16;  // blocks up to 256 bytes
constexpr uint32_t kKeptPerClass = 16384;
constexpr size_t kUnpooled = kClasses;

struct FreeBlocks {
    void* head[kClasses];
    uint32_t count[kClasses];
};
thread_local FreeBlocks t_free{};  // trivially destructible: a free after thread exit is safe

void* Allocate(size_t size) {
    const size_t cls = size == 0 ? 0 : (size - 1) / kClassBytes;
    if (cls < kClasses && t_free.head[cls]) {
        void* block = t_free.head[cls];
        t_free.head[cls] = *static_cast<void**>(block);
        --t_free.count[cls];
        *static_cast<size_t*>(block) = cls;
        return static_cast<char*>(block) + kHeader;
    }
    const size_t bytes = cls < kClasses ? (cls + 1) * kClassBytes : size;
    auto* block = static_cast<char*>(std::malloc(kHeader + bytes));
    if (!block) return nullptr;
    *reinterpret_cast<size_t*>(block) = cls < kClasses ? cls : kUnpooled;
    return block + kHeader;
}

void Release(void* memory) {
    if (!memory) return;
    char* block = static_cast<char*>(memory) - kHeader;
    const size_t cls = *reinterpret_cast<size_t*>(block);
    if (cls >= kClasses || t_free.count[cls] >= kKeptPerClass) {
        std::free(block);
        return;
    }
    // The link takes the class's place while the block is free; Allocate writes the class back.
    *reinterpret_cast<void**>(block) = t_free.head[cls];
    t_free.head[cls] = block;
    ++t_free.count[cls];
}

}  // namespace

bool EnetLibrary::Use() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
#if defined(__SANITIZE_ADDRESS__) || TUMBLERUN_HAS_ASAN
        // Under the address sanitizer every block goes to malloc, so it sees ENet's misuses too.
        ok = enet_initialize() == 0;
#else
        ENetCallbacks callbacks{Allocate, Release, nullptr};
        ok = enet_initialize_with_callbacks(ENET_VERSION, &callbacks) == 0;
#endif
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

DropReason EnetLibrary::ServerEndReason(uint32_t code, bool wasConnected) {
    if (code != 0) return DropReasonFromCode(code).value_or(DropReason::ServerMisbehaved);
    return wasConnected ? DropReason::Timeout : DropReason::ConnectFailed;
}

void EnetLibrary::Send(ENetPeer* peer, uint8_t channel, std::span<const uint8_t> bytes) {
    const bool reliable = channel != NetLimits::kStateChannel;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet && enet_peer_send(peer, channel, packet) != 0) enet_packet_destroy(packet);
}
