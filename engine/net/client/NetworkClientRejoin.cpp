#include <fmt/core.h>

#include "engine/core/Host.h"
#include "engine/net/client/NetworkCallbacks.h"
#include "engine/net/client/NetworkClient.h"

// Taking the room's place back after a lost connection: the link is given up, a new connection
// greets the same server and presents the place's ticket with the count of what was taken in,
// and the server answers with Rejoined and what was missed, or JoinFailed when the place is gone.

void NetworkClient::CountReceived(uint8_t channel, const NetMessage& m) {
    if (channel == NetLimits::kStateChannel) return;
    if (std::holds_alternative<Msg::Joined>(m)) {
        _rejoin.Joined();
        return;
    }
    if (const auto* ticket = std::get_if<Msg::Ticket>(&m)) {
        _rejoin.haveTicket = true;
        _rejoin.ticket = ticket->ticket;
        _rejoin.keptSeconds = ticket->keptSeconds;
    }
    ++_rejoin.received;
}

bool NetworkClient::RejoinReply(const NetMessage& m) {
    using Phase = RoomRejoin::Phase;
    if (_rejoin.phase == Phase::Connecting && std::holds_alternative<Msg::Welcome>(m)) {
        SendAlways(Msg::Rejoin{_room.name, _actor, _rejoin.ticket, _rejoin.received});
        _rejoin.phase = Phase::Asked;
        return true;
    }
    if (_rejoin.phase != Phase::Asked) return false;
    if (const auto* refused = std::get_if<Msg::JoinFailed>(&m)) {
        RejoinRefused(refused->why);
        return true;
    }
    const auto* back = std::get_if<Msg::Rejoined>(&m);
    if (!back) return false;
    _rejoin.phase = Phase::Idle;
    _sendClock = 0;
    _host.log().Write(LogLevel::Info,
                      fmt::format("took the place back in room {} as actor {}; {} messages missed meanwhile",
                                  _room.name, _actor, back->missed),
                      _host.clock().realtimeSinceStartup);
    rejoinedRoom.Invoke();
    Notify([](NetworkCallbacks& c) { c.OnRejoinedRoom(); });
    return true;
}

bool NetworkClient::LinkLost(DropReason reason) {
    if (_rejoin.active()) {
        // One attempt failed: another shortly, until the place is back or given up.
        _transport.reset();
        _cause = DropReason::None;
        _rejoin.phase = RoomRejoin::Phase::Waiting;
        _rejoin.nextAttemptAt = _host.clock().realtimeSinceStartup + RoomRejoin::kRetrySeconds;
        return true;
    }
    // Only a link that died: a server that said why it ended the connection meant it.
    if (_state != State::InRoom || !_rejoin.haveTicket || _cause != DropReason::None || reason != DropReason::Timeout)
        return false;
    StartRejoin("it timed out");
    return true;
}

void NetworkClient::CheckSilence() {
    if (_state != State::InRoom || _rejoin.active() || !_rejoin.haveTicket) return;
    const double silent = _transport->SecondsSinceHeard();
    if (silent * 1000 < settings.linkLostMs) return;
    StartRejoin(fmt::format("nothing heard for {:.1f} s", silent));
}

void NetworkClient::StartRejoin(std::string_view why) {
    Warn(fmt::format("the connection to room {} was lost ({}); taking the place back", _room.name, why));
    if (_transport) _transport->Abandon();
    _transport.reset();
    _pausedEvents.clear();
    const double now = _host.clock().realtimeSinceStartup;
    _rejoin.server = _server;
    _rejoin.phase = RoomRejoin::Phase::Waiting;
    _rejoin.nextAttemptAt = now;
    // The server's window starts when it sees the loss, which may be up to its timeout later.
    _rejoin.giveUpAt = now + _rejoin.keptSeconds + settings.timeoutMs / 1000.0;
    reconnecting.Invoke();
    Notify([](NetworkCallbacks& c) { c.OnReconnecting(); });
}

void NetworkClient::ServiceRejoin() {
    const double now = _host.clock().realtimeSinceStartup;
    if (now >= _rejoin.giveUpAt) return RejoinGivenUp();
    if (_rejoin.phase != RoomRejoin::Phase::Waiting || now < _rejoin.nextAttemptAt) return;
    if (Open(_rejoin.server)) _rejoin.phase = RoomRejoin::Phase::Connecting;
    else _rejoin.nextAttemptAt = now + RoomRejoin::kRetrySeconds;
}

void NetworkClient::RejoinRefused(const std::string& why) {
    Warn(fmt::format("room {} did not take this client back: {}", _room.name, why));
    _rejoin.Forget();
    _held.clear();
    _holding = false;
    DestroyNetworkedObjects([](const NetworkView&) { return true; });
    _state = State::ConnectedToMaster;
    _room = {};
    _actor = 0;
    _lastState.clear();
    rejoinFailed.Invoke(why);
    Notify([&](NetworkCallbacks& c) { c.OnRejoinFailed(why); });
    leftRoom.Invoke();
    Notify([](NetworkCallbacks& c) { c.OnLeftRoom(); });
}

void NetworkClient::RejoinGivenUp() {
    const std::string why = "the server could not be reached again";
    Warn(fmt::format("room {}: {}; the place is given up", _room.name, why));
    if (_transport) _transport->Abandon();
    rejoinFailed.Invoke(why);
    Notify([&](NetworkCallbacks& c) { c.OnRejoinFailed(why); });
    EndConnection(DropReason::Timeout);
}
