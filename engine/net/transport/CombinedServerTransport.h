#pragma once

#include <cstdint>
#include <vector>

#include "engine/net/transport/ServerTransport.h"

// Two transports as one, so that one room server serves peers of both (ENet and WebSocket) in
// the same rooms: each peer's id says which transport it came over. Both must outlive it.
class CombinedServerTransport final : public ServerTransport {
public:
    CombinedServerTransport(ServerTransport& first, ServerTransport& second) : _sides{&first, &second} {}

    void Poll(std::vector<TransportEvent>& events) override;
    void Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes) override;
    void Disconnect(PeerId peer, DropReason reason) override;
    void Flush() override;
    bool IsWebSocket(PeerId peer) const override { return _sides[Side(peer)]->IsWebSocket(Local(peer)); }

private:
    static PeerId Combined(PeerId local, size_t side) { return local * 2 + static_cast<PeerId>(side); }
    static size_t Side(PeerId peer) { return peer & 1; }
    static PeerId Local(PeerId peer) { return peer >> 1; }

    ServerTransport* _sides[2];
    std::vector<TransportEvent> _events;
    std::vector<PeerId> _split[2];
};
