/*
 * Maps between protocol messages and what a WebSocket can carry: the channel comes from the first
 * byte, and the drop reason from the close code.
 */
#include "engine/net/transport/WebSocketWire.h"

#include "engine/net/protocol/MessageType.h"
#include "engine/net/protocol/NetLimits.h"

uint8_t WebSocketWire::ChannelOf(std::span<const uint8_t> message) {
    if (message.empty()) return NetLimits::kReliableChannel;
    const auto type = static_cast<MessageType>(message[0]);
    return type == MessageType::State || type == MessageType::States ? NetLimits::kStateChannel
                                                                     : NetLimits::kReliableChannel;
}

namespace {

// The type byte and a count of zero, so it reads as an ordinary States batch.
const std::array<uint8_t, 2> kKeepAlive{static_cast<uint8_t>(MessageType::States), 0};

}  // namespace

std::span<const uint8_t> WebSocketWire::KeepAlive() { return kKeepAlive; }

bool WebSocketWire::IsKeepAlive(std::span<const uint8_t> message) {
    return message.size() == kKeepAlive.size() && message[0] == kKeepAlive[0] && message[1] == kKeepAlive[1];
}

DropReason WebSocketWire::ReasonOf(uint16_t closeCode) {
    constexpr uint16_t kTooBig = 1009;
    if (closeCode == kTooBig) return DropReason::Oversize;
    // The offset from 4000 is the reason's number; an unknown number, or None, falls through to a
    // leave.
    if (closeCode >= kFirstReasonCode)
        if (auto reason = DropReasonFromCode(closeCode - kFirstReasonCode); reason && *reason != DropReason::None)
            return *reason;
    return DropReason::ClientLeft;
}
