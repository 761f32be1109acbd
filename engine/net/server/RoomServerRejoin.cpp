#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/server/RoomServer.h"
#include "engine/net/transport/ServerTransport.h"

// Places kept for people whose connection was lost. Their actor, name and creations stay in the
// room, nobody drives their character, and what the room is sent meanwhile is kept; a new
// connection presenting the place's ticket takes it all back. Past the window the place is given
// up with the leave everyone hears today. The master client's place is kept the same way, but
// the master role passes at once, so the room never waits for anyone.

namespace {
// How long before a server sees a connection end its client may have stopped hearing it (the
// transport's timeout): a rejoin may need what was sent that long before the loss.
constexpr double kLinkLossSeconds = 15;
}  // namespace

void RoomServer::IssueTicket(Peer& peer) {
    if (_settings.rejoinSeconds <= 0) return;
    peer.ticket = RejoinTicket::Issue();
    peer.logAt = peer.room->log.Start(peer.actor);
    const double seconds = std::min(std::ceil(_settings.rejoinSeconds), 65535.0);
    Send(peer.id, Msg::Ticket{peer.ticket.words(), static_cast<uint16_t>(seconds)});
}

// Joined begins a member's count, as on the client: it is not in it.
void RoomServer::Record(Peer& peer, std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes[0] == static_cast<uint8_t>(MessageType::Joined)) return;
    peer.room->log.ToOne(bytes, peer.logAt, _now);
    ForgetOldLog(*peer.room);
}

void RoomServer::RecordForRoom(ServerRoom& room, PeerId except, std::span<const uint8_t> bytes) {
    if (_settings.rejoinSeconds <= 0) return;
    auto sender = except != 0 ? _peers.find(except) : _peers.end();
    room.log.ToRoom(bytes, sender != _peers.end() ? &sender->second.logAt : nullptr, _now);
    ForgetOldLog(room);
}

void RoomServer::ForgetOldLog(ServerRoom& room) {
    // Those present may have stopped hearing up to a link loss ago; those away, up to a link loss
    // before theirs, until they are back or their place is given up.
    double before = _now - kLinkLossSeconds;
    for (const ServerRoom::AwayPlace& place : room.away)
        before = std::min(before, place.deadline - _settings.rejoinSeconds - kLinkLossSeconds);
    room.log.Forget(before);
}

bool RoomServer::KeepPlace(Peer& peer, DropReason reason) {
    if (_settings.rejoinSeconds <= 0 || peer.state != PeerState::InRoom || !peer.room) return false;
    // A room host that is gone ends its room at once: its people are sent back to the lobby.
    if (peer.roomHost) return false;
    // A client that says it is leaving has left.
    if (reason == DropReason::ClientLeft) return false;
    ServerRoom& room = *peer.room;
    SendStates(room);
    std::erase(room.members, peer.id);
    room.away.push_back({peer.actor, peer.nickName, peer.ticket, _now + _settings.rejoinSeconds, peer.logAt});
    const int32_t actor = peer.actor;
    peer.state = PeerState::Lobby;
    peer.room = nullptr;
    peer.actor = 0;
    Write(LogLevel::Info,
          fmt::format("{}: actor {} ({}) lost its connection ({}); its place is kept for {} s", room.name, actor,
                      peer.nickName, DropReasonName(reason), _settings.rejoinSeconds));
    if (room.masterActor == actor) PassMaster(room);
    return true;
}

void RoomServer::ExpireAwayPlaces() {
    for (size_t r = 0; r < _rooms.size();) {
        ServerRoom& room = *_rooms[r];
        bool stays = true;
        for (size_t i = 0; stays && i < room.away.size();) {
            if (room.away[i].deadline > _now) {
                ++i;
                continue;
            }
            stays = GiveUp(room, i, fmt::format("not back within {} s", _settings.rejoinSeconds));
        }
        if (stays) ++r;
    }
}

void RoomServer::GiveUpAwayPlaces(ServerRoom& room) {
    while (!room.away.empty())
        if (!GiveUp(room, 0, "the room went on to another level")) return;
}

bool RoomServer::GiveUp(ServerRoom& room, size_t place, std::string_view why) {
    const int32_t actor = room.away[place].actor;
    Write(LogLevel::Info, fmt::format("{}: the place of actor {} ({}) is given up: {}", room.name, actor,
                                      room.away[place].nickName, why));
    room.away.erase(room.away.begin() + static_cast<std::ptrdiff_t>(place));
    std::erase_if(room.creations,
                  [&](const ServerRoom::Creation& c) { return NetLimits::OwnerOfViewId(c.viewId) == actor; });
    Changed(room);
    if (room.Taken() == 0) {
        // A hosted room with nobody left is over for its host too.
        if (room.host != 0) EndRoom(room, "its last person's place was given up", {});
        else CloseRoom(room);
        return false;
    }
    SendToRoom(room, 0, NetLimits::kReliableChannel, Encode(Msg::PersonLeft{actor}));
    return true;
}

void RoomServer::RejoinRefused(Peer& peer, std::string_view why) {
    Write(LogLevel::Info, fmt::format("peer {} ({}) could not take a place back: {}", peer.id, peer.nickName, why));
    JoinFailed(peer, why);
}

void RoomServer::On(Peer& peer, const Msg::Rejoin& m, std::span<const uint8_t>) {
    if (_settings.rejoinSeconds <= 0) return RejoinRefused(peer, "this server keeps no places");
    ServerRoom* room = FindRoom(m.room);
    if (!room || room->gameVersion != peer.gameVersion) return RejoinRefused(peer, "the room is gone");
    auto isActor = [&](const ServerRoom::AwayPlace& a) { return a.actor == m.actor; };
    auto away = std::find_if(room->away.begin(), room->away.end(), isActor);
    if (away == room->away.end()) {
        // A client may give a silent link up before the server does: its old connection still
        // holds the place, and is let go as lost.
        auto holder = std::find_if(room->members.begin(), room->members.end(),
                                   [&](PeerId id) { return _peers.at(id).actor == m.actor; });
        if (holder == room->members.end()) return RejoinRefused(peer, "the place is no longer kept");
        Peer& old = _peers.at(*holder);
        if (!old.ticket.Matches(m.ticket)) return RejoinRefused(peer, "the ticket does not fit the place");
        const PeerId oldId = old.id;
        KeepPlace(old, DropReason::Timeout);
        _transport.Disconnect(oldId, DropReason::Timeout);
        Forget(oldId);
        away = std::find_if(room->away.begin(), room->away.end(), isActor);
    }
    if (!away->ticket.Matches(m.ticket)) return RejoinRefused(peer, "the ticket does not fit the place");
    const auto place = static_cast<size_t>(away - room->away.begin());
    std::optional<std::vector<std::vector<uint8_t>>> missed = room->log.After(away->logAt, m.received);
    if (!missed) {
        GiveUp(*room, place, "it missed more than is kept");
        return RejoinRefused(peer, "it missed more than the server keeps");
    }
    TakePlaceBack(peer, *room, place, std::move(*missed));
}

void RoomServer::TakePlaceBack(Peer& peer, ServerRoom& room, size_t place, std::vector<std::vector<uint8_t>> missed) {
    ServerRoom::AwayPlace back = std::move(room.away[place]);
    room.away.erase(room.away.begin() + static_cast<std::ptrdiff_t>(place));
    peer.state = PeerState::InRoom;
    peer.room = &room;
    peer.actor = back.actor;
    peer.nickName = back.nickName;
    peer.ticket = back.ticket;
    peer.logAt = back.logAt;
    // Back in its place in the joining order.
    auto after = std::find_if(room.members.begin(), room.members.end(),
                              [&](PeerId id) { return _peers.at(id).actor > peer.actor; });
    room.members.insert(after, peer.id);
    Changed(room);
    Write(LogLevel::Info, fmt::format("{}: actor {} ({}) took its place back as peer {}; {} messages sent again",
                                      room.name, peer.actor, peer.nickName, peer.id, missed.size()));
    // What it missed is in the room's log already: sent as it is, not recorded again.
    auto sendAsIs = [&](std::span<const uint8_t> bytes) {
        ++_stats.messagesOut;
        _stats.bytesOut += bytes.size();
        _transport.Send(std::span<const PeerId>(&peer.id, 1), NetLimits::kReliableChannel, bytes);
    };
    sendAsIs(Encode(Msg::Rejoined{static_cast<uint32_t>(missed.size())}));
    for (const std::vector<uint8_t>& bytes : missed) sendAsIs(bytes);
    // The master client as it is now: passed on if nobody present held it.
    const bool masterHere = std::any_of(room.members.begin(), room.members.end(),
                                        [&](PeerId id) { return _peers.at(id).actor == room.masterActor; });
    if (masterHere) Send(peer.id, Msg::MasterSwitched{room.masterActor});
    else PassMaster(room);
}
