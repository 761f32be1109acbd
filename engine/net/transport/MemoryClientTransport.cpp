/*
 * A client's end of a connection inside a MemoryNetwork. Connect adds a record to the network's
 * list, and messages and control packets then pass through the network, while Poll collects what
 * it delivers. `_open` gates sending and closing, and falls on a local close or a polled
 * Disconnected event.
 */
#include "engine/net/transport/MemoryClientTransport.h"

#include "engine/net/transport/MemoryNetwork.h"

MemoryClientTransport::MemoryClientTransport(MemoryNetwork& network, std::string address)
    : _network(network), _address(std::move(address)) {}

MemoryClientTransport::~MemoryClientTransport() {
    if (_open) Disconnect(DropReason::ClientLeft);
}

bool MemoryClientTransport::Connect() {
    // The number is never reset, so one transport connects only once, even after it has closed.
    if (_connection != 0) return false;
    _network._connections.emplace_back();
    // One more than the record's index, which leaves 0 to mean never connected: the first
    // connection is number 1, at index 0.
    _connection = static_cast<uint32_t>(_network._connections.size());
    _network._connections.back().address = _address;
    _open = true;
    if (!_network._listening.contains(_address)) {
        // Nobody listens there: the attempt fails after a round trip, as a real one times out.
        _network.SendControl(_connection, 0, MemoryNetwork::PacketKind::Disconnect, DropReason::ConnectFailed);
        return true;
    }
    _network.SendControl(_connection, 1, MemoryNetwork::PacketKind::Connect, DropReason::None);
    return true;
}

void MemoryClientTransport::Poll(std::vector<TransportEvent>& events) {
    if (_connection == 0) return;
    // The caller's list may already hold events, so only those added here are looked at.
    size_t before = events.size();
    _network.DeliverToClient(_connection, events);
    for (size_t i = before; i < events.size(); ++i)
        if (events[i].kind == TransportEvent::Kind::Disconnected) _open = false;
}

void MemoryClientTransport::Send(uint8_t channel, std::span<const uint8_t> bytes) {
    if (!_open) return;
    _network.SendData(_connection, 1, channel,
                      std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()));
}

void MemoryClientTransport::Disconnect(DropReason reason) {
    if (!_open) return;
    _open = false;
    // Marked on the shared record too.
    _network._connections[_connection - 1].clientOpen = false;
    _network.SendControl(_connection, 1, MemoryNetwork::PacketKind::Disconnect, reason);
}

void MemoryClientTransport::Abandon() {
    // Gone without a word: the server side hears nothing until the network says the link is dead.
    if (!_open) return;
    _open = false;
    _network._connections[_connection - 1].clientOpen = false;
}
