#include "LoadClient.h"

#include <cmath>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/transport/NetworkSettings.h"

LoadClient::LoadClient(const LoadOptions& options, SharedEnetHost& host, std::string server, uint32_t seed, double startAt)
    : _options(options), _host(host), _home(std::move(server)), _startAt(startAt), _random(seed) {}

LoadClient::~LoadClient() { Stop(); }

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
    const bool parsed = settings.SetServer(server).Ok();
    settings.sendRate = _options.sendRate;
    _server = server;
    if (parsed) _transport = _host.Dial(settings);
    if (!parsed || !_transport->Connect()) {
        _transport.reset();
        _phase = Phase::Idle;
        _startAt = now + 1;
        return;
    }
    _phase = Phase::Connecting;
}

void LoadClient::Send(uint8_t channel, const NetMessage& m, Counters& counters) {
    _bytes.clear();
    m.EncodeTo(_bytes);
    _transport->Send(channel, _bytes);
    ++counters.sent;
    counters.bytesSent += _bytes.size();
}

void LoadClient::JoinRandom(Counters& counters) {
    NetMessage m;
    m.type = MessageType::JoinRandom;
    _asked = m.type;
    Send(NetLimits::kReliableChannel, m, counters);
    _phase = Phase::Joining;
}

void LoadClient::SendPlacement(double now, Counters& counters) {
    // A runner going round a circle: position, rotation and velocity, as a placement view sends.
    const double angle = now + _actor;
    NetMessage m;
    m.type = MessageType::State;
    m.actor = _actor;
    m.sequence = ++_sequence;
    m.time = static_cast<float>(now);
    m.views.push_back({_actor * NetLimits::kViewsPerActor + 1,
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
    ClientTransport* polled = _transport.get();
    for (TransportEvent& e : _events) {
        if (_transport.get() != polled) break;  // replaced by a redirect
        switch (e.kind) {
            case TransportEvent::Kind::Connected: {
                NetMessage hello;
                hello.type = MessageType::Hello;
                hello.protocol = NetLimits::kProtocolVersion;
                hello.text2 = _options.gameVersion;
                hello.text = "load";
                Send(NetLimits::kReliableChannel, hello, counters);
                break;
            }
            case TransportEvent::Kind::Oversize: break;
            case TransportEvent::Kind::Disconnected:
                ++counters.disconnects;
                _transport.reset();
                _phase = Phase::Idle;
                _startAt = now + 1;
                return;
            case TransportEvent::Kind::Received: {
                counters.bytesReceived += e.data.size();
                DecodeResult decoded = DecodeMessage(e.data, NetLimits::kMaxServerMessageBytes);
                if (!decoded.message) break;
                // Messages, not packets: a tick's state updates come in one.
                counters.received += decoded.message->type == MessageType::States ? decoded.message->states.size() : 1;
                Handle(*decoded.message, now, latencies, counters);
                break;
            }
        }
        if (!_transport) return;
    }
    if (!_transport) return;
    if (_phase == Phase::InRoom) {
        if (now >= _nextSend) {
            SendPlacement(now, counters);
            const double interval = 1.0 / _options.sendRate;
            _nextSend = now - _nextSend > interval ? now + interval : _nextSend + interval;
        }
        if (now >= _nextProcedure) {
            NetMessage rpc;
            rpc.type = MessageType::Rpc;
            rpc.actor = _actor;
            rpc.viewId = _actor * NetLimits::kViewsPerActor + 1;
            rpc.target = RpcTarget::Others;
            rpc.text = "ReachedCheckpoint";
            rpc.values = {static_cast<int32_t>(_sequence % 12)};
            Send(NetLimits::kReliableChannel, rpc, counters);
            _nextProcedure = now + _options.procedureSeconds;
        }
        if (_options.churn > 0 && now >= _nextChurn) {
            _nextChurn = now + 1;
            if (std::uniform_real_distribution<double>(0, 1)(_random) < _options.churn) {
                NetMessage leave;
                leave.type = MessageType::LeaveRoom;
                Send(NetLimits::kReliableChannel, leave, counters);
                _phase = Phase::Leaving;
            }
        }
    }
    _transport->Flush();
}

void LoadClient::Handle(NetMessage& m, double now, LatencyHistogram* latencies, Counters& counters) {
    using T = MessageType;
    switch (m.type) {
        case T::Welcome:
            if (_onArrival) {
                _asked = _onArrival->type;
                Send(NetLimits::kReliableChannel, *_onArrival, counters);
                _onArrival.reset();
                _phase = Phase::Joining;
            } else {
                JoinRandom(counters);
            }
            return;
        case T::JoinFailed:
            if (_asked == T::JoinRandom) {
                NetMessage create;
                create.type = T::CreateRoom;
                create.maxPlayers = static_cast<uint8_t>(_options.roomSize);
                _asked = create.type;
                Send(NetLimits::kReliableChannel, create, counters);
            } else {
                JoinRandom(counters);
            }
            return;
        case T::Redirect: {
            ++counters.redirects;
            NetMessage next;
            if (m.text2.empty()) {
                next.type = T::CreateRoom;
                next.maxPlayers = static_cast<uint8_t>(_options.roomSize);
                next.placed = true;
            } else {
                next.type = T::JoinNamed;
                next.text = m.text2;
                next.sequence = m.sequence;
            }
            _transport->Disconnect(DropReason::ClientLeft);
            _transport->Flush();
            Open(m.text, now);
            _onArrival = std::move(next);
            return;
        }
        case T::Joined: {
            ++counters.joins;
            _phase = Phase::InRoom;
            _room = m.text;
            _actor = m.actor;
            _master = m.master;
            _people = static_cast<int>(m.people.size());
            _roundStarted = false;
            // The runner every player creates on arriving; its placement streams at the send rate.
            NetMessage runner;
            runner.type = T::Instantiate;
            runner.actor = _actor;
            runner.viewId = _actor * NetLimits::kViewsPerActor + 1;
            runner.text = "Runner";
            Send(NetLimits::kReliableChannel, runner, counters);
            const double interval = 1.0 / _options.sendRate;
            _nextSend = now + std::uniform_real_distribution<double>(0, interval)(_random);
            _nextProcedure = now + std::uniform_real_distribution<double>(0, _options.procedureSeconds)(_random);
            _nextChurn = now + 1;
            return;
        }
        case T::LeftRoom:
            ++counters.rejoins;
            JoinRandom(counters);
            return;
        case T::PersonEntered: ++_people; break;
        case T::PersonLeft: --_people; return;
        case T::MasterSwitched: _master = m.actor; return;
        case T::Goodbye: ++counters.refusals; return;
        case T::State:
            ++counters.placements;
            if (latencies) latencies->Add(now - static_cast<double>(m.time));
            return;
        case T::States:
            for (NetMessage& state : m.states) Handle(state, now, latencies, counters);
            return;
        default: return;
    }
    // The master starts the round once the room is full: the level everyone loads, in one order.
    if (_phase == Phase::InRoom && _actor == _master && !_roundStarted && _people >= _options.roomSize) {
        _roundStarted = true;
        NetMessage start;
        start.type = T::Rpc;
        start.actor = _actor;
        start.viewId = 1;
        start.target = RpcTarget::AllViaServer;
        start.text = "RoundStarting";
        start.values = {3.0f};
        Send(NetLimits::kReliableChannel, start, counters);
    }
}
