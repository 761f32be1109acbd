#pragma once

#include <cstdint>
#include <string>

#include "engine/net/transport/ClientTransport.h"
#include "engine/net/transport/NetworkSettings.h"

struct _ENetHost;
struct _ENetPeer;

// A client's connection to the room server over UDP (ENet), with the settings' timeouts.
class EnetClientTransport final : public ClientTransport {
public:
    explicit EnetClientTransport(NetworkSettings settings);
    ~EnetClientTransport() override;

    bool Connect() override;
    void Poll(std::vector<TransportEvent>& events) override;
    void Send(uint8_t channel, std::span<const uint8_t> bytes) override;
    void Disconnect(DropReason reason) override;
    void Flush() override;
    void Abandon() override;
    double SecondsSinceHeard() const override;

private:
    // How long a leave waits for the server to acknowledge what was sent before it.
    static constexpr int kLeaveWaitMs = 1000;

    NetworkSettings _settings;
    _ENetHost* _host = nullptr;
    _ENetPeer* _peer = nullptr;
    bool _connected = false;
};
