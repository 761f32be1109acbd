#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/net/protocol/DropReason.h"

// What a WebSocket carries besides the protocol's messages, the same on both ends: one binary
// message is one protocol message, its channel read from its type byte (there is one ordered
// stream), and a connection ends with a close code that carries the drop reason.
class WebSocketWire {
public:
    // The application's close codes start here (RFC 6455 leaves 4000-4999 to applications).
    static constexpr uint16_t kFirstReasonCode = 4000;

    // The state channel for State and States, the reliable one for every other message.
    static uint8_t ChannelOf(std::span<const uint8_t> message);
    static uint16_t CloseCode(DropReason reason) {
        return static_cast<uint16_t>(kFirstReasonCode + static_cast<uint32_t>(reason));
    }
    // A close code read back: ours carry the reason; "normal" and "going away" are a leave, "too
    // big" an oversize message; any other is a leave.
    static DropReason ReasonOf(uint16_t closeCode);

    // What the server sends a peer it has sent nothing for a while: a batch of no updates, which
    // every client takes and does nothing with. A browser cannot see the pings, so this is how a
    // page hears that a quiet link is still there.
    static std::span<const uint8_t> KeepAlive();
    static bool IsKeepAlive(std::span<const uint8_t> message);
};
