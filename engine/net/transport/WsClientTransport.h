#pragma once

#include <memory>

#include "engine/net/transport/ClientTransport.h"
#include "engine/net/transport/NetworkSettings.h"

namespace boost::asio::ssl {
class context;
}

// A client's connection to the room server over WebSocket (ws://, or wss:// with the server's
// certificate checked against the system's and the settings' trusted ones), with the settings'
// timeouts: it pings the server after a quarter of the timeout's silence and calls it dead at
// the timeout. The desktop's twin of the browser's connection, for tests and the load generator.
class WsClientTransport final : public ClientTransport {
public:
    explicit WsClientTransport(NetworkSettings settings);
    ~WsClientTransport() override;

    bool Connect() override;
    void Poll(std::vector<TransportEvent>& events) override;
    void Send(uint8_t channel, std::span<const uint8_t> bytes) override;
    void Disconnect(DropReason reason) override;
    void Flush() override;

    class Link;

private:
    NetworkSettings _settings;
    std::unique_ptr<boost::asio::ssl::context> _tls;  // wss: outlives the link that uses it
    std::unique_ptr<Link> _link;
};
