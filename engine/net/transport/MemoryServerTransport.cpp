/*
 * Adapts one listening address to the shared MemoryNetwork, which holds all connection state. A
 * PeerId is the connection's number there, and the serverOpen flag decides whether a peer can
 * still be sent to.
 */
#include "engine/net/transport/MemoryServerTransport.h"

#include "engine/net/transport/MemoryNetwork.h"

MemoryServerTransport::MemoryServerTransport(MemoryNetwork& network, std::string address)
    : _network(network), _address(std::move(address)) {}

MemoryServerTransport::~MemoryServerTransport() { _network._listening.erase(_address); }

void MemoryServerTransport::Poll(std::vector<TransportEvent>& events) { _network.DeliverToServer(_address, events); }

void MemoryServerTransport::Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes) {
    // One immutable buffer is shared by the packets to all peers.
    auto data = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    for (PeerId peer : peers) {
        if (peer == 0 || peer > _network._connections.size()) continue;
        if (!_network._connections[peer - 1].serverOpen) continue;
        _network.SendData(peer, 0, channel, data);
    }
}

void MemoryServerTransport::Disconnect(PeerId peer, DropReason reason) {
    if (peer == 0 || peer > _network._connections.size()) return;
    auto& c = _network._connections[peer - 1];
    if (!c.serverOpen) return;
    // Closed at once, so later packets from the peer raise no event and a second call does
    // nothing.
    c.serverOpen = false;
    _network.SendControl(peer, 0, MemoryNetwork::PacketKind::Disconnect, reason);
}
