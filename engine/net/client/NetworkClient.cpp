#include "engine/net/client/NetworkClient.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/core/Host.h"
#include "engine/net/protocol/NetLimits.h"
#include "engine/net/client/NetworkCallbacks.h"
#include "engine/net/client/NetworkView.h"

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

template <typename Fn>
void NetworkClient::Notify(Fn&& fn) {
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

// --- connection

bool NetworkClient::ConnectUsingSettings() {
    if (!_factory || _state != State::Disconnected) return false;
    if (!Open(settings)) return false;
    _state = State::Connecting;
    _cause = DropReason::None;
    return true;
}

bool NetworkClient::Open(const NetworkSettings& server) {
    _transport = _factory(server);
    ++_connection;
    _pausedEvents.clear();
    _onArrival.reset();
    if (!_transport || !_transport->Connect()) {
        _transport.reset();
        return false;
    }
    _serverAddress = fmt::format("{}:{}", server.serverAddress, server.port);
    return true;
}

void NetworkClient::FollowRedirect(const NetMessage& m) {
    NetworkSettings there = settings;
    if (_sentOn || !there.SetServer(m.text)) {
        // A join goes on once at most; a second redirect, or one to no address, is the server's fault.
        _host.log().Write(LogLevel::Error, fmt::format("the server sent this client on to \"{}\": not followed", m.text),
                          _host.clock().realtimeSinceStartup);
        _transport->Disconnect(DropReason::ServerMisbehaved);
        EndConnection(DropReason::ServerMisbehaved);
        return;
    }
    NetMessage next;
    if (m.text2.empty()) {
        next = _request;
        next.placed = true;
    } else {
        next.type = MessageType::JoinNamed;
        next.text = m.text2;
        next.sequence = m.sequence;
    }
    _transport->Disconnect(DropReason::ClientLeft);
    _transport->Flush();
    if (!Open(there)) {
        EndConnection(DropReason::ConnectFailed);
        return;
    }
    _sentOn = true;
    _onArrival = std::move(next);
    _state = State::Connecting;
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
    _onArrival.reset();
    _state = State::Disconnected;
    _cause = cause;
    _held.clear();
    _holding = false;
    if (wasInRoom) DestroyNetworkedObjects([](const NetworkView&) { return true; });
    _room = {};
    _actor = 0;
    _lastState.clear();
    disconnected.Invoke(cause);
    Notify([&](NetworkCallbacks& c) { c.OnDisconnected(cause); });
}

void NetworkClient::Send(uint8_t channel, const NetMessage& m) {
    if (!_transport) return;
    _encoded.clear();
    m.EncodeTo(_encoded);
    if (_encoded.size() > NetLimits::kMaxClientMessageBytes) {
        // The server would drop us for it: refuse it here, naming what was too big.
        _host.log().Write(LogLevel::Error,
                          fmt::format("network message of type {} is {} bytes, over the limit of {}: not sent",
                                      static_cast<int>(m.type), _encoded.size(), NetLimits::kMaxClientMessageBytes),
                          _host.clock().realtimeSinceStartup);
        return;
    }
    _transport->Send(channel, _encoded);
}

// --- rooms

std::string NetworkClient::NickNameToSend() const {
    // The server refuses an empty nickname: a player who has not chosen one is a guest.
    return nickName.empty() ? std::string(kGuestNickName) : nickName;
}

void NetworkClient::SendJoin(const NetMessage& m) {
    // A name typed after the greeting reaches the server before the room does.
    if (NickNameToSend() != _serverNickName) {
        NetMessage rename;
        rename.type = MessageType::Rename;
        rename.text = _serverNickName = NickNameToSend();
        Send(NetLimits::kReliableChannel, rename);
    }
    Send(NetLimits::kReliableChannel, m);
    _request = m;
    _sentOn = false;
    _state = State::Joining;
}

bool NetworkClient::JoinRandomRoom() {
    if (_state != State::ConnectedToMaster) return false;
    NetMessage m;
    m.type = MessageType::JoinRandom;
    SendJoin(m);
    return true;
}

bool NetworkClient::CreateRoom(int maxPlayers, bool isOpen, bool isVisible) {
    if (_state != State::ConnectedToMaster) return false;
    NetMessage m;
    m.type = MessageType::CreateRoom;
    m.maxPlayers = static_cast<uint8_t>(std::clamp(maxPlayers, 1, NetLimits::kMaxPlayersPerRoom));
    m.open = isOpen;
    m.visible = isVisible;
    SendJoin(m);
    return true;
}

bool NetworkClient::JoinOrCreateRoom(int maxPlayers) {
    if (_state != State::ConnectedToMaster) return false;
    NetMessage m;
    m.type = MessageType::CreateRoom;
    m.maxPlayers = static_cast<uint8_t>(std::clamp(maxPlayers, 1, NetLimits::kMaxPlayersPerRoom));
    m.joinFirst = true;
    SendJoin(m);
    return true;
}

bool NetworkClient::LeaveRoom() {
    if (_state != State::InRoom) return false;
    NetMessage m;
    m.type = MessageType::LeaveRoom;
    Send(NetLimits::kReliableChannel, m);
    _state = State::Leaving;
    return true;
}

void NetworkClient::SendRoomFlags() {
    NetMessage m;
    m.type = MessageType::RoomFlags;
    m.actor = _actor;
    m.maxPlayers = static_cast<uint8_t>(_room.maxPlayers);
    m.open = _room.isOpen;
    m.visible = _room.isVisible;
    Send(NetLimits::kReliableChannel, m);
}

bool NetworkClient::SetRoomMaxPlayers(int maxPlayers) {
    if (!IsMasterClient()) {
        Warn("only the master client may change the room's maximum");
        return false;
    }
    _room.maxPlayers = std::clamp(maxPlayers, 1, NetLimits::kMaxPlayersPerRoom);
    SendRoomFlags();
    return true;
}

bool NetworkClient::SetRoomOpen(bool isOpen) {
    if (!IsMasterClient()) {
        Warn("only the master client may open or close the room");
        return false;
    }
    _room.isOpen = isOpen;
    SendRoomFlags();
    return true;
}

bool NetworkClient::SetRoomVisible(bool isVisible) {
    if (!IsMasterClient()) {
        Warn("only the master client may show or hide the room");
        return false;
    }
    _room.isVisible = isVisible;
    SendRoomFlags();
    return true;
}

void NetworkClient::LoadLevel(std::string_view sceneName) {
    if (!InRoom()) {
        _host.LoadScene(sceneName);
        return;
    }
    if (!IsMasterClient()) {
        Warn(fmt::format("LoadLevel(\"{}\"): only the master client loads levels for the room", sceneName));
        return;
    }
    NetMessage m;
    m.type = MessageType::LoadLevel;
    m.actor = _actor;
    m.text = std::string(sceneName);
    Send(NetLimits::kReliableChannel, m);
    _room.level = m.text;
    LoadForRoom(m.text);
}

void NetworkClient::LoadForRoom(const std::string& scene) {
    if (!_host.scenes().Has(scene)) {
        _host.log().Write(LogLevel::Error, fmt::format("the room's level \"{}\" is not a scene of this game", scene),
                          _host.clock().realtimeSinceStartup);
        return;
    }
    _host.LoadScene(scene);
    _holding = true;
    _releaseAtFrame = -1;
}

void NetworkClient::ReleaseHeld() {
    _holding = false;
    _releaseAtFrame = -1;
    // Taken out first: a handler may disconnect (which drops what is held) or load again.
    std::vector<NetMessage> held = std::move(_held);
    _held.clear();
    size_t i = 0;
    for (; i < held.size() && !_holding && _transport; ++i) Process(held[i]);
    // A held level load starts holding again: the rest waits for that scene.
    if (_holding && _transport)
        _held.insert(_held.begin(), std::make_move_iterator(held.begin() + static_cast<std::ptrdiff_t>(i)),
                     std::make_move_iterator(held.end()));
}

// --- networked objects

void NetworkClient::RegisterView(NetworkView& view) { _views[view.viewID] = Ref<NetworkView>(&view); }

NetworkView* NetworkClient::FindView(int viewId) {
    auto it = _views.find(viewId);
    if (it != _views.end() && it->second && it->second->viewID == viewId) return it->second.Get();
    // A view whose id was set after it woke: look again and index what is there, at most once a
    // frame (state for a view already destroyed keeps missing).
    const auto frame = static_cast<int64_t>(_host.clock().frameCount);
    if (frame == _lastViewScanFrame) return nullptr;
    _lastViewScanFrame = frame;
    std::erase_if(_views, [](const auto& entry) { return !entry.second || entry.second->viewID != entry.first; });
    NetworkView* found = nullptr;
    for (NetworkView* v : _host.FindObjectsOfType<NetworkView>(true)) {
        if (v->viewID == 0) continue;
        _views[v->viewID] = Ref<NetworkView>(v);
        if (v->viewID == viewId) found = v;
    }
    return found;
}

int NetworkClient::AllocateViewId(int owner) {
    const int first = owner == 0 ? NetLimits::kFirstRoomObjectViewId : owner * NetLimits::kViewsPerActor;
    const int end = (owner + 1) * NetLimits::kViewsPerActor;
    int& next = _nextViewId[owner];
    if (next < first || next >= end) next = first;
    for (int tries = 0; tries < end - first; ++tries) {
        int id = next;
        next = next + 1 >= end ? first : next + 1;
        if (!FindView(id)) return id;
    }
    return 0;
}

GameObject* NetworkClient::Build(std::string_view templateName, int viewId, Vec3 position, Quaternion rotation) {
    Host::Scope scope(_host);
    GameObject* object = _host.Instantiate(Template{std::string(templateName)}, position, rotation);
    if (!object) return nullptr;
    auto* view = object->GetComponent<NetworkView>();
    if (!view) {
        _host.log().Write(LogLevel::Error,
                          fmt::format("template \"{}\" was created across the room but has no NetworkView", templateName),
                          _host.clock().realtimeSinceStartup);
        view = &object->AddComponent<NetworkView>();
    }
    view->viewID = viewId;
    view->ownerActorNr = NetLimits::OwnerOfViewId(viewId);
    RegisterView(*view);
    return object;
}

GameObject* NetworkClient::InstantiateAs(int owner, std::string_view templateName, Vec3 position, Quaternion rotation) {
    if (!InRoom()) return _host.Instantiate(Template{std::string(templateName)}, position, rotation);
    if (!_host.templates().Has(templateName)) {
        _host.log().Write(LogLevel::Error, fmt::format("Instantiate: there is no template named \"{}\"", templateName),
                          _host.clock().realtimeSinceStartup);
        return nullptr;
    }
    int viewId = AllocateViewId(owner);
    if (viewId == 0) {
        _host.log().Write(LogLevel::Error, fmt::format("Instantiate(\"{}\"): every view id of the range is taken", templateName),
                          _host.clock().realtimeSinceStartup);
        return nullptr;
    }
    NetMessage m;
    m.type = MessageType::Instantiate;
    m.actor = _actor;
    m.viewId = viewId;
    m.text = std::string(templateName);
    m.position = position;
    m.rotation = rotation;
    Send(NetLimits::kReliableChannel, m);
    return Build(templateName, viewId, position, rotation);
}

GameObject* NetworkClient::Instantiate(std::string_view templateName, Vec3 position, Quaternion rotation) {
    return InstantiateAs(_actor, templateName, position, rotation);
}

GameObject* NetworkClient::InstantiateRoomObject(std::string_view templateName, Vec3 position, Quaternion rotation) {
    if (InRoom() && !IsMasterClient()) {
        Warn(fmt::format("InstantiateRoomObject(\"{}\"): only the master client creates room objects", templateName));
        return nullptr;
    }
    return InstantiateAs(0, templateName, position, rotation);
}

void NetworkClient::Destroy(GameObject& object) {
    auto* view = object.GetComponent<NetworkView>();
    if (InRoom() && view && view->viewID != 0) {
        if (!view->IsMine()) {
            Warn(fmt::format("Destroy: view {} belongs to actor {}; only its owner may destroy it", view->viewID,
                             view->ControllerActorNr()));
            return;
        }
        NetMessage m;
        m.type = MessageType::Destroy;
        m.actor = _actor;
        m.viewId = view->viewID;
        Send(NetLimits::kReliableChannel, m);
    }
    _host.Destroy(object);
}

void NetworkClient::DestroyNetworkedObjects(std::function<bool(const NetworkView&)> which) {
    for (NetworkView* v : _host.FindObjectsOfType<NetworkView>(true))
        // Scene views belong to the scene, not to the room.
        if (v->viewID >= NetLimits::kFirstRoomObjectViewId && which(*v)) _host.Destroy(v->gameObject());
}

void NetworkClient::SendRpc(const NetworkView& view, std::string_view name, RpcTarget target,
                            const std::vector<NetValue>& args) {
    NetMessage m;
    m.type = MessageType::Rpc;
    m.actor = _actor;
    m.viewId = view.viewID;
    m.target = target;
    m.text = std::string(name);
    m.values = args;
    Send(NetLimits::kReliableChannel, m);
}

// --- the frame

void NetworkClient::PausedFrame() {
    if (!_transport) return;
    _transport->Poll(_pausedEvents);
    _transport->Flush();
}

void NetworkClient::SampleInput() {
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
            case TransportEvent::Kind::Connected: {
                NetMessage hello;
                hello.type = MessageType::Hello;
                hello.protocol = NetLimits::kProtocolVersion;
                hello.text2 = gameVersion.empty() ? std::string("1") : gameVersion;
                hello.text = _serverNickName = NickNameToSend();
                Send(NetLimits::kReliableChannel, hello);
                break;
            }
            case TransportEvent::Kind::Disconnected:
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
                if (_holding) _held.push_back(std::move(*decoded.message));
                else Process(*decoded.message);
                break;
            }
        }
    }
}

void NetworkClient::Process(NetMessage& m) {
    using T = MessageType;
    Host::Scope scope(_host);
    const bool inRoom = _state == State::InRoom;
    switch (m.type) {
        case T::Welcome:
            if (_state != State::Connecting) return;
            if (_onArrival) {
                // Sent on here: the join carries on, unseen by the caller.
                Send(NetLimits::kReliableChannel, *_onArrival);
                _onArrival.reset();
                _state = State::Joining;
                return;
            }
            _state = State::ConnectedToMaster;
            connectedToMaster.Invoke();
            Notify([](NetworkCallbacks& c) { c.OnConnectedToMaster(); });
            return;
        case T::JoinFailed:
            if (_state != State::Joining) return;
            _state = State::ConnectedToMaster;
            joinRandomFailed.Invoke(m.text);
            Notify([&](NetworkCallbacks& c) { c.OnJoinRandomFailed(m.text); });
            return;
        case T::Joined:
            if (_state != State::Joining) return;
            _state = State::InRoom;
            _actor = m.actor;
            _room = NetRoom{m.text, m.maxPlayers, m.open, m.visible, m.master, m.text2, std::move(m.people)};
            _lastState.clear();
            if (automaticallySyncScene && !_room.level.empty() && _room.level != _host.scenes().activeSceneName())
                LoadForRoom(_room.level);
            joinedRoom.Invoke();
            Notify([](NetworkCallbacks& c) { c.OnJoinedRoom(); });
            return;
        case T::LeftRoom:
            if (_state != State::Leaving) return;
            DestroyNetworkedObjects([](const NetworkView&) { return true; });
            _state = State::ConnectedToMaster;
            _room = {};
            _actor = 0;
            leftRoom.Invoke();
            Notify([](NetworkCallbacks& c) { c.OnLeftRoom(); });
            return;
        case T::Redirect:
            if (_state != State::Joining) return;
            FollowRedirect(m);
            return;
        case T::Goodbye:
            // The disconnect follows; this says why.
            _cause = m.reason;
            Warn(fmt::format("the server is closing the connection: {}: {}", DropReasonName(m.reason), m.text));
            return;
        default: break;
    }
    if (!inRoom) return;  // room traffic that crossed our leaving
    switch (m.type) {
        case T::PersonEntered: {
            NetPerson person{m.actor, m.text};
            _room.people.push_back(person);
            playerEntered.Invoke(person);
            Notify([&](NetworkCallbacks& c) { c.OnPlayerEnteredRoom(person); });
            return;
        }
        case T::PersonLeft: {
            auto it = std::find_if(_room.people.begin(), _room.people.end(), [&](const NetPerson& p) { return p.actor == m.actor; });
            if (it == _room.people.end()) return;
            NetPerson person = *it;
            _room.people.erase(it);
            DestroyNetworkedObjects([&](const NetworkView& v) { return v.ownerActorNr == person.actor; });
            playerLeft.Invoke(person);
            Notify([&](NetworkCallbacks& c) { c.OnPlayerLeftRoom(person); });
            return;
        }
        case T::MasterSwitched: {
            _room.masterClientId = m.actor;
            const NetPerson* found = _room.Find(m.actor);
            NetPerson person = found ? *found : NetPerson{m.actor, {}};
            masterClientSwitched.Invoke(person);
            Notify([&](NetworkCallbacks& c) { c.OnMasterClientSwitched(person); });
            return;
        }
        case T::RoomFlags:
            _room.maxPlayers = m.maxPlayers;
            _room.isOpen = m.open;
            _room.isVisible = m.visible;
            return;
        case T::LoadLevel:
            _room.level = m.text;
            if (automaticallySyncScene) LoadForRoom(m.text);
            return;
        case T::Instantiate:
            if (FindView(m.viewId)) {
                Warn(fmt::format("creation of \"{}\" as view {} ignored: the id is in use", m.text, m.viewId));
                return;
            }
            Build(m.text, m.viewId, m.position, m.rotation);
            return;
        case T::Destroy:
            if (NetworkView* v = FindView(m.viewId)) _host.Destroy(v->gameObject());
            return;
        case T::Rpc: {
            NetworkView* v = FindView(m.viewId);
            if (!v) {
                Warn(fmt::format("RPC \"{}\" from actor {} dropped: there is no view {}", m.text, m.actor, m.viewId));
                return;
            }
            v->Receive(m.actor, m.text, m.values);
            return;
        }
        case T::State:
            for (const NetViewState& s : m.views) {
                auto& last = _lastState[s.viewId];
                // An older update never overwrites a newer one; a new controller starts its own count.
                if (last.sender == m.actor && m.sequence <= last.sequence) continue;
                NetworkView* v = FindView(s.viewId);
                if (!v || v->IsMine()) continue;
                last = {m.sequence, m.actor};
                if (!v->Read(s.values, m.time))
                    Warn(fmt::format("state for view {} from actor {} did not fit its observed components", s.viewId, m.actor));
            }
            return;
        case T::States:
            for (NetMessage& state : m.states) Process(state);
            return;
        default: return;
    }
}

void NetworkClient::SendStates() {
    // Every view this client controls goes in one message per send, split only where a message
    // would pass the size limit: one update counts once against the server's rate limit
    // however many bots and barrels the master client moves.
    NetMessage m;
    m.type = MessageType::State;
    m.actor = _actor;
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
        NetMessage one;
        one.type = MessageType::State;
        one.views.push_back(entry);
        one.EncodeTo(_encoded);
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
    if (InRoom() && !_holding) {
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
