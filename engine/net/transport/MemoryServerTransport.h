/*
 * Declares the server end of the in-process network, which keeps only its address and a reference
 * to the network.
 */
#pragma once

#include <string>

#include "engine/net/transport/ServerTransport.h"

class MemoryNetwork;

// A server listening on an address of a MemoryNetwork.
class MemoryServerTransport final : public ServerTransport {
public:
    MemoryServerTransport(MemoryNetwork& network, std::string address);
    ~MemoryServerTransport() override;

    void Poll(std::vector<TransportEvent>& events) override;
    void Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes) override;
    void Disconnect(PeerId peer, DropReason reason) override;
    // Nothing to push: Send already hands its packets to the network.
    void Flush() override {}

private:
    MemoryNetwork& _network;
    std::string _address;
};
