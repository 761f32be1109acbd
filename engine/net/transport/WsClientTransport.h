#pragma once

#include <memory>

#include "engine/net/transport/ClientTransport.h"
#include "engine/net/transport/NetworkSettings.h"

namespace boost::asio {
class io_context;
namespace ssl {
class context;
}
}  // namespace boost::asio

// A client's connection to the room server over WebSocket (ws://, or wss:// with the server's
// certificate checked against the system's and the settings' trusted ones), with the settings'
// timeouts: it pings the server after a quarter of the timeout's silence and calls it dead at
// the timeout. On the desktop over Boost.Beast (WsClientTransport.cpp); in the browser over its
// own WebSocket (WsClientTransport.web.cpp), which answers the server's pings by itself.
class WsClientTransport final : public ClientTransport {
public:
    explicit WsClientTransport(NetworkSettings settings);
    // On an I/O context shared with other connections of this thread (the load generator's
    // players), which its owner polls once for all of them: Poll and Flush then only hand over
    // and queue. The context must outlive it.
    WsClientTransport(NetworkSettings settings, boost::asio::io_context& shared);
    ~WsClientTransport() override;

    bool Connect() override;
    void Poll(std::vector<TransportEvent>& events) override;
    void Send(uint8_t channel, std::span<const uint8_t> bytes) override;
    void Disconnect(DropReason reason) override;
    void Flush() override;
#ifndef __EMSCRIPTEN__
    // The browser's socket has no such close; there the default (a leave) serves.
    void Abandon() override;
    double SecondsSinceHeard() const override;
#endif

    class Link;

private:
    NetworkSettings _settings;
    boost::asio::io_context* _shared = nullptr;
    std::shared_ptr<boost::asio::ssl::context> _tls;  // wss: outlives the link that uses it
    std::shared_ptr<Link> _link;
};
