/*
 * Sends this client's own requests about rooms: joining, creating, leaving, changing flags,
 * loading levels and removing players. Joins start only from ConnectedToMaster and pass through
 * SendJoin, which moves the state to Joining; the outcome arrives later as a message, so true
 * means asked, not done. Flags and levels are the master client's to change, and its own _room is
 * updated without waiting for an answer. A level load also turns on holding, which lasts until
 * ReleaseHeld processes the messages gathered in _held.
 */
#include "engine/net/client/NetworkClient.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/core/Host.h"
#include "engine/net/client/NetworkCallbacks.h"
#include "engine/net/client/NetworkView.h"
#include "engine/net/protocol/NetLimits.h"

void NetworkClient::SendJoin(const JoinRedirect::Join& join) {
    // A name typed after the greeting reaches the server before the room does.
    if (NickNameToSend() != _serverNickName) {
        // Remembered so that later joins under the same name send no Rename.
        _serverNickName = NickNameToSend();
        Send(NetLimits::kReliableChannel, Msg::Rename{_serverNickName});
    }
    std::visit([this](const auto& m) { Send(NetLimits::kReliableChannel, m); }, join);
    // Keeps the request, so that after a Redirect the Welcome handler can send the same join on
    // the new connection.
    _join.Asked(join);
    _state = State::Joining;
}

bool NetworkClient::JoinRandomRoom() {
    if (_state != State::ConnectedToMaster) return false;
    SendJoin(Msg::JoinRandom{});
    return true;
}

bool NetworkClient::CreateRoom(int maxPlayers, bool isOpen, bool isVisible) {
    if (_state != State::ConnectedToMaster) return false;
    Msg::CreateRoom m;
    // Clamped before it is narrowed to a byte: 0 or -5 becomes 1, while an unclamped 256 would be
    // cut to 0.
    m.maxPlayers = static_cast<uint8_t>(std::clamp(maxPlayers, 1, NetLimits::kMaxPlayersPerRoom));
    m.open = isOpen;
    m.visible = isVisible;
    SendJoin(m);
    return true;
}

bool NetworkClient::JoinOrCreateRoom(int maxPlayers) {
    if (_state != State::ConnectedToMaster) return false;
    Msg::CreateRoom m;
    m.maxPlayers = static_cast<uint8_t>(std::clamp(maxPlayers, 1, NetLimits::kMaxPlayersPerRoom));
    // This sets the request apart from CreateRoom's; open and visible keep the message's defaults.
    m.joinFirst = true;
    SendJoin(m);
    return true;
}

// True means the request went out; the room is given up only when LeftRoom or RoomEnded arrives.
// Until then the state is Leaving, in which Process drops room traffic.
bool NetworkClient::LeaveRoom() {
    if (_state != State::InRoom) return false;
    // A place being taken back is let go: there is no room connection to leave it on.
    if (_rejoin.active()) {
        if (_transport) _transport->Abandon();
        EndConnection(DropReason::ClientLeft);
        return false;
    }
    Send(NetLimits::kReliableChannel, Msg::LeaveRoom{});
    _state = State::Leaving;
    return true;
}

// Sends all three values together, so a caller must change _room first.
void NetworkClient::SendRoomFlags() {
    Send(NetLimits::kReliableChannel,
         Msg::RoomFlags{_actor, static_cast<uint8_t>(_room.maxPlayers), _room.isOpen, _room.isVisible});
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

// The master client loads the scene whatever automaticallySyncScene says; that setting is read
// only where a level comes in from the server.
void NetworkClient::LoadLevel(std::string_view sceneName) {
    if (!InRoom()) {
        _host.LoadScene(sceneName);
        return;
    }
    if (!IsMasterClient()) {
        Warn(fmt::format("LoadLevel(\"{}\"): only the master client loads levels for the room", sceneName));
        return;
    }
    Msg::LoadLevel m{_actor, std::string(sceneName)};
    Send(NetLimits::kReliableChannel, m);
    _room.level = m.scene;
    LoadForRoom(m.scene);
}

// An unknown scene returns before holding starts; otherwise messages would be held for a load that
// was never asked for.
void NetworkClient::LoadForRoom(const std::string& scene) {
    if (!_host.scenes().Has(scene)) {
        _host.log().Write(LogLevel::Error, fmt::format("the room's level \"{}\" is not a scene of this game", scene),
                          _host.clock().realtimeSinceStartup);
        return;
    }
    _host.LoadScene(scene);
    _holding = true;
    // Clears any release frame left from an earlier load, so that it cannot end the holding for
    // this one.
    _releaseAtFrame = -1;
}

void NetworkClient::ReleaseHeld() {
    // Must be cleared before the loop, which takes a true _holding as the sign that a processed
    // message began another load.
    _holding = false;
    _releaseAtFrame = -1;
    // Taken out first: a handler may disconnect (which drops what is held) or load again.
    std::vector<NetMessage> held = std::move(_held);
    _held.clear();
    size_t i = 0;
    // With five messages held and a level load at index 2, the loop handles 0 to 2 and stops with
    // i at 3. Messages 3 and 4 then go back to the front of _held, ahead of anything held
    // meanwhile, which keeps the order of arrival. If the transport is gone, the rest is dropped.
    for (; i < held.size() && !_holding && _transport; ++i) Process(held[i]);
    // A held level load starts holding again: the rest waits for that scene.
    if (_holding && _transport)
        _held.insert(_held.begin(), std::make_move_iterator(held.begin() + static_cast<std::ptrdiff_t>(i)),
                     std::make_move_iterator(held.end()));
}

// Only asks the server: _room.people is left alone here and shrinks when PersonLeft arrives.
bool NetworkClient::RemovePlayer(int actor, std::string_view reason, std::string_view text) {
    if (!IsRoomHost() || !IsMasterClient()) {
        Warn("only a room's host takes players out of its round");
        return false;
    }
    Send(NetLimits::kReliableChannel, Msg::RemovePlayer{actor, std::string(reason), std::string(text)});
    return true;
}
