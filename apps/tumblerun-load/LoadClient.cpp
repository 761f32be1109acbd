/*
 * Plays one simulated player as a state machine stepped from outside: dial, greet, join, play,
 * leave and join again. Step brings in both time and traffic: it polls the transport, and each
 * event goes through Receive, then for a decoded message through Handle to its On overload, whose
 * answers leave through Send. _phase and _transport carry the state from one step to the next.
 * After a lost connection Reconnect only sets a time, and a later Step dials.
 */
#include "LoadClient.h"

#include <cmath>
#include <type_traits>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/transport/NetworkSettings.h"

LoadClient::LoadClient(const LoadOptions& options, ConnectionPool& host, std::string server, uint32_t seed,
                       double startAt)
    : _options(options), _host(host), _home(std::move(server)), _startAt(startAt), _random(seed) {}

LoadClient::~LoadClient() { Stop(); }

// Leaves no transport behind, so the destructor may follow an explicit Stop. A Step after it would
// dial again once _startAt has passed.
void LoadClient::Stop() {
    if (_transport) {
        _transport->Disconnect(DropReason::ClientLeft);
        _transport->Flush();
        _transport.reset();
    }
    _phase = Phase::Idle;
}

void LoadClient::Open(const std::string& server, double now) {
    NetworkSettings settings;
    // An address that does not parse (a bad redirect) fails like a server that does not answer.
    settings.sendRate = _options.sendRate;
    _server = server;
    if (settings.SetServer(server).Ok()) _transport = _host.Dial(settings);
    if (!_transport || !_transport->Connect()) {
        _transport.reset();
        Reconnect(now);
        return;
    }
    _phase = Phase::Connecting;
}

void LoadClient::Reconnect(double now) {
    // Back to the home server a second later, with a join of its own.
    _join.Reset();
    _phase = Phase::Idle;
    // Step dials when it reaches _startAt: a failure at 12.0 s is retried from 13.0 s, so a server
    // that is down costs one attempt a second, not one a pass.
    _startAt = now + 1;
}

// Sends what Send encoded into _bytes. Counts the message and its bytes, without the transport's
// own framing, whether or not the transport could take it.
void LoadClient::SendBytes(uint8_t channel, Counters& counters) {
    _transport->Send(channel, _bytes);
    ++counters.sent;
    counters.bytesSent += _bytes.size();
}

void LoadClient::JoinRandom(Counters& counters) {
    Send(NetLimits::kReliableChannel, Msg::JoinRandom{}, counters);
    // Kept so that JoinFailed can tell a failed random join, which calls for a new room, from any
    // other.
    _join.Asked(Msg::JoinRandom{});
    _phase = Phase::Joining;
}

void LoadClient::SendPlacement(double now, Counters& counters) {
    // A runner going round a circle: position, rotation and velocity, as a placement view sends.
    const double angle = now + _actor;
    // The velocity is the derivative of the position: radius 10 at one radian a second gives a
    // speed of 10. The rotation is about the y axis and takes half the angle, as quaternions do.
    // Adding _actor to the time keeps neighbouring actors one radian apart.
    Msg::State m;
    m.sender = _actor;
    m.sequence = ++_sequence;
    m.time = static_cast<float>(now);
    // The view id must match the one the runner was instantiated with in On(Joined).
    m.views.push_back(
        {_actor * NetLimits::kViewsPerActor + 1,
         {Vec3{static_cast<float>(10 * std::cos(angle)), 1, static_cast<float>(10 * std::sin(angle))},
          Quaternion{0, static_cast<float>(std::sin(angle / 2)), 0, static_cast<float>(std::cos(angle / 2))},
          Vec3{static_cast<float>(-10 * std::sin(angle)), 0, static_cast<float>(10 * std::cos(angle))}}});
    Send(NetLimits::kStateChannel, m, counters);
}

void LoadClient::Step(double now, LatencyHistogram* latencies, Counters& counters) {
    if (!_transport) {
        if (now >= _startAt) Open(_home, now);
        if (!_transport) return;
    }
    _events.clear();
    _transport->Poll(_events);
    // On a redirect the new transport is made before the old one is freed, so their addresses
    // differ and the comparison below holds. The events left over came from the old server.
    ClientTransport* polled = _transport.get();
    Context context{now, latencies, counters};
    for (TransportEvent& e : _events) {
        if (_transport.get() != polled) break;  // replaced by a redirect
        Receive(e, context);
        if (!_transport) return;
    }
    if (_phase == Phase::InRoom) Play(now, counters);
    _transport->Flush();
}

void LoadClient::Receive(const TransportEvent& e, Context& c) {
    switch (e.kind) {
        case TransportEvent::Kind::Connected:
            // The phase stays Connecting: the join waits for the server's Welcome.
            Send(NetLimits::kReliableChannel, Msg::Hello{NetLimits::kProtocolVersion, _options.gameVersion, "load"},
                 c.counters);
            return;
        case TransportEvent::Kind::Oversize: return;
        case TransportEvent::Kind::Disconnected:
            ++c.counters.disconnects;
            _transport.reset();
            Reconnect(c.now);
            return;
        case TransportEvent::Kind::Received: {
            c.counters.bytesReceived += e.data.size();
            DecodeResult decoded = DecodeMessage(e.data, NetLimits::kMaxServerMessageBytes);
            // A message that does not decode is dropped, with its bytes already counted, and the
            // connection stays up.
            if (!decoded.message) return;
            std::visit([&](auto& m) { Handle(m, c); }, *decoded.message);
            return;
        }
    }
}

template <typename M>
void LoadClient::Handle(M& m, Context& c) {
    // Messages, not packets: a tick's state updates come in one.
    if constexpr (std::is_same_v<M, Msg::States>) c.counters.received += m.states.size();
    else ++c.counters.received;
    // A message type without an On overload is counted and otherwise ignored.
    if constexpr (requires { On(m, c); }) On(m, c);
}

void LoadClient::Play(double now, Counters& counters) {
    if (now >= _nextSend) {
        SendPlacement(now, counters);
        const double interval = 1.0 / _options.sendRate;
        // Stepping from the due time keeps the rate despite late passes. At 20 a second, a send
        // due at 10.00 and made at 10.03 is followed by one at 10.05; made at 10.08, more than an
        // interval late, by one at 10.13, so missed sends are not made up in a burst.
        _nextSend = now - _nextSend > interval ? now + interval : _nextSend + interval;
    }
    if (now >= _nextProcedure) {
        Send(NetLimits::kReliableChannel,
             Msg::Rpc{_actor,
                      _actor * NetLimits::kViewsPerActor + 1,
                      RpcTarget::Others,
                      "ReachedCheckpoint",
                      {static_cast<int32_t>(_sequence % 12)}},
             counters);
        _nextProcedure = now + _options.procedureSeconds;
    }
    if (_options.churn > 0 && now >= _nextChurn) {
        _nextChurn = now + 1;
        // One roll a second: with churn 0.1 the chance of leaving is one in ten each time. Leaving
        // stops Play until Joined sets InRoom again.
        if (std::uniform_real_distribution<double>(0, 1)(_random) < _options.churn) {
            Send(NetLimits::kReliableChannel, Msg::LeaveRoom{}, counters);
            _phase = Phase::Leaving;
        }
    }
}

void LoadClient::On(const Msg::Welcome&, Context& c) {
    if (std::optional<JoinRedirect::Join> join = _join.Arrived()) {
        std::visit([&](const auto& m) { Send(NetLimits::kReliableChannel, m, c.counters); }, *join);
        _phase = Phase::Joining;
    } else {
        JoinRandom(c.counters);
    }
}

void LoadClient::On(const Msg::JoinFailed&, Context& c) {
    // A redirected join or a CreateRoom that fails falls back to a random join; only a failed
    // random join creates a room.
    if (!std::holds_alternative<Msg::JoinRandom>(_join.asked())) return JoinRandom(c.counters);
    Msg::CreateRoom create;
    create.maxPlayers = static_cast<uint8_t>(_options.roomSize);
    Send(NetLimits::kReliableChannel, create, c.counters);
    _join.Asked(create);
}

void LoadClient::On(const Msg::Redirect& m, Context& c) {
    ++c.counters.redirects;
    NetworkSettings from;
    from.sendRate = _options.sendRate;
    Result<NetworkSettings> there = _join.Follow(m, from);
    _transport->Disconnect(DropReason::ClientLeft);
    _transport->Flush();
    if (!there) {
        _transport.reset();
        Reconnect(c.now);
        return;
    }
    Open(m.server, c.now);
}

void LoadClient::On(const Msg::Joined& m, Context& c) {
    ++c.counters.joins;
    _phase = Phase::InRoom;
    _room = m.room;
    _actor = m.actor;
    _master = m.master;
    _people = static_cast<int>(m.people.size());
    _roundStarted = false;
    // The runner every player creates on arriving; its placement streams at the send rate.
    Msg::Instantiate runner;
    runner.sender = _actor;
    runner.viewId = _actor * NetLimits::kViewsPerActor + 1;
    runner.templateName = "Runner";
    Send(NetLimits::kReliableChannel, runner, c.counters);
    const double interval = 1.0 / _options.sendRate;
    // The first send falls at random within one interval, 50 ms at 20 a second, so that players
    // who join together do not all send in the same pass.
    _nextSend = c.now + std::uniform_real_distribution<double>(0, interval)(_random);
    _nextProcedure = c.now + std::uniform_real_distribution<double>(0, _options.procedureSeconds)(_random);
    _nextChurn = c.now + 1;
}

void LoadClient::On(const Msg::LeftRoom&, Context& c) {
    ++c.counters.rejoins;
    JoinRandom(c.counters);
}

void LoadClient::On(const Msg::PersonEntered&, Context& c) {
    ++_people;
    StartRoundWhenFull(c.counters);
}

void LoadClient::On(const Msg::PersonLeft&, Context&) { --_people; }

void LoadClient::On(const Msg::MasterSwitched& m, Context&) { _master = m.actor; }

// Only counted; reconnecting is left to the Disconnected event.
void LoadClient::On(const Msg::Goodbye&, Context& c) { ++c.counters.refusals; }

void LoadClient::On(const Msg::State& m, Context& c) {
    ++c.counters.placements;
    // The difference is a delivery time only because sender and receiver read the same clock.
    if (c.latencies) c.latencies->Add(c.now - static_cast<double>(m.time));
}

void LoadClient::On(const Msg::States& m, Context& c) {
    // Calls On directly, as Handle has already counted these states as received.
    for (const Msg::State& state : m.states) On(state, c);
}

// Checked when someone enters. _roundStarted keeps later arrivals from starting the round again,
// until the next Joined clears it.
void LoadClient::StartRoundWhenFull(Counters& counters) {
    // The master starts the round once the room is full: the level everyone loads, in one order.
    if (_phase != Phase::InRoom || _actor != _master || _roundStarted || _people < _options.roomSize) return;
    _roundStarted = true;
    Send(NetLimits::kReliableChannel, Msg::Rpc{_actor, 1, RpcTarget::AllViaServer, "RoundStarting", {3.0f}}, counters);
}
