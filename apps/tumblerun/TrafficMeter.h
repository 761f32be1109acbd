#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/net/transport/ClientTransport.h"

// Counts the message bytes a client sends and receives, around its real transport. The counts
// are the room service's messages, without the transport's own headers and resends.
struct TrafficCounts {
    uint64_t sent = 0;
    uint64_t received = 0;
};

class TrafficMeter final : public ClientTransport {
public:
    TrafficMeter(std::unique_ptr<ClientTransport> inner, std::shared_ptr<TrafficCounts> counts)
        : _inner(std::move(inner)), _counts(std::move(counts)) {}

    bool Connect() override { return _inner->Connect(); }
    void Poll(std::vector<TransportEvent>& events) override {
        const size_t first = events.size();
        _inner->Poll(events);
        for (size_t i = first; i < events.size(); ++i) _counts->received += events[i].data.size();
    }
    void Send(uint8_t channel, std::span<const uint8_t> bytes) override {
        _counts->sent += bytes.size();
        _inner->Send(channel, bytes);
    }
    void Disconnect(DropReason reason) override { _inner->Disconnect(reason); }
    void Flush() override { _inner->Flush(); }
    void Abandon() override { _inner->Abandon(); }
    double SecondsSinceHeard() const override { return _inner->SecondsSinceHeard(); }

private:
    std::unique_ptr<ClientTransport> _inner;
    std::shared_ptr<TrafficCounts> _counts;
};
