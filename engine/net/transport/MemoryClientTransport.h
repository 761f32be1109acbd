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
    void Abandon() override;
    // The connection's number on the network (the server's PeerId for it); 0 until Connect.
    uint32_t connection() const { return _connection; }

private:
    MemoryNetwork& _network;
    std::string _address;
    uint32_t _connection = 0;  // 0 until Connect
    bool _open = false;
};
