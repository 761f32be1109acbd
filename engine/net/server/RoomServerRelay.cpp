/*
 * Relays what a room's members send one another. The handlers check the sender's right to a
 * message, by master role or by the view id's owner, and drop the peer on a breach; what passes
 * updates the stored room and goes on as the original bytes. Reliable messages leave at once
 * through SendToRoom, while view states wait in the room until SendStates batches them. SendToRoom
 * flushes those states first, so both kinds are sent in the order they came in.
 */
#include "engine/net/server/RoomServer.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/transport/ServerTransport.h"

void RoomServer::On(Peer& peer, const Msg::RoomFlags& m, std::span<const uint8_t> bytes) {
    if (!IsMaster(peer)) return Drop(peer, DropReason::NotMaster, "changing the room's flags");
    if (!ValidMaximum(m.maxPlayers))
        return Drop(peer, DropReason::Malformed, fmt::format("a room of {} players", m.maxPlayers));
    ServerRoom& room = *peer.room;
    room.maxPlayers = m.maxPlayers;
    room.open = m.open;
    room.visible = m.visible;
    Changed(room);
    SendToRoom(room, peer.id, NetLimits::kReliableChannel, bytes);
}

void RoomServer::On(Peer& peer, const Msg::LoadLevel& m, std::span<const uint8_t> bytes) {
    if (!IsMaster(peer)) return Drop(peer, DropReason::NotMaster, fmt::format("loading level \"{}\"", m.scene));
    if (m.scene.empty()) return Drop(peer, DropReason::Malformed, "a level load with no scene");
    ServerRoom& room = *peer.room;
    // The room moves on: a place kept for someone away would hold the next course's start.
    GiveUpAwayPlaces(room);
    room.level = m.scene;
    // JoinRoom replays these to a newcomer, so creations of the level being left must not outlive
    // it.
    room.creations.clear();
    SendToRoom(room, peer.id, NetLimits::kReliableChannel, bytes);
}

void RoomServer::On(Peer& peer, const Msg::Instantiate& m, std::span<const uint8_t> bytes) {
    if (m.templateName.empty()) return Drop(peer, DropReason::Malformed, "a creation with no template");
    const int32_t viewOwner = NetLimits::OwnerOfViewId(m.viewId);
    // Owner 0 means the room itself: only the master creates such objects, and ids below the first
    // room object id belong to the scene.
    if (viewOwner == 0) {
        if (!IsMaster(peer)) return Drop(peer, DropReason::NotMaster, fmt::format("creating room object {}", m.viewId));
        if (m.viewId < NetLimits::kFirstRoomObjectViewId)
            return Drop(peer, DropReason::ViewIdOutOfRange, fmt::format("room object id {} is a scene id", m.viewId));
    } else if (viewOwner != peer.actor) {
        return Drop(peer, DropReason::ViewIdOutOfRange,
                    fmt::format("actor {} created view {} outside its range", peer.actor, m.viewId));
    }
    ServerRoom& room = *peer.room;
    if (room.HasView(m.viewId))
        return Drop(peer, DropReason::ViewIdOutOfRange, fmt::format("view {} is already in use", m.viewId));
    // Copied in order of arrival, since JoinRoom sends these bytes again to later newcomers.
    room.creations.push_back({m.viewId, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    SendToRoom(room, peer.id, NetLimits::kReliableChannel, bytes);
}

void RoomServer::On(Peer& peer, const Msg::Destroy& m, std::span<const uint8_t> bytes) {
    const int32_t viewOwner = NetLimits::OwnerOfViewId(m.viewId);
    if (viewOwner == 0 ? !IsMaster(peer) : viewOwner != peer.actor)
        return Drop(peer, viewOwner == 0 ? DropReason::NotMaster : DropReason::NotOwner,
                    fmt::format("destroying view {}", m.viewId));
    ServerRoom& room = *peer.room;
    std::erase_if(room.creations, [&](const ServerRoom::Creation& c) { return c.viewId == m.viewId; });
    SendToRoom(room, peer.id, NetLimits::kReliableChannel, bytes);
}

void RoomServer::On(Peer& peer, const Msg::Rpc& m, std::span<const uint8_t> bytes) {
    if (m.viewId < 0) return Drop(peer, DropReason::Malformed, "a procedure on a negative view id");
    if (!HostOnlyProcedureAllowed(peer, m)) return;
    // Excluding id 0 excludes nobody, so an AllViaServer caller gets its own call back in the same
    // sequence as the others.
    SendToRoom(*peer.room, m.target == RpcTarget::AllViaServer ? 0 : peer.id, NetLimits::kReliableChannel, bytes);
}

void RoomServer::On(Peer& peer, const Msg::State& m, std::span<const uint8_t> bytes) {
    const bool master = IsMaster(peer);
    for (const NetViewState& v : m.views) {
        const int32_t owner = NetLimits::OwnerOfViewId(v.viewId);
        // One view the sender may not move refuses the whole message, before anything is queued.
        if (owner < 0 || (owner == 0 ? !master : owner != peer.actor))
            return Drop(peer, DropReason::NotOwner, fmt::format("state for view {}", v.viewId));
    }
    QueueState(*peer.room, peer.id, bytes);
}

void RoomServer::SendToRoom(ServerRoom& room, PeerId except, uint8_t channel, std::span<const uint8_t> bytes) {
    SendStates(room);
    // Recorded before the check for receivers: with everyone away, the log still needs the message
    // for those who rejoin. States are not logged.
    if (channel != NetLimits::kStateChannel) RecordForRoom(room, except, bytes);
    _scratch.clear();
    for (PeerId id : room.members)
        if (id != except) _scratch.push_back(id);
    if (_scratch.empty()) return;
    _stats.messagesOut += _scratch.size();
    _stats.bytesOut += bytes.size() * _scratch.size();
    _transport.Send(_scratch, channel, bytes);
}

void RoomServer::QueueState(ServerRoom& room, PeerId from, std::span<const uint8_t> bytes) {
    // Offsets, not pointers, because stateBytes may reallocate as it grows. States of 40 and 60
    // bytes get offsets 0 and 40.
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
    // With members 1, 2 and 3 where only 1 sent, 1 gets its own call above and 2 and 3 share this
    // one.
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
        // The count > 0 test lets a state too big for the limit go out alone rather than flush an
        // empty batch. Were the limit 1000, a batch of 900 bytes would be sent before an entry of
        // 120 was added.
        if (count == Msg::States::kMaxCount ||
            (count > 0 && _states.size() + Msg::States::kEntryBytes + state.size > NetLimits::kStatesMessageBytes))
            send();
        Msg::States::Append(_states, std::span(room.stateBytes).subspan(state.offset, state.size));
        ++count;
        // Counts each state per receiver, not each batch.
        _stats.messagesOut += to.size();
        _stats.bytesOut += state.size * to.size();
    }
    // Sends the last, partly filled batch; nothing goes out if every pending state was the
    // receiver's own.
    if (count > 0) send();
}
