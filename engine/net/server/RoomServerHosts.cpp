#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/core.h>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/server/RoomServer.h"

// Trusted room hosts: headless game hosts on the server's side that run rooms as their master
// clients, so that no player's device carries a room. A host greets with the secret, waits in
// the lobby, and is handed each new room while it has none; it is a member of the room that is
// no person (no place, no name in anyone's list), and the master switch never leaves it.

namespace {

// What only a room's master client sends: the round's start, the room's qualified count and the
// lobby's bot count. In a hosted room that is the host alone.
constexpr std::array<std::string_view, 3> kHostOnlyProcedures = {"StartTheGame", "QualifiedRPC", "UpdateBotCount"};

constexpr const char* kRoomHostName = "room host";

// A removal's reason is a short code counted by name: lower-case letters and dashes.
bool ValidReasonCode(std::string_view code) {
    if (code.empty() || code.size() > 32) return false;
    return std::all_of(code.begin(), code.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

}  // namespace

size_t RoomServer::roomHostCount() const {
    return static_cast<size_t>(
        std::count_if(_peers.begin(), _peers.end(), [](const auto& p) { return p.second.roomHost; }));
}

size_t RoomServer::freeRoomHostCount() const {
    return static_cast<size_t>(std::count_if(_peers.begin(), _peers.end(), [](const auto& p) {
        return p.second.roomHost && p.second.state == PeerState::Lobby;
    }));
}

void RoomServer::On(Peer& peer, const Msg::HostHello& m, std::span<const uint8_t>) {
    if (peer.state != PeerState::AwaitingHello) return Drop(peer, DropReason::Unexpected, "a second greeting");
    if (m.protocol != NetLimits::kProtocolVersion)
        return Drop(peer, DropReason::ProtocolMismatch,
                    fmt::format("protocol {}, the server speaks {}", m.protocol, NetLimits::kProtocolVersion));
    // The secret itself never reaches the log, nor whether it was nearly right.
    if (!_hostSecret) return Drop(peer, DropReason::NotRoomHost, "this server takes no room hosts");
    if (!_hostSecret->Matches(m.secret)) return Drop(peer, DropReason::NotRoomHost, "the room host secret is wrong");
    if (m.gameVersion.empty() || m.gameVersion.size() > NetLimits::kMaxGameVersionBytes)
        return Drop(peer, DropReason::Malformed, fmt::format("a game version of {} bytes", m.gameVersion.size()));
    peer.gameVersion = m.gameVersion;
    peer.nickName = kRoomHostName;
    peer.roomHost = true;
    peer.state = PeerState::Lobby;
    Write(LogLevel::Info, fmt::format("peer {} is a room host for version \"{}\" ({} connected, {} free)", peer.id,
                                      peer.gameVersion, roomHostCount(), freeRoomHostCount()));
    Send(peer.id, Msg::Welcome{});
}

void RoomServer::GiveToRoomHost(ServerRoom& room) {
    Peer* host = nullptr;
    // The host that has waited longest (lowest id) takes it: the same one for the same history.
    for (auto& [id, p] : _peers)
        if (p.roomHost && p.state == PeerState::Lobby && p.gameVersion == room.gameVersion && (!host || id < host->id))
            host = &p;
    if (!host) {
        ++_stats.roomsWithoutHost;
        Write(LogLevel::Warning, fmt::format("{}: no room host has a free place; its players run it", room.name));
        return;
    }
    ++_stats.roomsHosted;
    room.host = host->id;
    JoinRoom(*host, room);
    Write(LogLevel::Info, fmt::format("{} handed to room host peer {} (actor {})", room.name, host->id, host->actor));
}

bool RoomServer::HostOnlyProcedureAllowed(Peer& peer, const Msg::Rpc& m) {
    if (peer.room->host == 0 || peer.room->host == peer.id) return true;
    if (std::find(kHostOnlyProcedures.begin(), kHostOnlyProcedures.end(), m.procedure) == kHostOnlyProcedures.end())
        return true;
    Drop(peer, DropReason::NotMaster, fmt::format("procedure \"{}\" is the room host's", m.procedure));
    return false;
}

void RoomServer::On(Peer& peer, const Msg::RemovePlayer& m, std::span<const uint8_t>) {
    if (!IsRoomHostOf(peer)) return Drop(peer, DropReason::NotMaster, "taking a player out of the round");
    if (!ValidReasonCode(m.reason))
        return Drop(peer, DropReason::Malformed, fmt::format("a removal's reason \"{}\"", m.reason.substr(0, 40)));
    ServerRoom& room = *peer.room;
    Peer* player = nullptr;
    for (PeerId id : room.members)
        if (Peer& p = _peers.at(id); p.actor == m.actor && id != room.host) player = &p;
    // The player may have left while the host was deciding.
    if (!player) return;
    ++_stats.playersRemoved[m.reason];
    Write(LogLevel::Warning, fmt::format("{}: actor {} ({}) taken out of the round by its host: {}: {}", room.name,
                                         m.actor, player->nickName, m.reason, m.text));
    Peer& removed = *player;
    LeaveRoom(removed);
    Send(removed.id, Msg::RoomEnded{m.text.empty() ? std::string("You were taken out of the round") : m.text});
}

bool RoomServer::LeaveHostedRoom(Peer& leaver, ServerRoom& room) {
    if (leaver.id == room.host) {
        if (room.Taken() > 0) ++_stats.roomHostsLost;
        EndRoom(room, "its room host left", "The room's host is gone: the round is over");
        return true;
    }
    if (room.Taken() > 1) return false;
    // The last person: the room is over, and its host is free for the next.
    EndRoom(room, "its last person left", {});
    return true;
}

void RoomServer::EndRoom(ServerRoom& room, std::string_view why, std::string_view toPeople) {
    SendStates(room);
    Write(LogLevel::Info, fmt::format("{} closed: {}", room.name, why));
    const Msg::RoomEnded toHost{"the room is over"};
    const Msg::RoomEnded toPerson{std::string(toPeople)};
    for (PeerId id : room.members) {
        Peer& p = _peers.at(id);
        const bool host = id == room.host;
        // With nothing to tell the people, the only one left is the leaver, answered by its own handler.
        if (host || !toPeople.empty()) Send(id, host ? toHost : toPerson);
        p.state = PeerState::Lobby;
        p.room = nullptr;
        p.actor = 0;
    }
    room.members.clear();
    Changed(room);
    std::erase_if(_rooms, [&](const std::unique_ptr<ServerRoom>& r) { return r.get() == &room; });
}
