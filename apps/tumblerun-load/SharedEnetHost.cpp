/*
 * Runs many client connections over one ENet host, and so one socket. Each peer's data field
 * points to its Connection: Service reads events off the host and hands them over by that pointer,
 * and they wait in _arrived until the player polls. Sending goes the other way, queued on the peer
 * until the host is flushed or serviced.
 */
#include "SharedEnetHost.h"

#include <enet/enet.h>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/transport/EnetLibrary.h"

namespace {
// As the server asks for: the kernel caps it at net.core.rmem_max.
constexpr int kSocketBufferBytes = 8 << 20;
}  // namespace

// One player's connection: ENet's peer on the shared host, and the events the host handed it.
class SharedEnetHost::Connection final : public ClientTransport {
public:
    Connection(_ENetHost* host, NetworkSettings settings) : _host(host), _settings(std::move(settings)) {}
    // Clears the peer's pointer to this object, which Service would otherwise follow after it is
    // gone.
    ~Connection() override { Disconnect(DropReason::ClientLeft); }

    bool Connect() override {
        ENetAddress address{};
        if (_peer || enet_address_set_host(&address, _settings.serverAddress.c_str()) != 0) return false;
        address.port = _settings.port;
        _peer = enet_host_connect(_host, &address, NetLimits::kChannelCount, 0);
        // Null when every peer of the host is taken. Success only starts the handshake; its
        // outcome arrives as an event through Service.
        if (!_peer) return false;
        _peer->data = this;
        enet_peer_timeout(_peer, ENET_PEER_TIMEOUT_LIMIT, static_cast<enet_uint32>(_settings.connectTimeoutMs),
                          static_cast<enet_uint32>(_settings.timeoutMs));
        return true;
    }

    void Poll(std::vector<TransportEvent>& events) override {
        for (TransportEvent& e : _arrived) events.push_back(std::move(e));
        _arrived.clear();
    }

    void Send(uint8_t channel, std::span<const uint8_t> bytes) override {
        // Anything sent before the connection is up is dropped, not queued.
        if (_peer && _connected) EnetLibrary::Send(_peer, channel, bytes);
    }

    void Disconnect(DropReason reason) override {
        if (!_peer) return;
        // The peer finishes its goodbye on the host alone; nothing more is handed to this one.
        _peer->data = nullptr;
        // An open connection sends its queued packets before it closes, so the peer stays taken a
        // while longer. One still connecting is freed at once, without notice to the server.
        if (_connected) enet_peer_disconnect_later(_peer, static_cast<uint32_t>(reason));
        else enet_peer_reset(_peer);
        _connected = false;
        _peer = nullptr;
    }

    // Nothing to do for one peer: SharedEnetHost::Flush sends for all of them.
    void Flush() override {}

    void Handle(const ENetEvent& e) {
        if (e.type == ENET_EVENT_TYPE_NONE) return;
        _arrived.push_back(EnetLibrary::ClientEvent(e, _connected, static_cast<uint32_t>(_settings.timeoutMs)));
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
            // ENet may give this peer to another connection from here on, so both pointers are
            // cut.
            _peer->data = nullptr;
            _peer = nullptr;
        }
    }

private:
    _ENetHost* _host;
    NetworkSettings _settings;
    _ENetPeer* _peer = nullptr;
    bool _connected = false;
    std::vector<TransportEvent> _arrived;
};

SharedEnetHost::SharedEnetHost(size_t connections) : _capacity(connections) {}

SharedEnetHost::~SharedEnetHost() {
    if (_host) enet_host_destroy(_host);
}

bool SharedEnetHost::Open() {
    if (_host || !EnetLibrary::Use()) return false;
    // No address makes it a client-only host; the zeros leave bandwidth unlimited.
    _host = enet_host_create(nullptr, _capacity, NetLimits::kChannelCount, 0, 0);
    if (!_host) return false;
    _host->maximumPacketSize = NetLimits::kMaxServerMessageBytes;
    enet_socket_set_option(_host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(_host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    return true;
}

std::unique_ptr<ClientTransport> SharedEnetHost::Dial(const NetworkSettings& settings) {
    return std::make_unique<Connection>(_host, settings);
}

void SharedEnetHost::Service(int milliseconds) {
    ENetEvent e;
    // Only this first call waits. Each call yields one event at most, so the loop drains the rest
    // without waiting, until none is left or ENet reports an error.
    int result = enet_host_service(_host, &e, static_cast<enet_uint32>(milliseconds));
    while (result > 0) {
        if (auto* connection = static_cast<Connection*>(e.peer->data)) connection->Handle(e);
        // ENet leaves a received packet to the caller, so it is freed even when no connection took
        // it.
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        result = enet_host_service(_host, &e, 0);
    }
}

void SharedEnetHost::Flush() { enet_host_flush(_host); }
