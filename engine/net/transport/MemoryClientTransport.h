#pragma once

#include <string>

#include "engine/net/transport/ClientTransport.h"

class MemoryNetwork;

// A client's connection across a MemoryNetwork.
class MemoryClientTransport final : public ClientTransport {
public:
    MemoryClientTransport(MemoryNetwork& network, std::string address);
    ~MemoryClientTransport() override;

    bool Connect() override;
    void Poll(std::vector<TransportEvent>& events) override;
    void Send(uint8_t channel, std::span<const uint8_t> bytes) override;
    void Disconnect(DropReason reason) override;
    void Flush() override {}

private:
    MemoryNetwork& _network;
    std::string _address;
    uint32_t _connection = 0;  // 0 until Connect
    bool _open = false;
};
