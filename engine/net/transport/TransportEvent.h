#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/net/protocol/DropReason.h"

// A connection's id on its transport; the server's room logic knows peers only by it.
using PeerId = uint32_t;

// What a transport reports when polled.
struct TransportEvent {
    // Oversize: the peer sent a message too large for the transport to take in, thrown away unread.
    enum class Kind { Connected, Received, Disconnected, Oversize };
    Kind kind = Kind::Received;
    PeerId peer = 0;                       // always 0 on a client
    uint8_t channel = 0;                   // Received
    std::vector<uint8_t> data;             // Received
    size_t size = 0;                       // Oversize: the message's length
    DropReason reason = DropReason::None;  // Disconnected: the code the other side gave, or Timeout
};
