/*
 * Runs one ENet connection to a server and turns ENet's events into TransportEvents. Connect only
 * starts the attempt: Send drops its bytes until Poll has seen the connect event. The peer belongs
 * to the host, so _peer is cleared when the connection ends while _host stays until destruction,
 * and Connect refuses to run again while a host exists.
 */
#include "engine/net/EnetClientTransport.h"

#include <enet/enet.h>

#include "engine/net/EnetLibrary.h"
#include "engine/net/NetLimits.h"

EnetClientTransport::EnetClientTransport(NetworkSettings settings) : _settings(std::move(settings)) {}

EnetClientTransport::~EnetClientTransport() {
    // Sends the notice at once without waiting for an answer, because the host is destroyed next.
    if (_peer && _connected) enet_peer_disconnect_now(_peer, static_cast<uint32_t>(DropReason::ClientLeft));
    if (_host) enet_host_destroy(_host);
}

bool EnetClientTransport::Connect() {
    if (_host || !EnetLibrary::Use()) return false;
    ENetAddress address{};
    if (enet_address_set_host(&address, _settings.serverAddress.c_str()) != 0) return false;
    address.port = _settings.port;
    // No address means it accepts no incoming connections; one peer is enough, and the zeros leave
    // bandwidth unlimited.
    _host = enet_host_create(nullptr, 1, NetLimits::kChannelCount, 0, 0);
    if (!_host) return false;
    _host->maximumPacketSize = NetLimits::kMaxServerMessageBytes;
    _peer = enet_host_connect(_host, &address, NetLimits::kChannelCount, 0);
    if (!_peer) return false;
    // These limits cover the connection attempt; Poll replaces them once connected.
    enet_peer_timeout(_peer, ENET_PEER_TIMEOUT_LIMIT, static_cast<enet_uint32>(_settings.connectTimeoutMs),
                      static_cast<enet_uint32>(_settings.timeoutMs));
    return true;
}

void EnetClientTransport::Poll(std::vector<TransportEvent>& events) {
    if (!_host) return;
    ENetEvent e;
    // A zero timeout never waits, so this drains what has arrived and returns.
    while (_host && enet_host_service(_host, &e, 0) > 0) {
        TransportEvent out;
        switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT:
                _connected = true;
                EnetLibrary::SetTimeouts(_peer, static_cast<uint32_t>(_settings.timeoutMs));
                out.kind = TransportEvent::Kind::Connected;
                events.push_back(std::move(out));
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                out.kind = TransportEvent::Kind::Received;
                out.channel = e.channelID;
                // Copied because the packet is destroyed on the next line.
                out.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
                enet_packet_destroy(e.packet);
                events.push_back(std::move(out));
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                out.kind = TransportEvent::Kind::Disconnected;
                // Must be read before _connected is cleared: with code 0 it separates a lost
                // connection from one that never opened. An unknown code counts as
                // ServerMisbehaved.
                out.reason = e.data != 0 ? DropReasonFromCode(e.data).value_or(DropReason::ServerMisbehaved)
                             : _connected ? DropReason::Timeout
                                          : DropReason::ConnectFailed;
                _connected = false;
                _peer = nullptr;
                events.push_back(std::move(out));
                return;
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
}

void EnetClientTransport::Send(uint8_t channel, std::span<const uint8_t> bytes) {
    if (!_peer || !_connected) return;
    const bool reliable = channel != NetLimits::kStateChannel;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet takes over the packet only when the send succeeds.
    if (packet && enet_peer_send(_peer, channel, packet) != 0) enet_packet_destroy(packet);
}

void EnetClientTransport::Disconnect(DropReason reason) {
    if (!_peer) return;
    if (_connected) {
        // ENet drops whatever is still queued when a disconnect is asked for: send it first, so a
        // level load or a last procedure of a game that quits reaches the room before the leave.
        enet_host_flush(_host);
        enet_peer_disconnect(_peer, static_cast<uint32_t>(reason));
        enet_host_flush(_host);
    } else {
        // Drops an unfinished attempt without telling the server.
        enet_peer_reset(_peer);
    }
    _connected = false;
    _peer = nullptr;
}

void EnetClientTransport::Flush() {
    if (_host) enet_host_flush(_host);
}
