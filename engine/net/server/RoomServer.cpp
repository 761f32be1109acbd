#include "engine/net/server/RoomServer.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/net/protocol/NetLimits.h"
#include "engine/net/server/RoomDirectory.h"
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
            if (next >= 0x80 && next <= 0x9F) return fmt::format("the nickname holds the control character U+{:04X}", next);
        }
    }
    if (chars > NetLimits::kMaxNickNameChars)
        return fmt::format("the nickname has {} characters, over the limit of {}", chars, NetLimits::kMaxNickNameChars);
    return {};
}

bool ValidMaximum(uint8_t maxPlayers) { return maxPlayers >= 1 && maxPlayers <= NetLimits::kMaxPlayersPerRoom; }

// The room as the directory lists it: its people and those on their way in.
RoomDirectory::ListedRoom ListingOf(const ServerRoom& room) {
    return {room.name, room.gameVersion, static_cast<int>(room.members.size()) + room.arriving, room.maxPlayers, room.open,
            room.visible};
}

// Joins waiting on the directory at once; past this a join is matched here rather than queue
// behind a directory that answers slowly.
constexpr size_t kMaxWaiting = 256;

}  // namespace

RoomServer::RoomServer(ServerTransport& transport, Log& log, Settings settings)
    : _transport(transport), _log(log), _settings(settings) {}

RoomServer::~RoomServer() = default;

void RoomServer::SetDirectory(RoomDirectory* directory) {
    _directory = directory;
    _directoryUp = true;
    _nextHeartbeat = 0;
    _heartbeat = 0;
    _waiting.clear();
    _changed.clear();
    if (_directory)
        for (const auto& r : _rooms) _changed.push_back(r->name);
}

bool RoomServer::DirectoryUp(bool up) {
    if (up == _directoryUp) return up;
    Write(up ? LogLevel::Info : LogLevel::Error,
          up ? std::string("room directory reachable again")
             : "room directory unreachable: matching on this server alone until it is back");
    _directoryUp = up;
    // What changed while it was away is listed again whole.
    if (up) {
        for (const auto& r : _rooms) Changed(*r);
        _reportedLoad = -1;
    }
    return up;
}

void RoomServer::Changed(const ServerRoom& room) {
    if (_directory && std::find(_changed.begin(), _changed.end(), room.name) == _changed.end()) _changed.push_back(room.name);
}

ServerRoom* RoomServer::FindRoom(std::string_view name) {
    for (auto& r : _rooms)
        if (r->name == name) return r.get();
    return nullptr;
}

void RoomServer::ServiceDirectory() {
    if (!_directory) return;
    TakeAnswers();
    // One heartbeat at a time: a directory that does not answer is not sent a queue of them.
    if (_now >= _nextHeartbeat && _heartbeat == 0) {
        _nextHeartbeat = _now + _settings.heartbeatSeconds;
        _reportedLoad = static_cast<int>(_peers.size());
        _heartbeat = _directory->Heartbeat(_reportedLoad);
    }
    PublishChanged();
}

void RoomServer::PublishChanged() {
    if (!_directory || !_directoryUp) return;
    const int load = static_cast<int>(_peers.size());
    if (_changed.empty() && load == _reportedLoad) return;
    for (const std::string& name : _changed) {
        if (const ServerRoom* room = FindRoom(name)) _directory->Publish(ListingOf(*room));
        else _directory->Unpublish(name);
    }
    _changed.clear();
    if (load != _reportedLoad) _directory->ReportLoad(load);
    _reportedLoad = load;
    _directory->Flush();
}

bool RoomServer::AskDirectory() const { return _directory && _directoryUp && _waiting.size() < kMaxWaiting; }

void RoomServer::Wait(Peer& peer, uint64_t question, Waiting waiting) {
    waiting.peer = peer.id;
    peer.waiting = question;
    _waiting.emplace(question, std::move(waiting));
}

void RoomServer::TakeAnswers() {
    _answers.clear();
    _directory->TakeAnswers(_answers);
    for (const RoomDirectory::Answer& answer : _answers) {
        DirectoryUp(answer.reached);
        if (answer.question == _heartbeat) _heartbeat = 0;
        auto it = _waiting.find(answer.question);
        if (it == _waiting.end()) continue;
        const Waiting waiting = std::move(it->second);
        _waiting.erase(it);
        if (waiting.step == Waiting::Step::Claim) {
            if (ServerRoom* room = FindRoom(waiting.room)) {
                --room->arriving;
                Changed(*room);
            }
        }
        auto peer = _peers.find(waiting.peer);
        // A peer that left meanwhile is let go; a place held for it lapses with its ticket.
        if (peer == _peers.end() || peer->second.waiting != answer.question) continue;
        peer->second.waiting = 0;
        Answered(peer->second, waiting, answer);
    }
}

void RoomServer::Answered(Peer& peer, const Waiting& waiting, const RoomDirectory::Answer& answer) {
    switch (waiting.step) {
        case Waiting::Step::Reserve: {
            // No answer: this server's own rooms. No room anywhere: none.
            if (waiting.joinFirst && (!answer.reached || !answer.placement)) {
                if (!answer.reached) return JoinOrCreateHere(peer, waiting);
                Waiting place = waiting;
                place.step = Waiting::Step::Place;
                return Wait(peer, _directory->LeastLoaded(), std::move(place));
            }
            if (!answer.reached) return JoinRandomHere(peer);
            if (!answer.placement) return JoinFailed(peer, "no open room");
            const RoomDirectory::Placement& found = *answer.placement;
            if (found.server != _directory->self()) return Redirect(peer, found.server, found.room, found.ticket);
            ServerRoom* room = FindRoom(found.room);
            if (room && room->gameVersion == peer.gameVersion && room->open && !room->FullWithArriving())
                return ClaimPlace(peer, *room, found.ticket, MessageType::JoinRandom, waiting.joinFirst ? &waiting : nullptr);
            if (waiting.joinFirst) return JoinOrCreateHere(peer, waiting);
            return JoinFailed(peer, "no open room");
        }
        case Waiting::Step::Place:
            if (answer.reached && answer.placement && answer.placement->server != _directory->self())
                return Redirect(peer, answer.placement->server, {}, 0);
            // A room made here since the directory was asked is joined rather than made twice.
            if (waiting.joinFirst) return JoinOrCreateHere(peer, waiting);
            return CreateHere(peer, waiting.maxPlayers, waiting.open, waiting.visible);
        case Waiting::Step::Claim: {
            ServerRoom* room = FindRoom(waiting.room);
            const bool named = waiting.asked == MessageType::JoinNamed;
            const bool lost = !room || !room->open || room->Full() || (answer.reached && !answer.claimed);
            if (waiting.joinFirst && lost) return CreateHere(peer, waiting.maxPlayers, waiting.open, waiting.visible);
            if (!room || !room->open || room->Full())
                return JoinFailed(peer, !named ? std::string("no open room")
                                        : room ? fmt::format("room \"{}\" is full or closed", waiting.room)
                                               : fmt::format("there is no room \"{}\"", waiting.room));
            // A directory that did not answer cannot hold places: the room's own count decides.
            if (answer.claimed || !answer.reached) return JoinRoom(peer, *room);
            return JoinFailed(peer, named ? fmt::format("room \"{}\" is full", waiting.room) : std::string("no open room"));
        }
    }
}

void RoomServer::ClaimPlace(Peer& peer, ServerRoom& room, uint32_t ticket, MessageType asked, const Waiting* create) {
    if (!_directory || !_directoryUp) return JoinRoom(peer, room);
    ++room.arriving;
    Waiting waiting = create ? *create : Waiting{};
    waiting.step = Waiting::Step::Claim;
    waiting.asked = asked;
    waiting.room = room.name;
    Wait(peer, _directory->Claim(ListingOf(room), ticket), std::move(waiting));
}

void RoomServer::Write(LogLevel level, std::string_view text) { _log.Write(level, text, _now); }

void RoomServer::Service(double now) {
    _now = now;
    _events.clear();
    _transport.Poll(_events);
    for (TransportEvent& e : _events) {
        switch (e.kind) {
            case TransportEvent::Kind::Connected: OnConnected(e.peer); break;
            case TransportEvent::Kind::Received: OnReceived(e.peer, e.channel, e.data); break;
            case TransportEvent::Kind::Oversize:
                if (auto it = _peers.find(e.peer); it != _peers.end())
                    Drop(it->second, DropReason::Oversize,
                         fmt::format("a message of {} bytes, over the limit of {}", e.size, NetLimits::kMaxClientMessageBytes));
                break;
            case TransportEvent::Kind::Disconnected: {
                auto it = _peers.find(e.peer);
                if (it == _peers.end()) break;
                if (e.reason == DropReason::Timeout) ++_stats.dropped[static_cast<size_t>(DropReason::Timeout)];
                Write(LogLevel::Info, fmt::format("peer {} ({}) disconnected: {}", e.peer, it->second.nickName, DropReasonName(e.reason)));
                LeaveRoom(it->second);
                Forget(e.peer);
                break;
            }
        }
    }
    DropUngreeted();
    for (const auto& room : _rooms) SendStates(*room);
    ServiceDirectory();
    _transport.Flush();
}

void RoomServer::Shutdown() {
    NetMessage bye;
    bye.type = MessageType::Goodbye;
    bye.reason = DropReason::ServerShutdown;
    bye.text = "the server is stopping";
    for (auto& [id, peer] : _peers) {
        Send(id, bye);
        _transport.Disconnect(id, DropReason::ServerShutdown);
    }
    _peers.clear();
    _arrivals.clear();
    _rooms.clear();
    _waiting.clear();
    _transport.Flush();
}

std::vector<RoomServer::RoomSummary> RoomServer::Rooms() const {
    std::vector<RoomSummary> out;
    for (const auto& r : _rooms)
        out.push_back({r->name, r->gameVersion, static_cast<int>(r->members.size()), r->maxPlayers, r->open, r->visible,
                       r->masterActor, r->level, r->creations.size()});
    return out;
}

void RoomServer::OnConnected(PeerId id) {
    if (_peers.size() >= _settings.maxPeers) {
        ++_stats.dropped[static_cast<size_t>(DropReason::ServerFull)];
        Write(LogLevel::Warning, fmt::format("peer {} refused: the server is full ({} peers)", id, _peers.size()));
        _transport.Disconnect(id, DropReason::ServerFull);
        return;
    }
    _peers.emplace(id, Peer{id, PeerState::AwaitingHello, {}, {}, nullptr, 0,
                            TokenBucket(_settings.messagesPerSecond, _settings.messageBurst, _now)});
    _arrivals.push_back({id, _now + _settings.greetingSeconds});
}

void RoomServer::DropUngreeted() {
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
    if (!peer.bucket.Take(_now)) {
        Drop(peer, DropReason::RateLimited,
             fmt::format("more than {} messages a second", _settings.messagesPerSecond));
        return;
    }
    DecodeResult decoded = DecodeMessage(bytes, NetLimits::kMaxClientMessageBytes);
    if (!decoded.message) {
        Drop(peer, decoded.reason, decoded.error);
        return;
    }
    Handle(peer, channel, *decoded.message, bytes);
}

void RoomServer::Handle(Peer& peer, uint8_t channel, const NetMessage& m, std::span<const uint8_t> bytes) {
    using T = MessageType;
    const bool onStateChannel = channel == NetLimits::kStateChannel;
    if (onStateChannel != (m.type == T::State)) {
        Drop(peer, DropReason::Unexpected, fmt::format("message type {} on channel {}", static_cast<int>(m.type), channel));
        return;
    }
    switch (m.type) {
        case T::Welcome:
        case T::JoinFailed:
        case T::Joined:
        case T::LeftRoom:
        case T::PersonEntered:
        case T::PersonLeft:
        case T::MasterSwitched:
        case T::Goodbye:
        case T::Redirect:
        case T::States:
            Drop(peer, DropReason::Unexpected, fmt::format("message type {} is the server's", static_cast<int>(m.type)));
            return;
        case T::Hello: HandleHello(peer, m); return;
        case T::Rename: HandleRename(peer, m); return;
        default: break;
    }
    if (peer.state == PeerState::AwaitingHello) {
        Drop(peer, DropReason::Unexpected, "a message before the greeting");
        return;
    }

    if (m.type == T::JoinRandom || m.type == T::CreateRoom || m.type == T::JoinNamed) {
        if (peer.state != PeerState::Lobby) {
            Drop(peer, DropReason::Unexpected, "joining a room while in one");
            return;
        }
        if (peer.waiting != 0) {
            Drop(peer, DropReason::Unexpected, "joining a room while the last join is unanswered");
            return;
        }
        if (m.type == T::CreateRoom) HandleCreate(peer, m);
        else if (m.type == T::JoinNamed) HandleJoinNamed(peer, m);
        else HandleJoinRandom(peer);
        return;
    }
    if (peer.state != PeerState::InRoom) {
        // State sent just before leaving can arrive after the leave: it is dropped, not the peer.
        if (m.type != T::State)
            Drop(peer, DropReason::Unexpected, fmt::format("room message type {} outside a room", static_cast<int>(m.type)));
        return;
    }
    ServerRoom& room = *peer.room;
    if (m.type == T::LeaveRoom) {
        LeaveRoom(peer);
        NetMessage left;
        left.type = T::LeftRoom;
        Send(peer.id, left);
        return;
    }
    if (m.actor != peer.actor) {
        Drop(peer, DropReason::ForgedSender, fmt::format("actor {} sent a message as actor {}", peer.actor, m.actor));
        return;
    }
    const bool master = peer.actor == room.masterActor;
    const int32_t viewOwner = NetLimits::OwnerOfViewId(m.viewId);

    switch (m.type) {
        case T::RoomFlags:
            if (!master) return Drop(peer, DropReason::NotMaster, "changing the room's flags");
            if (!ValidMaximum(m.maxPlayers))
                return Drop(peer, DropReason::Malformed, fmt::format("a room of {} players", m.maxPlayers));
            room.maxPlayers = m.maxPlayers;
            room.open = m.open;
            room.visible = m.visible;
            Changed(room);
            SendToRoom(room, peer.id, NetLimits::kReliableChannel, bytes);
            return;
        case T::LoadLevel:
            if (!master) return Drop(peer, DropReason::NotMaster, fmt::format("loading level \"{}\"", m.text));
            if (m.text.empty()) return Drop(peer, DropReason::Malformed, "a level load with no scene");
            room.level = m.text;
            room.creations.clear();
            SendToRoom(room, peer.id, NetLimits::kReliableChannel, bytes);
            return;
        case T::Instantiate:
            if (m.text.empty()) return Drop(peer, DropReason::Malformed, "a creation with no template");
            if (viewOwner == 0) {
                if (!master) return Drop(peer, DropReason::NotMaster, fmt::format("creating room object {}", m.viewId));
                if (m.viewId < NetLimits::kFirstRoomObjectViewId)
                    return Drop(peer, DropReason::ViewIdOutOfRange, fmt::format("room object id {} is a scene id", m.viewId));
            } else if (viewOwner != peer.actor) {
                return Drop(peer, DropReason::ViewIdOutOfRange,
                            fmt::format("actor {} created view {} outside its range", peer.actor, m.viewId));
            }
            if (room.HasView(m.viewId))
                return Drop(peer, DropReason::ViewIdOutOfRange, fmt::format("view {} is already in use", m.viewId));
            room.creations.push_back({m.viewId, std::vector<uint8_t>(bytes.begin(), bytes.end())});
            SendToRoom(room, peer.id, NetLimits::kReliableChannel, bytes);
            return;
        case T::Destroy:
            if (viewOwner == 0 ? !master : viewOwner != peer.actor)
                return Drop(peer, viewOwner == 0 ? DropReason::NotMaster : DropReason::NotOwner,
                            fmt::format("destroying view {}", m.viewId));
            std::erase_if(room.creations, [&](const ServerRoom::Creation& c) { return c.viewId == m.viewId; });
            SendToRoom(room, peer.id, NetLimits::kReliableChannel, bytes);
            return;
        case T::Rpc:
            if (m.viewId < 0) return Drop(peer, DropReason::Malformed, "a procedure on a negative view id");
            SendToRoom(room, m.target == RpcTarget::AllViaServer ? 0 : peer.id, NetLimits::kReliableChannel, bytes);
            return;
        case T::State:
            for (const NetViewState& v : m.views) {
                const int32_t owner = NetLimits::OwnerOfViewId(v.viewId);
                if (owner < 0 || (owner == 0 ? !master : owner != peer.actor))
                    return Drop(peer, DropReason::NotOwner, fmt::format("state for view {}", v.viewId));
            }
            QueueState(room, peer.id, bytes);
            return;
        default:
            Drop(peer, DropReason::Unexpected, fmt::format("message type {}", static_cast<int>(m.type)));
            return;
    }
}

void RoomServer::HandleCreate(Peer& peer, const NetMessage& m) {
    if (!ValidMaximum(m.maxPlayers)) return Drop(peer, DropReason::Malformed, fmt::format("a room of {} players", m.maxPlayers));
    Waiting waiting;
    waiting.step = m.joinFirst ? Waiting::Step::Reserve : Waiting::Step::Place;
    waiting.asked = MessageType::CreateRoom;
    waiting.maxPlayers = m.maxPlayers;
    waiting.open = m.open;
    waiting.visible = m.visible;
    waiting.joinFirst = m.joinFirst;
    // The least-loaded server holds a new room (a join-first create looks for a room on every
    // server before), unless the directory already sent the client here.
    if (AskDirectory() && !m.placed)
        return Wait(peer, m.joinFirst ? _directory->ReserveRandom(peer.gameVersion) : _directory->LeastLoaded(),
                    std::move(waiting));
    if (m.joinFirst) return JoinOrCreateHere(peer, waiting);
    CreateHere(peer, m.maxPlayers, m.open, m.visible);
}

void RoomServer::JoinOrCreateHere(Peer& peer, const Waiting& create) {
    if (ServerRoom* room = RandomRoomHere(peer)) return ClaimPlace(peer, *room, 0, MessageType::JoinRandom, &create);
    CreateHere(peer, create.maxPlayers, create.open, create.visible);
}

void RoomServer::HandleRename(Peer& peer, const NetMessage& m) {
    // Others learn a name as the person enters their room, so it changes only outside one.
    if (peer.state != PeerState::Lobby || peer.waiting != 0)
        return Drop(peer, DropReason::Unexpected, "a new nickname while joining or in a room");
    if (std::string problem = NickNameProblem(m.text); !problem.empty()) return Drop(peer, DropReason::BadNickName, problem);
    peer.nickName = m.text;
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
    JoinRoom(peer, r);
    // Listed at once: joins arriving in this tick on other servers find it rather than make more.
    PublishChanged();
}

void RoomServer::HandleJoinRandom(Peer& peer) {
    if (AskDirectory()) return Wait(peer, _directory->ReserveRandom(peer.gameVersion), Waiting{});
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

void RoomServer::HandleJoinNamed(Peer& peer, const NetMessage& m) {
    ServerRoom* room = FindRoom(m.text);
    if (!room || room->gameVersion != peer.gameVersion) return JoinFailed(peer, fmt::format("there is no room \"{}\"", m.text));
    if (!room->open || room->FullWithArriving())
        return JoinFailed(peer, fmt::format("room \"{}\" is full or closed", m.text));
    // The places held for clients on their way count: a ticket's own place, or one still free.
    if (_directory && _directoryUp) return ClaimPlace(peer, *room, m.sequence, MessageType::JoinNamed);
    JoinRoom(peer, *room);
}

void RoomServer::JoinFailed(Peer& peer, std::string_view why) {
    NetMessage failed;
    failed.type = MessageType::JoinFailed;
    failed.text = std::string(why);
    Send(peer.id, failed);
}

void RoomServer::Redirect(Peer& peer, const std::string& server, const std::string& room, uint32_t ticket) {
    Write(LogLevel::Info, fmt::format("peer {} ({}) sent on to {}{}", peer.id, peer.nickName, server,
                                      room.empty() ? std::string(" to create a room") : " for " + room));
    NetMessage m;
    m.type = MessageType::Redirect;
    m.text = server;
    m.text2 = room;
    m.sequence = ticket;
    Send(peer.id, m);
}

void RoomServer::HandleHello(Peer& peer, const NetMessage& m) {
    if (peer.state != PeerState::AwaitingHello) return Drop(peer, DropReason::Unexpected, "a second greeting");
    if (m.protocol != NetLimits::kProtocolVersion)
        return Drop(peer, DropReason::ProtocolMismatch,
                    fmt::format("protocol {}, the server speaks {}", m.protocol, NetLimits::kProtocolVersion));
    if (m.text2.empty() || m.text2.size() > NetLimits::kMaxGameVersionBytes)
        return Drop(peer, DropReason::Malformed, fmt::format("a game version of {} bytes", m.text2.size()));
    if (std::string problem = NickNameProblem(m.text); !problem.empty())
        return Drop(peer, DropReason::BadNickName, problem);
    peer.gameVersion = m.text2;
    peer.nickName = m.text;
    peer.state = PeerState::Lobby;
    NetMessage welcome;
    welcome.type = MessageType::Welcome;
    Send(peer.id, welcome);
}

void RoomServer::JoinRoom(Peer& peer, ServerRoom& room) {
    SendStates(room);  // a newcomer hears only what is sent after it came in
    peer.state = PeerState::InRoom;
    peer.room = &room;
    peer.actor = room.nextActor++;
    if (room.members.empty()) room.masterActor = peer.actor;
    room.members.push_back(peer.id);
    Changed(room);

    NetMessage joined;
    joined.type = MessageType::Joined;
    joined.text = room.name;
    joined.maxPlayers = static_cast<uint8_t>(room.maxPlayers);
    joined.open = room.open;
    joined.visible = room.visible;
    joined.actor = peer.actor;
    joined.master = room.masterActor;
    joined.text2 = room.level;
    for (PeerId id : room.members) {
        const Peer& p = _peers.at(id);
        joined.people.push_back({p.actor, p.nickName});
    }
    Send(peer.id, joined);

    NetMessage entered;
    entered.type = MessageType::PersonEntered;
    entered.actor = peer.actor;
    entered.text = peer.nickName;
    _encoded.clear();
    entered.EncodeTo(_encoded);
    SendToRoom(room, peer.id, NetLimits::kReliableChannel, _encoded);

    // The level's creations so far; the client holds them until its level has loaded.
    for (const ServerRoom::Creation& c : room.creations) Send(peer.id, NetLimits::kReliableChannel, c.bytes);
}

void RoomServer::LeaveRoom(Peer& peer) {
    if (peer.state != PeerState::InRoom || !peer.room) return;
    ServerRoom& room = *peer.room;
    SendStates(room);  // what the leaver sent still reaches the others, before they hear it left
    std::erase(room.members, peer.id);
    std::erase_if(room.creations,
                  [&](const ServerRoom::Creation& c) { return NetLimits::OwnerOfViewId(c.viewId) == peer.actor; });
    const int32_t actor = peer.actor;
    peer.state = PeerState::Lobby;
    peer.room = nullptr;
    peer.actor = 0;
    Changed(room);

    if (room.members.empty()) {
        Write(LogLevel::Info, fmt::format("{} closed: its last person left", room.name));
        std::erase_if(_rooms, [&](const std::unique_ptr<ServerRoom>& r) { return r.get() == &room; });
        return;
    }
    NetMessage left;
    left.type = MessageType::PersonLeft;
    left.actor = actor;
    SendToRoom(room, 0, NetLimits::kReliableChannel, left.Encode());
    if (room.masterActor == actor) {
        room.masterActor = _peers.at(room.members.front()).actor;
        NetMessage switched;
        switched.type = MessageType::MasterSwitched;
        switched.actor = room.masterActor;
        SendToRoom(room, 0, NetLimits::kReliableChannel, switched.Encode());
    }
}

void RoomServer::Drop(Peer& peer, DropReason reason, std::string_view detail) {
    ++_stats.dropped[static_cast<size_t>(reason)];
    std::string where = peer.room ? fmt::format(", actor {} in {}", peer.actor, peer.room->name) : std::string();
    Write(LogLevel::Warning, fmt::format("dropped peer {} (\"{}\"{}): {}: {}", peer.id, peer.nickName, where, DropReasonName(reason), detail));
    NetMessage bye;
    bye.type = MessageType::Goodbye;
    bye.reason = reason;
    bye.text = std::string(detail.substr(0, NetLimits::kMaxStringBytes));
    Send(peer.id, bye);
    _transport.Disconnect(peer.id, reason);
    LeaveRoom(peer);
    Forget(peer.id);
}

void RoomServer::Forget(PeerId id) { _peers.erase(id); }

void RoomServer::Send(PeerId to, uint8_t channel, std::span<const uint8_t> bytes) {
    ++_stats.messagesOut;
    _stats.bytesOut += bytes.size();
    _transport.Send(std::span<const PeerId>(&to, 1), channel, bytes);
}

void RoomServer::Send(PeerId to, const NetMessage& m) {
    _encoded.clear();
    m.EncodeTo(_encoded);
    Send(to, NetLimits::kReliableChannel, _encoded);
}

void RoomServer::SendToRoom(ServerRoom& room, PeerId except, uint8_t channel, std::span<const uint8_t> bytes) {
    SendStates(room);
    _scratch.clear();
    for (PeerId id : room.members)
        if (id != except) _scratch.push_back(id);
    if (_scratch.empty()) return;
    _stats.messagesOut += _scratch.size();
    _stats.bytesOut += bytes.size() * _scratch.size();
    _transport.Send(_scratch, channel, bytes);
}

void RoomServer::QueueState(ServerRoom& room, PeerId from, std::span<const uint8_t> bytes) {
    room.pendingStates.push_back(
        {from, static_cast<uint32_t>(room.stateBytes.size()), static_cast<uint32_t>(bytes.size())});
    room.stateBytes.insert(room.stateBytes.end(), bytes.begin(), bytes.end());
}

void RoomServer::SendStates(ServerRoom& room) {
    if (room.pendingStates.empty()) return;
    // Everyone who sent nothing this tick is sent the same message, so it is built and sent
    // once; a member who did send is sent everything but its own.
    _receivers.clear();
    for (const PeerId id : room.members) {
        const bool sent = std::any_of(room.pendingStates.begin(), room.pendingStates.end(),
                                      [id](const ServerRoom::PendingState& s) { return s.from == id; });
        if (sent) SendStatesTo(room, std::span<const PeerId>(&id, 1), id);
        else _receivers.push_back(id);
    }
    if (!_receivers.empty()) SendStatesTo(room, _receivers, 0);
    room.pendingStates.clear();
    room.stateBytes.clear();
}

void RoomServer::SendStatesTo(const ServerRoom& room, std::span<const PeerId> to, PeerId except) {
    _states.clear();
    size_t count = 0;
    auto send = [&] {
        _transport.Send(to, NetLimits::kStateChannel, _states);
        _states.clear();
        count = 0;
    };
    for (const ServerRoom::PendingState& state : room.pendingStates) {
        if (state.from == except) continue;
        if (count == NetMessage::kMaxStatesCount ||
            (count > 0 && _states.size() + NetMessage::kStatesEntryBytes + state.size > NetLimits::kStatesMessageBytes))
            send();
        NetMessage::AppendToStates(_states, std::span(room.stateBytes).subspan(state.offset, state.size));
        ++count;
        _stats.messagesOut += to.size();
        _stats.bytesOut += state.size * to.size();
    }
    if (count > 0) send();
}
