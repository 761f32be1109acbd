/*
 * Each tick polls the transport into one batch of events, handles them in order, then runs the
 * timed work and flushes once, so replies made anywhere in the tick go out together. A received
 * message is charged to the peer's token bucket, decoded, checked against the peer's state and
 * handed to the `On` overload for its type. A breach at any of these steps ends in `Drop`, which
 * erases the peer's record. Code holding a `Peer&` must therefore return right after a drop, and
 * each event looks its peer up afresh.
 */
#include "engine/net/server/RoomServer.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/net/protocol/NetLimits.h"
#include "engine/net/transport/ServerTransport.h"

// The server's loop: connections, the gate every message passes, drops and sends. The handlers
// are in RoomServerJoins.cpp (greeting, joining and leaving rooms), RoomServerRelay.cpp (what
// members send each other) and RoomServerDirectory.cpp (matching with the other servers).

RoomServer::RoomServer(ServerTransport& transport, Log& log, Settings settings)
    : _transport(transport), _log(log), _settings(settings) {}

RoomServer::~RoomServer() = default;

void RoomServer::Write(LogLevel level, std::string_view text) { _log.Write(level, text, _now); }

// Handlers, deadlines and log lines all read `_now`, so everything within one tick shares the same
// time.
void RoomServer::Service(double now) {
    _now = now;
    _events.clear();
    _transport.Poll(_events);
    for (TransportEvent& e : _events) {
        switch (e.kind) {
            case TransportEvent::Kind::Connected: OnConnected(e.peer); break;
            case TransportEvent::Kind::Received: OnReceived(e.peer, e.channel, e.data); break;
            case TransportEvent::Kind::Oversize:
                // An earlier event in this batch may already have dropped the peer, so a missing
                // record is normal here.
                if (auto it = _peers.find(e.peer); it != _peers.end())
                    Drop(it->second, DropReason::Oversize,
                         fmt::format("a message of {} bytes, over the limit of {}", e.size,
                                     NetLimits::kMaxClientMessageBytes));
                break;
            case TransportEvent::Kind::Disconnected: {
                auto it = _peers.find(e.peer);
                if (it == _peers.end()) break;
                // The transport's own drops: silence, or a stream left unread.
                if (e.reason == DropReason::Timeout || e.reason == DropReason::TooSlow)
                    ++_stats.dropped[static_cast<size_t>(DropReason::Timeout)];
                Write(LogLevel::Info, fmt::format("peer {} ({}) disconnected: {}", e.peer, it->second.nickName,
                                                  DropReasonName(e.reason)));
                // Both calls read the peer's room and actor from its record, so they come before
                // `Forget`. A place that is kept skips `LeaveRoom`.
                if (!KeepPlace(it->second, e.reason)) LeaveRoom(it->second);
                Forget(e.peer);
                break;
            }
        }
    }
    // Runs after the events, so a greeting polled in this tick is handled before its deadline is
    // checked.
    DropUngreeted();
    ExpireAwayPlaces();
    for (const auto& room : _rooms) SendStates(*room);
    ServiceDirectory();
    _transport.Flush();
}

void RoomServer::Shutdown() {
    const Msg::Goodbye bye{DropReason::ServerShutdown, "the server is stopping"};
    // Says goodbye directly rather than through `Drop`, which would erase from `_peers` while this
    // loop walks it.
    for (auto& [id, peer] : _peers) {
        Send(id, bye);
        _transport.Disconnect(id, DropReason::ServerShutdown);
    }
    // Peers go before rooms because `Peer::room` is a raw pointer to a room that `_rooms` owns.
    _peers.clear();
    _arrivals.clear();
    _rooms.clear();
    _waiting.clear();
    _transport.Flush();
}

std::vector<RoomServer::RoomSummary> RoomServer::Rooms() const {
    std::vector<RoomSummary> out;
    for (const auto& r : _rooms)
        out.push_back({r->name, r->gameVersion, r->Taken(), r->maxPlayers, r->open, r->visible, r->masterActor,
                       r->level, r->creations.size(), r->log.keptMessages()});
    return out;
}

// A refused connection gets no record, so any later event for it finds no peer and is ignored.
void RoomServer::OnConnected(PeerId id) {
    if (_peers.size() >= _settings.maxPeers) {
        ++_stats.dropped[static_cast<size_t>(DropReason::ServerFull)];
        Write(LogLevel::Warning, fmt::format("peer {} refused: the server is full ({} peers)", id, _peers.size()));
        _transport.Disconnect(id, DropReason::ServerFull);
        return;
    }
    Peer peer;
    peer.id = id;
    peer.bucket = TokenBucket(_settings.messagesPerSecond, _settings.messageBurst, _now);
    _peers.emplace(id, std::move(peer));
    // Every entry gets the same allowance, so the queue stays sorted by deadline as long as the
    // clock does not run backwards. With the default 5 s, a peer connecting at 10 is due at 15.
    _arrivals.push_back({id, _now + _settings.greetingSeconds});
}

void RoomServer::DropUngreeted() {
    // Stops at the first deadline still ahead. Peers that greeted or left keep their entry until
    // it falls due, and it is then discarded without effect.
    while (!_arrivals.empty() && _arrivals.front().deadline <= _now) {
        const PeerId id = _arrivals.front().id;
        _arrivals.pop_front();
        // Ids are never reused, so a peer found here is the one that came then.
        auto it = _peers.find(id);
        if (it != _peers.end() && it->second.state == PeerState::AwaitingHello)
            Drop(it->second, DropReason::Timeout, fmt::format("no greeting within {} s", _settings.greetingSeconds));
    }
}

void RoomServer::OnReceived(PeerId id, uint8_t channel, std::span<const uint8_t> bytes) {
    auto it = _peers.find(id);
    if (it == _peers.end()) return;
    Peer& peer = it->second;
    ++_stats.messagesIn;
    _stats.bytesIn += bytes.size();
    // The token is taken before decoding, so malformed messages count against the rate too.
    if (!peer.bucket.Take(_now)) {
        Drop(peer, DropReason::RateLimited, fmt::format("more than {} messages a second", _settings.messagesPerSecond));
        return;
    }
    DecodeResult decoded = DecodeMessage(bytes, NetLimits::kMaxClientMessageBytes);
    if (!decoded.message) {
        Drop(peer, decoded.reason, decoded.error);
        return;
    }
    std::visit([&](const auto& m) { Handle(peer, channel, m, bytes); }, *decoded.message);
}

template <typename M>
void RoomServer::Handle(Peer& peer, uint8_t channel, const M& m, std::span<const uint8_t> bytes) {
    if (!Admit(peer, channel, M::kType)) return;
    // Server-only types have no `On` overload, so this must be decided at compile time for
    // `std::visit` to build; `Admit` has already refused them at run time.
    if constexpr (!SentByServer(M::kType)) {
        if constexpr (RelayedMessage<M>) {
            if (m.sender != peer.actor)
                return Drop(peer, DropReason::ForgedSender,
                            fmt::format("actor {} sent a message as actor {}", peer.actor, m.sender));
        }
        On(peer, m, bytes);
    }
}

bool RoomServer::Admit(Peer& peer, uint8_t channel, MessageType type) {
    using T = MessageType;
    const int code = static_cast<int>(type);
    // True when exactly one side holds: a State off the state channel, or another type on it.
    if ((channel == NetLimits::kStateChannel) != (type == T::State)) {
        Drop(peer, DropReason::Unexpected, fmt::format("message type {} on channel {}", code, channel));
        return false;
    }
    if (SentByServer(type)) {
        Drop(peer, DropReason::Unexpected, fmt::format("message type {} is the server's", code));
        return false;
    }
    // Greetings pass in any state, so a repeated one is left to its handler.
    if (type == T::Hello || type == T::HostHello) return true;
    if (peer.state == PeerState::AwaitingHello) {
        Drop(peer, DropReason::Unexpected, "a message before the greeting");
        return false;
    }
    if (type == T::Rename) {
        // Others learn a name as its person enters their room, so it changes only outside one.
        if (peer.state == PeerState::Lobby && peer.waiting == 0) return true;
        Drop(peer, DropReason::Unexpected, "a new nickname while joining or in a room");
        return false;
    }
    if (type == T::JoinRandom || type == T::CreateRoom || type == T::JoinNamed || type == T::Rejoin) {
        if (peer.roomHost) {
            Drop(peer, DropReason::Unexpected, "a room host is handed its rooms");
            return false;
        }
        if (peer.state != PeerState::Lobby) {
            Drop(peer, DropReason::Unexpected, "joining a room while in one");
            return false;
        }
        // `Wait` would overwrite the outstanding question number, and the first answer would then
        // no longer match the peer.
        if (peer.waiting != 0) {
            Drop(peer, DropReason::Unexpected, "joining a room while the last join is unanswered");
            return false;
        }
        return true;
    }
    if (peer.state != PeerState::InRoom) {
        // State sent just before leaving can arrive after the leave: it is dropped, not the peer.
        if (type != T::State)
            Drop(peer, DropReason::Unexpected, fmt::format("room message type {} outside a room", code));
        return false;
    }
    return true;
}

// The log line and the goodbye need the record, and the goodbye must precede the disconnect.
// `LeaveRoom` is called without trying `KeepPlace`, so a dropped peer's place is not held for a
// rejoin. `peer` is dangling on return.
void RoomServer::Drop(Peer& peer, DropReason reason, std::string_view detail) {
    ++_stats.dropped[static_cast<size_t>(reason)];
    std::string where = peer.room ? fmt::format(", actor {} in {}", peer.actor, peer.room->name) : std::string();
    Write(LogLevel::Warning, fmt::format("dropped peer {} (\"{}\"{}): {}: {}", peer.id, peer.nickName, where,
                                         DropReasonName(reason), detail));
    Send(peer.id, Msg::Goodbye{reason, std::string(detail.substr(0, NetLimits::kMaxStringBytes))});
    _transport.Disconnect(peer.id, reason);
    LeaveRoom(peer);
    Forget(peer.id);
}

// Takes the id by value because callers pass one stored in the record being erased. Entries in
// `_arrivals` and `_waiting` stay behind and are skipped once their lookup fails.
void RoomServer::Forget(PeerId id) { _peers.erase(id); }

void RoomServer::Send(PeerId to, uint8_t channel, std::span<const uint8_t> bytes) {
    ++_stats.messagesOut;
    _stats.bytesOut += bytes.size();
    _transport.Send(std::span<const PeerId>(&to, 1), channel, bytes);
    // State updates are not kept for a rejoin, and with no rejoin window nothing is.
    if (channel == NetLimits::kStateChannel || _settings.rejoinSeconds <= 0) return;
    if (auto it = _peers.find(to); it != _peers.end() && it->second.state == PeerState::InRoom)
        Record(it->second, bytes);
}
