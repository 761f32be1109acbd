#include "engine/net/server/RoomServer.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/transport/ServerTransport.h"

namespace {

// Nicknames are shown to other players: at most 32 characters and no control characters
// (C0, DEL, C1). The decoder has already checked the bytes are UTF-8.
std::string NickNameProblem(std::string_view nick) {
    if (nick.empty()) return "an empty nickname";
    size_t chars = 0;
    for (size_t i = 0; i < nick.size(); ++i) {
        auto c = static_cast<unsigned char>(nick[i]);
        if ((c & 0xC0) != 0x80) ++chars;
        if (c < 0x20 || c == 0x7F) return fmt::format("the nickname holds the control character {:#04x}", c);
        if (c == 0xC2 && i + 1 < nick.size()) {
            auto next = static_cast<unsigned char>(nick[i + 1]);
            if (next >= 0x80 && next <= 0x9F)
                return fmt::format("the nickname holds the control character U+{:04X}", next);
        }
    }
    if (chars > NetLimits::kMaxNickNameChars)
        return fmt::format("the nickname has {} characters, over the limit of {}", chars, NetLimits::kMaxNickNameChars);
    return {};
}

}  // namespace

void RoomServer::On(Peer& peer, const Msg::Hello& m, std::span<const uint8_t>) {
    if (peer.state != PeerState::AwaitingHello) return Drop(peer, DropReason::Unexpected, "a second greeting");
    if (m.protocol != NetLimits::kProtocolVersion)
        return Drop(peer, DropReason::ProtocolMismatch,
                    fmt::format("protocol {}, the server speaks {}", m.protocol, NetLimits::kProtocolVersion));
    if (m.gameVersion.empty() || m.gameVersion.size() > NetLimits::kMaxGameVersionBytes)
        return Drop(peer, DropReason::Malformed, fmt::format("a game version of {} bytes", m.gameVersion.size()));
    if (std::string problem = NickNameProblem(m.nickName); !problem.empty())
        return Drop(peer, DropReason::BadNickName, problem);
    peer.gameVersion = m.gameVersion;
    peer.nickName = m.nickName;
    peer.state = PeerState::Lobby;
    Send(peer.id, Msg::Welcome{});
}

void RoomServer::On(Peer& peer, const Msg::Rename& m, std::span<const uint8_t>) {
    if (std::string problem = NickNameProblem(m.nickName); !problem.empty())
        return Drop(peer, DropReason::BadNickName, problem);
    peer.nickName = m.nickName;
}

void RoomServer::On(Peer& peer, const Msg::JoinRandom&, std::span<const uint8_t>) {
    if (AskDirectory())
        return Wait(peer, _directory->ReserveRandom(peer.gameVersion, _transport.IsWebSocket(peer.id)), Waiting{});
    JoinRandomHere(peer);
}

ServerRoom* RoomServer::RandomRoomHere(const Peer& peer) {
    for (auto& room : _rooms)
        if (room->gameVersion == peer.gameVersion && room->open && room->visible && !room->FullWithArriving())
            return room.get();
    return nullptr;
}

void RoomServer::JoinRandomHere(Peer& peer) {
    if (ServerRoom* room = RandomRoomHere(peer)) return JoinRoom(peer, *room);
    JoinFailed(peer, "no open room");
}

void RoomServer::On(Peer& peer, const Msg::CreateRoom& m, std::span<const uint8_t>) {
    if (!ValidMaximum(m.maxPlayers))
        return Drop(peer, DropReason::Malformed, fmt::format("a room of {} players", m.maxPlayers));
    Waiting waiting;
    waiting.step = m.joinFirst ? Waiting::Step::Reserve : Waiting::Step::Place;
    waiting.asked = MessageType::CreateRoom;
    waiting.maxPlayers = m.maxPlayers;
    waiting.open = m.open;
    waiting.visible = m.visible;
    waiting.joinFirst = m.joinFirst;
    // The least-loaded server holds a new room (a join-first create looks for a room on every
    // server before), unless the directory already sent the client here.
    if (AskDirectory() && !m.placed) {
        const bool webSocket = _transport.IsWebSocket(peer.id);
        return Wait(peer,
                    m.joinFirst ? _directory->ReserveOrPlace(peer.gameVersion, webSocket)
                                : _directory->LeastLoaded(true, webSocket),
                    std::move(waiting));
    }
    if (m.joinFirst) return JoinOrCreateHere(peer, waiting);
    CreateHere(peer, m.maxPlayers, m.open, m.visible);
}

void RoomServer::JoinOrCreateHere(Peer& peer, const Waiting& create) {
    if (ServerRoom* room = RandomRoomHere(peer)) return ClaimPlace(peer, *room, 0, MessageType::JoinRandom, &create);
    CreateHere(peer, create.maxPlayers, create.open, create.visible);
}

void RoomServer::CreateHere(Peer& peer, uint8_t maxPlayers, bool open, bool visible) {
    auto room = std::make_unique<ServerRoom>();
    room->name = fmt::format("room-{}", _nextRoomNumber++);
    room->gameVersion = peer.gameVersion;
    room->maxPlayers = maxPlayers;
    room->open = open;
    room->visible = visible;
    ServerRoom& r = *room;
    _rooms.push_back(std::move(room));
    Write(LogLevel::Info, fmt::format("{} created by peer {} ({}) for {} players, version \"{}\"", r.name, peer.id,
                                      peer.nickName, r.maxPlayers, r.gameVersion));
    if (_hostSecret) GiveToRoomHost(r);
    JoinRoom(peer, r);
    // Listed at once: joins arriving in this tick on other servers find it rather than make more.
    PublishChanged();
}

void RoomServer::On(Peer& peer, const Msg::JoinNamed& m, std::span<const uint8_t>) {
    ServerRoom* room = FindRoom(m.room);
    if (!room || room->gameVersion != peer.gameVersion)
        return JoinFailed(peer, fmt::format("there is no room \"{}\"", m.room));
    if (!room->open || room->FullWithArriving())
        return JoinFailed(peer, fmt::format("room \"{}\" is full or closed", m.room));
    // The places held for clients on their way count: a ticket's own place, or one still free.
    if (_directory && _directoryUp) return ClaimPlace(peer, *room, m.ticket, MessageType::JoinNamed);
    JoinRoom(peer, *room);
}

ServerRoom* RoomServer::FindRoom(std::string_view name) {
    for (auto& r : _rooms)
        if (r->name == name) return r.get();
    return nullptr;
}

void RoomServer::JoinFailed(Peer& peer, std::string_view why) { Send(peer.id, Msg::JoinFailed{std::string(why)}); }

void RoomServer::Redirect(Peer& peer, const RoomDirectory::Placement& to, const std::string& webSocket) {
    const std::string& server = _transport.IsWebSocket(peer.id) ? webSocket : to.server;
    // A server without a WebSocket listener cannot take a browser (the directory sends none there;
    // a listing from before its listener went may); its place lapses with the ticket.
    if (server.empty())
        return JoinFailed(peer, fmt::format("the server holding the room ({}) takes no WebSocket", to.server));
    Write(LogLevel::Info, fmt::format("peer {} ({}) sent on to {}{}", peer.id, peer.nickName, server,
                                      to.room.empty() ? std::string(" to create a room") : " for " + to.room));
    Send(peer.id, Msg::Redirect{server, to.room, to.ticket});
}

void RoomServer::JoinRoom(Peer& peer, ServerRoom& room) {
    SendStates(room);  // a newcomer hears only what is sent after it came in
    peer.state = PeerState::InRoom;
    peer.room = &room;
    peer.actor = room.nextActor++;
    // Nobody present: the newcomer is the master client, which those away hear when they return.
    const bool masterless = room.members.empty();
    if (masterless) room.masterActor = peer.actor;
    room.members.push_back(peer.id);
    Changed(room);

    Msg::Joined joined;
    joined.room = room.name;
    joined.maxPlayers = static_cast<uint8_t>(room.maxPlayers);
    joined.open = room.open;
    joined.visible = room.visible;
    joined.actor = peer.actor;
    joined.master = room.masterActor;
    joined.level = room.level;
    for (PeerId id : room.members) {
        const Peer& p = _peers.at(id);
        if (id != room.host) joined.people.push_back({p.actor, p.nickName});
    }
    // Those away keep their places, in joining order.
    for (const ServerRoom::AwayPlace& a : room.away) joined.people.push_back({a.actor, a.nickName});
    std::sort(joined.people.begin(), joined.people.end(),
              [](const NetPerson& a, const NetPerson& b) { return a.actor < b.actor; });
    Send(peer.id, joined);
    IssueTicket(peer);
    if (peer.id == room.host) return;  // nobody is there yet, and nobody sees it

    _encoded.clear();
    EncodeMessage(Msg::PersonEntered{peer.actor, peer.nickName}, _encoded);
    SendToRoom(room, peer.id, NetLimits::kReliableChannel, _encoded);
    if (masterless && !room.away.empty())
        SendToRoom(room, peer.id, NetLimits::kReliableChannel, Encode(Msg::MasterSwitched{peer.actor}));

    // The level's creations so far; the client holds them until its level has loaded.
    for (const ServerRoom::Creation& c : room.creations) Send(peer.id, NetLimits::kReliableChannel, c.bytes);
}

void RoomServer::On(Peer& peer, const Msg::LeaveRoom&, std::span<const uint8_t>) {
    LeaveRoom(peer);
    Send(peer.id, Msg::LeftRoom{});
}

void RoomServer::LeaveRoom(Peer& peer) {
    if (peer.state != PeerState::InRoom || !peer.room) return;
    ServerRoom& room = *peer.room;
    if (room.host != 0 && LeaveHostedRoom(peer, room)) return;
    SendStates(room);  // what the leaver sent still reaches the others, before they hear it left
    std::erase(room.members, peer.id);
    std::erase_if(room.creations,
                  [&](const ServerRoom::Creation& c) { return NetLimits::OwnerOfViewId(c.viewId) == peer.actor; });
    const int32_t actor = peer.actor;
    peer.state = PeerState::Lobby;
    peer.room = nullptr;
    peer.actor = 0;
    Changed(room);

    if (room.members.empty() && room.away.empty()) return CloseRoom(room);
    SendToRoom(room, 0, NetLimits::kReliableChannel, Encode(Msg::PersonLeft{actor}));
    if (room.masterActor == actor) PassMaster(room);
}

void RoomServer::PassMaster(ServerRoom& room) {
    if (room.members.empty()) return;
    room.masterActor = _peers.at(room.members.front()).actor;
    SendToRoom(room, 0, NetLimits::kReliableChannel, Encode(Msg::MasterSwitched{room.masterActor}));
}

void RoomServer::CloseRoom(ServerRoom& room) {
    Write(LogLevel::Info, fmt::format("{} closed: its last person left", room.name));
    std::erase_if(_rooms, [&](const std::unique_ptr<ServerRoom>& r) { return r.get() == &room; });
}
