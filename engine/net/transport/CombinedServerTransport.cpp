/*
 * Joins two transports by keeping the side in the low bit of each peer id, so polled events gain
 * combined ids and sends and disconnects are taken apart again.
 */
#include "engine/net/transport/CombinedServerTransport.h"

void CombinedServerTransport::Poll(std::vector<TransportEvent>& events) {
    for (size_t side = 0; side < 2; ++side) {
        _events.clear();
        _sides[side]->Poll(_events);
        for (TransportEvent& e : _events) {
            e.peer = Combined(e.peer, side);
            events.push_back(std::move(e));
        }
    }
}

void CombinedServerTransport::Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes) {
    for (auto& s : _split) s.clear();
    // Ids 6 and 7 are both local peer 3, on sides 0 and 1.
    for (PeerId p : peers) _split[Side(p)].push_back(Local(p));
    for (size_t side = 0; side < 2; ++side)
        if (!_split[side].empty()) _sides[side]->Send(_split[side], channel, bytes);
}

void CombinedServerTransport::Disconnect(PeerId peer, DropReason reason) {
    _sides[Side(peer)]->Disconnect(Local(peer), reason);
}

void CombinedServerTransport::Flush() {
    for (ServerTransport* side : _sides) side->Flush();
}
