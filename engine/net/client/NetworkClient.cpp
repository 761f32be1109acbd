#include "engine/net/client/NetworkClient.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/core/Host.h"
#include "engine/net/client/NetworkCallbacks.h"
#include "engine/net/client/NetworkView.h"
#include "engine/net/protocol/NetLimits.h"

// The connection and the frame. Room operations are in NetworkClientRooms.cpp, networked objects
// in NetworkClientObjects.cpp, the server's messages in NetworkClientMessages.cpp.

NetworkClient::NetworkClient(Host& host) : _host(host) {
    _sceneLoadedListener = _host.scenes().sceneLoaded.Add([this](const std::string&) {
        // Held messages go out once the new scene has run its first frame (its Starts).
        if (_holding) _releaseAtFrame = static_cast<int64_t>(_host.clock().frameCount) + 1;
    });
}

NetworkClient::~NetworkClient() {
    _host.scenes().sceneLoaded.Remove(_sceneLoadedListener);
    if (_transport) {
        _transport->Disconnect(DropReason::ClientLeft);
        _transport->Flush();
    }
}

NetworkClient& NetworkClient::Current() { return Host::Current().System<NetworkClient>(); }

void NetworkClient::Warn(std::string_view text) {
    _host.log().Write(LogLevel::Warning, text, _host.clock().realtimeSinceStartup);
}

void NetworkClient::Notify(const std::function<void(NetworkCallbacks&)>& fn) {
    Host::Scope scope(_host);
    std::vector<Ref<Component>> listeners;
    for (const auto& object : _host.objects()) {
        if (!object || !object->activeInHierarchy()) continue;
        for (const auto& c : object->components())
            if (c && c->enabled() && dynamic_cast<NetworkCallbacks*>(c.get())) listeners.emplace_back(c.get());
    }
    for (Ref<Component>& c : listeners)
        if (c) fn(*dynamic_cast<NetworkCallbacks*>(c.Get()));
}

bool NetworkClient::ConnectUsingSettings() {
    if (!_factory || _state != State::Disconnected) return false;
    _join.Reset();
    if (!Open(settings)) return false;
    _state = State::Connecting;
    _cause = DropReason::None;
    return true;
}

bool NetworkClient::Open(const NetworkSettings& server) {
    _transport = _factory(server);
    ++_connection;
    _pausedEvents.clear();
    if (!_transport || !_transport->Connect()) {
        _transport.reset();
        return false;
    }
    _serverAddress = fmt::format("{}:{}", server.serverAddress, server.port);
    _server = server;
    return true;
}

void NetworkClient::Disconnect() {
    if (_state == State::Disconnected) return;
    if (_transport) {
        _transport->Disconnect(DropReason::ClientLeft);
        _transport->Flush();
    }
    EndConnection(DropReason::ClientLeft);
}

void NetworkClient::EndConnection(DropReason cause) {
    const bool wasInRoom = _state == State::InRoom || _state == State::Leaving;
    _transport.reset();
    _pausedEvents.clear();
    _join.Reset();
    _state = State::Disconnected;
    _cause = cause;
    _held.clear();
    _holding = false;
    if (wasInRoom) DestroyNetworkedObjects([](const NetworkView&) { return true; });
    _room = {};
    _actor = 0;
    _rejoin.Forget();
    _lastState.clear();
    disconnected.Invoke(cause);
    Notify([&](NetworkCallbacks& c) { c.OnDisconnected(cause); });
}

void NetworkClient::SendEncoded(uint8_t channel) {
    // While the place is being taken back the room hears nothing from here: the new connection
    // is not in the room yet, and the old one is gone.
    if (!_transport || _rejoin.active()) return;
    if (_encoded.size() > NetLimits::kMaxClientMessageBytes) {
        // The server would drop us for it: refuse it here, naming what was too big.
        _host.log().Write(LogLevel::Error,
                          fmt::format("network message of type {} is {} bytes, over the limit of {}: not sent",
                                      static_cast<int>(_encoded[0]), _encoded.size(),
                                      NetLimits::kMaxClientMessageBytes),
                          _host.clock().realtimeSinceStartup);
        return;
    }
    _transport->Send(channel, _encoded);
}

void NetworkClient::PausedFrame() {
    if (!_transport) return;
    _transport->Poll(_pausedEvents);
    _transport->Flush();
}

void NetworkClient::SendHello() {
    _serverNickName = NickNameToSend();
    const std::string version = gameVersion.empty() ? std::string("1") : gameVersion;
    if (IsRoomHost()) SendAlways(Msg::HostHello{NetLimits::kProtocolVersion, version, roomHostSecret});
    else SendAlways(Msg::Hello{NetLimits::kProtocolVersion, version, _serverNickName});
}

void NetworkClient::SampleInput() {
    if (_rejoin.active()) ServiceRejoin();
    if (!_transport) return;
    // What came while the app was paused goes first, in the order it came.
    _events.swap(_pausedEvents);
    _pausedEvents.clear();
    _transport->Poll(_events);
    const uint64_t polled = _connection;
    for (TransportEvent& e : _events) {
        // The connection ended, or was replaced by a redirect, while handling an earlier event.
        if (!_transport || _connection != polled) break;
        switch (e.kind) {
            case TransportEvent::Kind::Connected: SendHello(); break;
            case TransportEvent::Kind::Disconnected:
                if (LinkLost(e.reason)) break;
                EndConnection(_cause != DropReason::None ? _cause : e.reason);
                break;
            case TransportEvent::Kind::Oversize: break;  // only a server is told of one
            case TransportEvent::Kind::Received: {
                DecodeResult decoded = DecodeMessage(e.data, NetLimits::kMaxServerMessageBytes);
                if (!decoded.message) {
                    _host.log().Write(LogLevel::Error, fmt::format("bad message from the server: {}", decoded.error),
                                      _host.clock().realtimeSinceStartup);
                    _transport->Disconnect(DropReason::ServerMisbehaved);
                    EndConnection(DropReason::ServerMisbehaved);
                    break;
                }
                if (RejoinReply(*decoded.message)) break;
                CountReceived(e.channel, *decoded.message);
                if (_holding) _held.push_back(std::move(*decoded.message));
                else Process(*decoded.message);
                break;
            }
        }
    }
    if (_transport && _connection == polled) CheckSilence();
}

void NetworkClient::SendStates() {
    // Every view this client controls goes in one message per send, split only where a message
    // would pass the size limit: one update counts once against the server's rate limit
    // however many bots and barrels the master client moves.
    Msg::State m;
    m.sender = _actor;
    m.sequence = ++_stateSequence;
    m.time = static_cast<float>(_host.clock().realtimeSinceStartup);
    constexpr size_t kHeader = 14;  // type, sender, sequence, time, view count
    size_t bytes = kHeader;
    auto flush = [&] {
        if (!m.views.empty()) Send(NetLimits::kStateChannel, m);
        m.views.clear();
        bytes = kHeader;
    };
    for (auto& [id, ref] : _views) {
        NetworkView* v = ref.Get();
        if (!v || v->viewID != id || !v->IsMine() || v->observedComponents.empty()) continue;
        StateStream stream = v->Write();
        if (stream.Count() == 0) continue;
        NetViewState entry{id, stream.values()};
        _encoded.clear();
        Msg::State one;
        one.views.push_back(entry);
        EncodeMessage(one, _encoded);
        const size_t size = _encoded.size() - kHeader;
        if (bytes + size > NetLimits::kMaxClientMessageBytes || m.views.size() == 255) flush();
        m.views.push_back(std::move(entry));
        bytes += size;
    }
    flush();
}

void NetworkClient::EndOfFrame() {
    if (!_transport) return;
    if (_holding && _releaseAtFrame >= 0 && static_cast<int64_t>(_host.clock().frameCount) >= _releaseAtFrame)
        ReleaseHeld();
    if (InRoom() && !_holding && !_rejoin.active()) {
        _sendClock += _host.clock().unscaledDeltaTime;
        const double interval = 1.0 / std::max(1, settings.sendRate);
        if (_sendClock >= interval) {
            _sendClock = std::fmod(_sendClock, interval);
            Host::Scope scope(_host);
            SendStates();
        }
    }
    if (_transport) _transport->Flush();
}
