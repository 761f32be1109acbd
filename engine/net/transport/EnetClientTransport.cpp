#include "engine/net/transport/EnetClientTransport.h"

#include <chrono>

#include <enet/enet.h>
#include <enet/time.h>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/transport/EnetLibrary.h"

EnetClientTransport::EnetClientTransport(NetworkSettings settings) : _settings(std::move(settings)) {}

EnetClientTransport::~EnetClientTransport() {
    if (_peer && _connected) enet_peer_disconnect_now(_peer, static_cast<uint32_t>(DropReason::ClientLeft));
    if (_host) enet_host_destroy(_host);
}

bool EnetClientTransport::Connect() {
    if (_host || !EnetLibrary::Use()) return false;
    ENetAddress address{};
    if (enet_address_set_host(&address, _settings.serverAddress.c_str()) != 0) return false;
    address.port = _settings.port;
    _host = enet_host_create(nullptr, 1, NetLimits::kChannelCount, 0, 0);
    if (!_host) return false;
    _host->maximumPacketSize = NetLimits::kMaxServerMessageBytes;
    _peer = enet_host_connect(_host, &address, NetLimits::kChannelCount, 0);
    if (!_peer) return false;
    enet_peer_timeout(_peer, ENET_PEER_TIMEOUT_LIMIT, static_cast<enet_uint32>(_settings.connectTimeoutMs),
                      static_cast<enet_uint32>(_settings.timeoutMs));
    return true;
}

void EnetClientTransport::Poll(std::vector<TransportEvent>& events) {
    if (!_host) return;
    ENetEvent e;
    while (_host && enet_host_service(_host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_NONE) continue;
        events.push_back(EnetLibrary::ClientEvent(e, _connected, static_cast<uint32_t>(_settings.timeoutMs)));
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
            _peer = nullptr;
            return;
        }
    }
}

void EnetClientTransport::Send(uint8_t channel, std::span<const uint8_t> bytes) {
    if (_peer && _connected) EnetLibrary::Send(_peer, channel, bytes);
}

void EnetClientTransport::Disconnect(DropReason reason) {
    if (!_peer) return;
    const auto code = static_cast<uint32_t>(reason);
    if (_connected) {
        // A plain ENet disconnect forgets what the server has not acknowledged yet, and the server
        // forgets what it has received but not handed on when the disconnect arrives with it: the
        // last messages of a game that quits (its level load for the room) were lost that way.
        // So the disconnect waits until the server holds everything sent before it, within a bound.
        enet_peer_disconnect_later(_peer, code);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLeaveWaitMs);
        bool gone = false;
        ENetEvent e;
        while (!gone && _peer->state == ENET_PEER_STATE_DISCONNECT_LATER && std::chrono::steady_clock::now() < end) {
            if (enet_host_service(_host, &e, 5) <= 0) continue;
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
            gone = e.type == ENET_EVENT_TYPE_DISCONNECT;  // the server ended it first
        }
        if (!gone) {
            if (_peer->state == ENET_PEER_STATE_DISCONNECT_LATER) enet_peer_disconnect(_peer, code);
            enet_host_flush(_host);
        }
    } else {
        enet_peer_reset(_peer);
    }
    _connected = false;
    _peer = nullptr;
}

void EnetClientTransport::Flush() {
    if (_host) enet_host_flush(_host);
}

void EnetClientTransport::Abandon() {
    // Reset sends nothing: the server calls the peer lost by its own timeout, or when the client
    // comes back on a new connection.
    if (_peer) enet_peer_reset(_peer);
    _connected = false;
    _peer = nullptr;
}

double EnetClientTransport::SecondsSinceHeard() const {
    // ENet pings a peer it has not heard from for half a second, so a live link is never silent long.
    if (!_peer || !_connected) return 0;
    return ENET_TIME_DIFFERENCE(enet_time_get(), _peer->lastReceiveTime) / 1000.0;
}
