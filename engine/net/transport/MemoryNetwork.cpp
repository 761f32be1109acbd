/*
 * Simulates unreliable links between clients and servers on a clock that moves only with Advance.
 * SendData and SendControl number a packet within its connection and direction, Queue draws its
 * losses, delay and duplicates, and the packet waits in _inFlight until a Deliver call finds it
 * due. Receive then puts the reliable sequence back in order, drops stale state and turns the rest
 * into events. Connection numbers start at 1, so lookups in _connections subtract one.
 */
#include "engine/net/transport/MemoryNetwork.h"

#include <algorithm>

#include "engine/net/protocol/NetLimits.h"
#include "engine/net/transport/MemoryClientTransport.h"
#include "engine/net/transport/MemoryServerTransport.h"

namespace {
// Bounds the loop in Queue: with a loss of 1, a reliable packet counts 32 losses and leaves 32 *
// resendAfter late.
constexpr int kMaxResends = 32;
}

MemoryNetwork::MemoryNetwork(uint64_t seed, LinkConditions linkConditions)
    : conditions(linkConditions), _random(seed) {}

MemoryNetwork::~MemoryNetwork() = default;

std::unique_ptr<ServerTransport> MemoryNetwork::Listen(std::string_view address) {
    // The entry lasts until the returned transport is destroyed, which erases it.
    _listening[std::string(address)] = true;
    return std::make_unique<MemoryServerTransport>(*this, std::string(address));
}

std::unique_ptr<ClientTransport> MemoryNetwork::Dial(std::string_view address) {
    return std::make_unique<MemoryClientTransport>(*this, std::string(address));
}

bool MemoryNetwork::Chance(double p) {
    // Returns before drawing, so a condition that is off uses up no random number. Adding or
    // reordering draws changes every later outcome for the same seed.
    if (p <= 0) return false;
    // 53 random bits as a double in [0, 1): the same on every standard library.
    double u = static_cast<double>(_random() >> 11) * (1.0 / 9007199254740992.0);
    // u stays below 1, so a p of 1 always hits.
    return u < p;
}

double MemoryNetwork::Delay() {
    double u = static_cast<double>(_random() >> 11) * (1.0 / 9007199254740992.0);
    // With latency 0.05 and jitter 0.02, a u of 0.5 gives 0.06 seconds.
    return conditions.latency + conditions.jitter * u;
}

void MemoryNetwork::Queue(Packet packet, bool reliable) {
    double sentAt = _now;
    // A reliable packet is sent again until it gets through; past the resend limit (a link that
    // loses everything) it arrives that late rather than never.
    for (int attempt = 0; attempt < kMaxResends && Chance(conditions.loss); ++attempt) {
        ++_lost;
        // The sequence number is already spent; the receiver accepts the gap, as state only has to
        // be newer than the last.
        if (!reliable) return;
        sentAt += conditions.resendAfter;
    }
    packet.deliverAt = sentAt + Delay();
    // Held back by a further worst-case delay, so packets sent shortly afterwards can overtake it.
    if (Chance(conditions.reorder)) packet.deliverAt += conditions.latency + conditions.jitter;
    // Breaks ties between equal delivery times, so that sorting gives the same result on every
    // run.
    packet.order = ++_order;
    if (Chance(conditions.duplicate)) {
        ++_duplicated;
        // The copy keeps the sequence number, which is how Receive recognises the second arrival
        // and drops it.
        Packet copy = packet;
        copy.deliverAt += Delay();
        copy.order = ++_order;
        _inFlight.push_back(std::move(copy));
    }
    _inFlight.push_back(std::move(packet));
}

void MemoryNetwork::SendData(uint32_t connection, int toServer, uint8_t channel,
                             std::shared_ptr<const std::vector<uint8_t>> data) {
    // The number is not range-checked here, so callers must pass an existing connection.
    if (_connections[connection - 1].severed) return;
    Direction& d = _connections[connection - 1].dir[toServer];
    Packet p;
    p.connection = connection;
    p.toServer = toServer;
    p.kind = PacketKind::Data;
    p.channel = channel;
    p.data = std::move(data);
    bool reliable = channel != NetLimits::kStateChannel;
    // Each direction counts the two channels apart, so a lost state packet leaves no hole that
    // reliable data would wait for.
    p.sequence = reliable ? d.nextReliable++ : d.nextState++;
    Queue(std::move(p), reliable);
}

void MemoryNetwork::SendControl(uint32_t connection, int toServer, PacketKind kind, DropReason reason) {
    // Control packets share the reliable sequence, so a disconnect never overtakes data.
    if (_connections[connection - 1].severed) return;
    Direction& d = _connections[connection - 1].dir[toServer];
    Packet p;
    p.connection = connection;
    p.toServer = toServer;
    p.kind = kind;
    p.reason = reason;
    p.sequence = d.nextReliable++;
    Queue(std::move(p), true);
}

void MemoryNetwork::Sever(uint32_t connection, double serverNoticesAfter, double clientNoticesAfter) {
    if (connection == 0 || connection > _connections.size()) return;
    Connection& c = _connections[connection - 1];
    c.severed = true;
    std::erase_if(_inFlight, [&](const Packet& p) { return p.connection == connection; });
    // The server's delay sits at index 1 because the server hears of the timeout through a packet
    // travelling towards it.
    const double after[2] = {clientNoticesAfter, serverNoticesAfter};  // by toServer
    for (int toServer = 0; toServer < 2; ++toServer) {
        Direction& d = c.dir[toServer];
        // What was on the way is gone, so nothing is waited for before the timeout.
        d.early.clear();
        // The timeout below takes this same number and so is delivered at once when due: if
        // nextReliable is 7, both are 7.
        d.expectedReliable = d.nextReliable;
        if (after[toServer] < 0) continue;
        Packet p;
        p.connection = connection;
        p.toServer = toServer;
        p.kind = PacketKind::Disconnect;
        p.reason = DropReason::Timeout;
        p.sequence = d.nextReliable++;
        // Goes straight into _inFlight, since SendControl refuses a severed connection and Queue
        // would add loss and jitter to the requested delay.
        p.deliverAt = _now + after[toServer];
        p.order = ++_order;
        _inFlight.push_back(std::move(p));
    }
}

void MemoryNetwork::DeliverToServer(std::string_view address, std::vector<TransportEvent>& events) {
    // Due packets leave _inFlight before any is received, because Receive can queue an Accept and
    // so grow that vector.
    std::vector<Packet> due;
    std::erase_if(_inFlight, [&](Packet& p) {
        if (!p.toServer || p.deliverAt > _now || _connections[p.connection - 1].address != address) return false;
        due.push_back(std::move(p));
        return true;
    });
    std::sort(due.begin(), due.end(), [](const Packet& a, const Packet& b) {
        return a.deliverAt != b.deliverAt ? a.deliverAt < b.deliverAt : a.order < b.order;
    });
    for (const Packet& p : due) Receive(p, events);
}

// Works as DeliverToServer does, but picks by connection number, since each client polls only for
// itself.
void MemoryNetwork::DeliverToClient(uint32_t connection, std::vector<TransportEvent>& events) {
    std::vector<Packet> due;
    std::erase_if(_inFlight, [&](Packet& p) {
        if (p.toServer || p.deliverAt > _now || p.connection != connection) return false;
        due.push_back(std::move(p));
        return true;
    });
    std::sort(due.begin(), due.end(), [](const Packet& a, const Packet& b) {
        return a.deliverAt != b.deliverAt ? a.deliverAt < b.deliverAt : a.order < b.order;
    });
    for (const Packet& p : due) Receive(p, events);
}

void MemoryNetwork::Receive(const Packet& packet, std::vector<TransportEvent>& events) {
    Connection& c = _connections[packet.connection - 1];
    Direction& d = c.dir[packet.toServer];
    // The receiving side's own flag, by reference, so that a Disconnect below can clear it.
    bool& open = packet.toServer ? c.serverOpen : c.clientOpen;

    if (packet.kind == PacketKind::Data && packet.channel == NetLimits::kStateChannel) {
        // lastState starts at -1 so that sequence 0 passes. After 7 is delivered, a late 6 or a
        // second 7 is dropped.
        if (!open || static_cast<int64_t>(packet.sequence) <= d.lastState) return;
        d.lastState = packet.sequence;
        TransportEvent e;
        e.peer = packet.toServer ? packet.connection : 0;
        e.channel = packet.channel;
        e.data = *packet.data;
        events.push_back(std::move(e));
        return;
    }

    // The reliable sequence: once each, in order.
    if (packet.sequence < d.expectedReliable) return;
    if (packet.sequence > d.expectedReliable) {
        // emplace keeps the first copy if a duplicate also comes early. When 3 is expected, 5 and
        // 4 wait here, and the arrival of 3 releases 3, 4 and 5 in one call.
        d.early.emplace(packet.sequence, packet);
        return;
    }
    Packet next = packet;
    for (;;) {
        // Counts even when the packet yields no event, as on a closed side; otherwise the sequence
        // would stall there.
        ++d.expectedReliable;
        TransportEvent e;
        e.peer = next.toServer ? next.connection : 0;
        switch (next.kind) {
            case PacketKind::Connect:
                // A Connect for a side already open is passed over without a second event or
                // Accept.
                if (!c.serverOpen) {
                    c.serverOpen = true;
                    e.kind = TransportEvent::Kind::Connected;
                    events.push_back(std::move(e));
                    // Queued before the server can act on its event, so the Accept precedes any
                    // reliable data the server sends in reply.
                    SendControl(next.connection, 0, PacketKind::Accept, DropReason::None);
                }
                break;
            case PacketKind::Accept:
                if (open) {
                    e.kind = TransportEvent::Kind::Connected;
                    events.push_back(std::move(e));
                }
                break;
            case PacketKind::Data:
                if (open) {
                    e.kind = TransportEvent::Kind::Received;
                    e.channel = next.channel;
                    e.data = *next.data;
                    events.push_back(std::move(e));
                }
                break;
            case PacketKind::Disconnect:
                if (open) {
                    // Cleared first, so data later in the sequence is consumed silently and the
                    // end is reported once.
                    open = false;
                    e.kind = TransportEvent::Kind::Disconnected;
                    e.reason = next.reason;
                    events.push_back(std::move(e));
                }
                break;
        }
        auto it = d.early.find(d.expectedReliable);
        if (it == d.early.end()) break;
        next = std::move(it->second);
        d.early.erase(it);
    }
}
