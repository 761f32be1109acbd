#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/transport/LinkConditions.h"
#include "engine/net/transport/TransportEvent.h"

class ServerTransport;
class ClientTransport;

// A network inside the process for deterministic tests: servers listen on names, clients dial
// them, and packets travel with the latency, jitter, loss, duplication and reordering of
// `conditions`, all drawn from one seeded sequence. Time moves only with Advance, so a test
// steps its hosts and the network in turn and the same seed gives the same run.
//
// Like ENet, the reliable channel delivers every packet once and in order (lost ones are sent
// again), and the state channel delivers a packet only if it is newer than the last one delivered.
class MemoryNetwork {
public:
    explicit MemoryNetwork(uint64_t seed = 1, LinkConditions linkConditions = {});
    ~MemoryNetwork();
    MemoryNetwork(const MemoryNetwork&) = delete;
    MemoryNetwork& operator=(const MemoryNetwork&) = delete;

    LinkConditions conditions;

    double now() const { return _now; }
    void Advance(double seconds) { _now += seconds; }

    // The transports share the network and must not outlive it.
    std::unique_ptr<ServerTransport> Listen(std::string_view address);
    std::unique_ptr<ClientTransport> Dial(std::string_view address);

    // Cuts a connection as a dead link does: what is on the way is lost, nothing more gets
    // through, and each side hears it timed out after its delay (negative: never).
    void Sever(uint32_t connection, double serverNoticesAfter, double clientNoticesAfter);

    // Packets the conditions lost or doubled so far (tests check the conditions really bit).
    uint64_t packetsLost() const { return _lost; }
    uint64_t packetsDuplicated() const { return _duplicated; }

private:
    friend class MemoryServerTransport;
    friend class MemoryClientTransport;

    enum class PacketKind : uint8_t { Connect, Accept, Data, Disconnect };
    struct Packet {
        double deliverAt = 0;
        uint64_t order = 0;
        uint32_t connection = 0;
        int toServer = 0;  // 1: client to server, 0: server to client
        PacketKind kind = PacketKind::Data;
        uint8_t channel = 0;
        uint32_t sequence = 0;
        DropReason reason = DropReason::None;
        std::shared_ptr<const std::vector<uint8_t>> data;
    };
    struct Direction {
        uint32_t nextReliable = 0;
        uint32_t expectedReliable = 0;
        std::map<uint32_t, Packet> early;  // arrived before their turn
        uint32_t nextState = 0;
        int64_t lastState = -1;
        double lastReliableAt = 0;  // a disconnect never overtakes reliable data
    };
    struct Connection {
        std::string address;
        bool serverOpen = false;  // the server side knows it (and has not closed it)
        bool clientOpen = true;
        bool severed = false;
        Direction dir[2];  // indexed by toServer
    };

    void SendData(uint32_t connection, int toServer, uint8_t channel, std::shared_ptr<const std::vector<uint8_t>> data);
    void SendControl(uint32_t connection, int toServer, PacketKind kind, DropReason reason);
    void Queue(Packet packet, bool reliable);
    double Delay();
    bool Chance(double p);
    // Hands the due packets for one side (a server address, or a client connection) to events.
    void DeliverToServer(std::string_view address, std::vector<TransportEvent>& events);
    void DeliverToClient(uint32_t connection, std::vector<TransportEvent>& events);
    void Receive(const Packet& p, std::vector<TransportEvent>& events);

    double _now = 0;
    std::mt19937_64 _random;
    uint64_t _order = 0;
    uint64_t _lost = 0;
    uint64_t _duplicated = 0;
    std::vector<Packet> _inFlight;
    std::vector<Connection> _connections;  // index + 1 is the connection's PeerId
    std::map<std::string, bool, std::less<>> _listening;
};
