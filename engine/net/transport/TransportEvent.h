#pragma once

#include <cstdint>
#include <vector>

#include "engine/net/protocol/DropReason.h"

// A connection's id on its transport; the server's room logic knows peers only by it.
using PeerId = uint32_t;

// What a transport reports when polled.
struct TransportEvent {
    enum class Kind { Connected, Received, Disconnected };
    Kind kind = Kind::Received;
    PeerId peer = 0;            // always 0 on a client
    uint8_t channel = 0;        // Received
    std::vector<uint8_t> data;  // Received
    DropReason reason = DropReason::None;  // Disconnected: the code the other side gave, or Timeout
};
