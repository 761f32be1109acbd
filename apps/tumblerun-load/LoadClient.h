#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "ConnectionPool.h"
#include "LatencyHistogram.h"
#include "LoadOptions.h"
#include "engine/net/client/JoinRedirect.h"
#include "engine/net/protocol/NetMessage.h"
#include "engine/net/transport/ClientTransport.h"

// One simulated player speaking the real protocol over ENet or WebSocket: greets, joins a random room (or
// creates one when none is open), follows a redirect to the server holding its room, streams
// its placement at the send rate, sends a round's procedures, and leaves and joins again at the
// churn rate. No game host: only the codec and a connection on its thread's pool.
class LoadClient {
public:
    struct Counters {
        uint64_t sent = 0, received = 0, bytesSent = 0, bytesReceived = 0, placements = 0;
        uint64_t joins = 0, redirects = 0, rejoins = 0, refusals = 0, disconnects = 0;
        void Add(const Counters& o) {
            sent += o.sent, received += o.received, bytesSent += o.bytesSent, bytesReceived += o.bytesReceived,
                placements += o.placements;
            joins += o.joins, redirects += o.redirects, rejoins += o.rejoins, refusals += o.refusals,
                disconnects += o.disconnects;
        }
    };

    LoadClient(const LoadOptions& options, ConnectionPool& host, std::string server, uint32_t seed, double startAt);
    ~LoadClient();

    // Takes in what arrived, answers it and sends what is due. State deliveries' times from
    // send to receipt go to `latencies` when given.
    void Step(double now, LatencyHistogram* latencies, Counters& counters);
    void Stop();

    bool InRoom() const { return _phase == Phase::InRoom; }
    // Where its room is, "SERVER/ROOM", and how many are in it.
    std::string RoomKey() const { return _server + "/" + _room; }
    int people() const { return _people; }

private:
    enum class Phase { Idle, Connecting, Joining, InRoom, Leaving };
    // Received and answered: the server's messages it does something with.
    struct Context {
        double now;
        LatencyHistogram* latencies;
        Counters& counters;
    };
    void Open(const std::string& server, double now);
    void Reconnect(double now);
    void Receive(const TransportEvent& e, Context& c);
    template <typename M>
    void Handle(M& m, Context& c);
    void On(const Msg::Welcome& m, Context& c);
    void On(const Msg::JoinFailed& m, Context& c);
    void On(const Msg::Redirect& m, Context& c);
    void On(const Msg::Joined& m, Context& c);
    void On(const Msg::LeftRoom& m, Context& c);
    void On(const Msg::PersonEntered& m, Context& c);
    void On(const Msg::PersonLeft& m, Context& c);
    void On(const Msg::MasterSwitched& m, Context& c);
    void On(const Msg::Goodbye& m, Context& c);
    void On(const Msg::State& m, Context& c);
    void On(const Msg::States& m, Context& c);
    template <typename M>
    void Send(uint8_t channel, const M& m, Counters& counters) {
        _bytes.clear();
        EncodeMessage(m, _bytes);
        SendBytes(channel, counters);
    }
    void SendBytes(uint8_t channel, Counters& counters);
    void JoinRandom(Counters& counters);
    void SendPlacement(double now, Counters& counters);
    // In a room: placements at the send rate, a procedure now and then, and leaving at the churn rate.
    void Play(double now, Counters& counters);
    void StartRoundWhenFull(Counters& counters);

    const LoadOptions& _options;
    ConnectionPool& _host;
    std::string _home;    // the server it first connects to
    std::string _server;  // the one it is connected to
    std::unique_ptr<ClientTransport> _transport;
    Phase _phase = Phase::Idle;
    double _startAt = 0;
    JoinRedirect _join;  // the join being answered, and where it was sent on
    std::string _room;
    int32_t _actor = 0;
    int32_t _master = 0;
    int _people = 0;
    bool _roundStarted = false;
    uint32_t _sequence = 0;
    double _nextSend = 0, _nextProcedure = 0, _nextChurn = 0;
    std::mt19937 _random;
    std::vector<TransportEvent> _events;
    std::vector<uint8_t> _bytes;
};
