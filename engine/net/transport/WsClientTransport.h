#pragma once

#include <memory>

#include "engine/net/transport/ClientTransport.h"
#include "engine/net/transport/NetworkSettings.h"
#include "engine/net/transport/WsClientLink.h"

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
// own WebSocket (WsClientTransport.web.cpp), which answers the server's pings by itself. What
// both do with what comes and goes is WsClientLink's.
class WsClientTransport final : public ClientTransport {
public:
    explicit WsClientTransport(NetworkSettings settings) : _settings(std::move(settings)) {}
#ifndef __EMSCRIPTEN__
    // On an I/O context shared with other connections of this thread (the load generator's
    // players), which its owner polls once for all of them: Poll and Flush then only hand over
    // and queue. The context must outlive it.
    WsClientTransport(NetworkSettings settings, boost::asio::io_context& shared)
        : _settings(std::move(settings)), _shared(&shared) {}
#endif
    ~WsClientTransport() override {
        if (_link) _link->Shutdown();
    }

    bool Connect() override;
    void Poll(std::vector<TransportEvent>& events) override {
        if (_link) _link->Poll(events);
    }
    void Send(uint8_t, std::span<const uint8_t> bytes) override {
        if (_link) _link->Send(bytes);
    }
    void Disconnect(DropReason reason) override {
        if (_link) _link->Leave(reason);
    }
    void Flush() override {
        if (_link) _link->Flush();
    }
    void Abandon() override {
        if (_link) _link->Abandon();
    }
    double SecondsSinceHeard() const override { return _link ? _link->SecondsSinceHeard() : 0; }

private:
    NetworkSettings _settings;
#ifndef __EMSCRIPTEN__
    boost::asio::io_context* _shared = nullptr;
    std::shared_ptr<boost::asio::ssl::context> _tls;  // wss: outlives the link that uses it
#endif
    std::shared_ptr<WsClientLink> _link;
};
