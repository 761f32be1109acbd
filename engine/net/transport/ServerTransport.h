#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/net/transport/TransportEvent.h"

// The server's side of a transport: peers connect, send, and go. The room logic is written
// against this alone, so it runs the same over ENet and over the in-memory network of tests.
class ServerTransport {
public:
    virtual ~ServerTransport() = default;
    // Moves pending traffic and appends what happened since the last call.
    virtual void Poll(std::vector<TransportEvent>& events) = 0;
    // Queues the bytes to each peer on the channel (reliable and ordered on channel 0, unreliable
    // and sequenced on the state channel).
    virtual void Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes) = 0;
    // Ends a peer's connection after what was queued to it, telling it the reason. No further
    // event comes for that peer.
    virtual void Disconnect(PeerId peer, DropReason reason) = 0;
    // Pushes queued traffic out now.
    virtual void Flush() = 0;
    // Whether the peer came over WebSocket (a browser): a client sent to another server is
    // given that server's address of its own kind.
    virtual bool IsWebSocket(PeerId) const { return false; }
};
