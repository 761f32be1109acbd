#include "engine/net/server/RoomServer.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/net/server/RoomDirectory.h"
#include "engine/net/transport/ServerTransport.h"

namespace {

// The room as the directory lists it: its people and those on their way in.
RoomDirectory::ListedRoom ListingOf(const ServerRoom& room) {
    return {room.name, room.gameVersion, room.Taken() + room.arriving, room.maxPlayers, room.open, room.visible};
}

// Joins waiting on the directory at once; past this a join is matched here rather than queue
// behind a directory that answers slowly.
constexpr size_t kMaxWaiting = 256;

}  // namespace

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
    if (_directory && std::find(_changed.begin(), _changed.end(), room.name) == _changed.end())
        _changed.push_back(room.name);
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
            // No room had a place, and the directory chose the server for a new one in the same step.
            if (waiting.joinFirst && answer.reached && answer.placement && answer.placement->room.empty()) {
                Waiting place = waiting;
                place.step = Waiting::Step::Place;
                return Answered(peer, place, answer);
            }
            // A join-first create that finds no room anywhere goes on to create one.
            if (waiting.joinFirst && (!answer.reached || !answer.placement)) {
                if (!answer.reached) return JoinOrCreateHere(peer, waiting);
                Waiting place = waiting;
                place.step = Waiting::Step::Place;
                return Wait(peer, _directory->LeastLoaded(false, _transport.IsWebSocket(peer.id)), std::move(place));
            }
            // No answer: this server's own rooms. No room anywhere: none.
            if (!answer.reached) return JoinRandomHere(peer);
            if (!answer.placement) return JoinFailed(peer, "no open room");
            const RoomDirectory::Placement& found = *answer.placement;
            if (found.server != _directory->self()) return Redirect(peer, found, answer.webSocket);
            ServerRoom* room = FindRoom(found.room);
            if (room && room->gameVersion == peer.gameVersion && room->open && !room->FullWithArriving())
                return ClaimPlace(peer, *room, found.ticket, MessageType::JoinRandom,
                                  waiting.joinFirst ? &waiting : nullptr);
            if (waiting.joinFirst) return JoinOrCreateHere(peer, waiting);
            return JoinFailed(peer, "no open room");
        }
        case Waiting::Step::Place:
            if (answer.reached && answer.placement && answer.placement->server != _directory->self())
                return Redirect(peer, {answer.placement->server, {}, 0}, answer.webSocket);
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
            return JoinFailed(peer,
                              named ? fmt::format("room \"{}\" is full", waiting.room) : std::string("no open room"));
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
