/*
 * Holds the connection state and event queue that the platform links share. Connect sets a
 * deadline, the platform reports through Opened, Received and End, and Poll hands the queued
 * events over.
 */
#include "engine/net/transport/WsClientLink.h"

#include "engine/net/transport/WebSocketWire.h"

bool WsClientLink::Connect() {
    _deadline = Clock::now() + std::chrono::milliseconds(_settings.connectTimeoutMs);
    return Start();
}

void WsClientLink::Poll(std::vector<TransportEvent>& events) {
    // Runs before the deadline test, so a connection that opens during this call is not failed as
    // late.
    Service();
    if (!_ended && !_open && Clock::now() >= _deadline) End(DropReason::ConnectFailed);
    for (TransportEvent& e : _events) events.push_back(std::move(e));
    _events.clear();
}

void WsClientLink::Opened() {
    _open = true;
    TransportEvent e;
    e.kind = TransportEvent::Kind::Connected;
    _events.push_back(std::move(e));
}

void WsClientLink::Received(std::span<const uint8_t> message) {
    if (_ended) return;
    if (WebSocketWire::IsKeepAlive(message)) _keptAlive = true;  // a batch of nothing, taken as any
    TransportEvent e;
    e.kind = TransportEvent::Kind::Received;
    e.data.assign(message.begin(), message.end());
    e.channel = WebSocketWire::ChannelOf(e.data);
    _events.push_back(std::move(e));
}

void WsClientLink::End(DropReason reason) {
    if (_ended) return;
    // Set before Abort, so an End raised while the socket closes returns early and adds no second
    // event.
    _ended = true;
    _open = false;
    TransportEvent e;
    e.kind = TransportEvent::Kind::Disconnected;
    e.reason = reason;
    _events.push_back(std::move(e));
    Abort();
}

void WsClientLink::Forget() {
    _open = false;
    _ended = true;
    _events.clear();
}
