#include "engine/net/client/NetworkClient.h"

#include <algorithm>
#include <type_traits>

#include <fmt/core.h>

#include "engine/core/Host.h"
#include "engine/net/client/NetworkCallbacks.h"
#include "engine/net/client/NetworkView.h"

// What the server sends a client, one handler a message type.

namespace {

// Messages about the room, which a client that has left (or not yet joined) lets pass.
template <typename M>
constexpr bool kRoomTraffic = RelayedMessage<M> || std::is_same_v<M, Msg::PersonEntered> ||
                              std::is_same_v<M, Msg::PersonLeft> || std::is_same_v<M, Msg::MasterSwitched> ||
                              std::is_same_v<M, Msg::States>;

}  // namespace

void NetworkClient::Process(NetMessage& message) {
    Host::Scope scope(_host);
    std::visit(
        [this](auto& m) {
            using M = std::decay_t<decltype(m)>;
            // What clients send the server never comes back.
            if constexpr (SentByServer(M::kType) || RelayedMessage<M>) {
                if (kRoomTraffic<M> && _state != State::InRoom) return;  // room traffic that crossed our leaving
                On(m);
            }
        },
        message);
}

void NetworkClient::On(Msg::Welcome&) {
    if (_state != State::Connecting) return;
    if (std::optional<JoinRedirect::Join> join = _join.Arrived()) {
        // Sent on here: the join carries on, unseen by the caller.
        std::visit([this](const auto& m) { Send(NetLimits::kReliableChannel, m); }, *join);
        _state = State::Joining;
        return;
    }
    _state = State::ConnectedToMaster;
    connectedToMaster.Invoke();
    Notify([](NetworkCallbacks& c) { c.OnConnectedToMaster(); });
}

void NetworkClient::On(Msg::JoinFailed& m) {
    if (_state != State::Joining) return;
    _state = State::ConnectedToMaster;
    joinRandomFailed.Invoke(m.why);
    Notify([&](NetworkCallbacks& c) { c.OnJoinRandomFailed(m.why); });
}

void NetworkClient::On(Msg::Joined& m) {
    // A room host is handed its rooms unasked.
    const bool handed = IsRoomHost() && _state == State::ConnectedToMaster;
    if (_state != State::Joining && !handed) return;
    _state = State::InRoom;
    _actor = m.actor;
    _room = NetRoom{m.room, m.maxPlayers, m.open, m.visible, m.master, m.level, std::move(m.people)};
    _lastState.clear();
    if (automaticallySyncScene && !_room.level.empty() && _room.level != _host.scenes().activeSceneName())
        LoadForRoom(_room.level);
    joinedRoom.Invoke();
    Notify([](NetworkCallbacks& c) { c.OnJoinedRoom(); });
}

void NetworkClient::On(Msg::LeftRoom&) {
    if (_state != State::Leaving) return;
    _rejoin.Forget();
    DestroyNetworkedObjects([](const NetworkView&) { return true; });
    _state = State::ConnectedToMaster;
    _room = {};
    _actor = 0;
    leftRoom.Invoke();
    Notify([](NetworkCallbacks& c) { c.OnLeftRoom(); });
}

void NetworkClient::On(Msg::RoomEnded& m) {
    if (_state != State::InRoom && _state != State::Leaving) return;
    Warn(fmt::format("the room {} ended for this client: {}", _room.name, m.text));
    DestroyNetworkedObjects([](const NetworkView&) { return true; });
    _state = State::ConnectedToMaster;
    _room = {};
    _actor = 0;
    _roomEndedText = m.text;
    roomEnded.Invoke(m.text);
    leftRoom.Invoke();
    Notify([](NetworkCallbacks& c) { c.OnLeftRoom(); });
}

void NetworkClient::On(Msg::Redirect& m) {
    if (_state != State::Joining) return;
    Result<NetworkSettings> there = _join.Follow(m, settings);
    if (!there) {
        // A join goes on once at most; a second redirect, or one to no address, is the server's fault.
        _host.log().Write(LogLevel::Error,
                          fmt::format("the server sent this client on to \"{}\": not followed", m.server),
                          _host.clock().realtimeSinceStartup);
        _transport->Disconnect(DropReason::ServerMisbehaved);
        EndConnection(DropReason::ServerMisbehaved);
        return;
    }
    _transport->Disconnect(DropReason::ClientLeft);
    _transport->Flush();
    if (!Open(*there)) {
        EndConnection(DropReason::ConnectFailed);
        return;
    }
    _state = State::Connecting;
}

void NetworkClient::On(Msg::Goodbye& m) {
    // The disconnect follows; this says why.
    _cause = m.reason;
    Warn(fmt::format("the server is closing the connection: {}: {}", DropReasonName(m.reason), m.text));
}

void NetworkClient::On(Msg::PersonEntered& m) {
    NetPerson person{m.actor, m.nickName};
    _room.people.push_back(person);
    playerEntered.Invoke(person);
    Notify([&](NetworkCallbacks& c) { c.OnPlayerEnteredRoom(person); });
}

void NetworkClient::On(Msg::PersonLeft& m) {
    auto it = std::find_if(_room.people.begin(), _room.people.end(),
                           [&](const NetPerson& p) { return p.actor == m.actor; });
    if (it == _room.people.end()) return;
    NetPerson person = *it;
    _room.people.erase(it);
    DestroyNetworkedObjects([&](const NetworkView& v) { return v.ownerActorNr == person.actor; });
    playerLeft.Invoke(person);
    Notify([&](NetworkCallbacks& c) { c.OnPlayerLeftRoom(person); });
}

void NetworkClient::On(Msg::MasterSwitched& m) {
    // A rejoin is told who the master client is, which is often who it was.
    if (m.actor == _room.masterClientId) return;
    _room.masterClientId = m.actor;
    const NetPerson* found = _room.Find(m.actor);
    NetPerson person = found ? *found : NetPerson{m.actor, {}};
    masterClientSwitched.Invoke(person);
    Notify([&](NetworkCallbacks& c) { c.OnMasterClientSwitched(person); });
}

void NetworkClient::On(Msg::RoomFlags& m) {
    _room.maxPlayers = m.maxPlayers;
    _room.isOpen = m.open;
    _room.isVisible = m.visible;
}

void NetworkClient::On(Msg::LoadLevel& m) {
    _room.level = m.scene;
    if (automaticallySyncScene) LoadForRoom(m.scene);
}

void NetworkClient::On(Msg::Instantiate& m) {
    if (FindView(m.viewId)) {
        Warn(fmt::format("creation of \"{}\" as view {} ignored: the id is in use", m.templateName, m.viewId));
        return;
    }
    Build(m.templateName, m.viewId, m.position, m.rotation);
}

void NetworkClient::On(Msg::Destroy& m) {
    if (NetworkView* v = FindView(m.viewId)) _host.Destroy(v->gameObject());
}

void NetworkClient::On(Msg::Rpc& m) {
    NetworkView* v = FindView(m.viewId);
    if (!v) {
        Warn(fmt::format("RPC \"{}\" from actor {} dropped: there is no view {}", m.procedure, m.sender, m.viewId));
        return;
    }
    v->Receive(m.sender, m.procedure, m.values);
}

void NetworkClient::On(Msg::State& m) {
    for (const NetViewState& s : m.views) {
        auto& last = _lastState[s.viewId];
        // An older update never overwrites a newer one; a new controller starts its own count.
        if (last.sender == m.sender && m.sequence <= last.sequence) continue;
        NetworkView* v = FindView(s.viewId);
        if (!v || v->IsMine()) continue;
        // A view made in this same batch, or in the course just switched in, has not set itself up:
        // its components put themselves on its list in their Start. A newer state follows soon.
        if (!v->started() && v->isActiveAndEnabled()) continue;
        last = {m.sequence, m.sender};
        if (!v->Read(s.values, m.time))
            Warn(
                fmt::format("state for view {} from actor {} did not fit its observed components", s.viewId, m.sender));
    }
}

void NetworkClient::On(Msg::States& m) {
    for (Msg::State& state : m.states)
        if (_state == State::InRoom) On(state);
}
