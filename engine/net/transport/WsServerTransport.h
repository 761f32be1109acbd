#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/net/transport/ServerTransport.h"

// The room server's transport over WebSocket (TCP, and TLS when given a certificate), for
// browsers, which cannot send UDP. One binary message is one protocol message. Single-threaded:
// its sockets move only inside Poll, Flush and Wait, on the caller's thread.
//
// A stream is reliable and ordered, so what ENet would send unreliably must not queue behind a
// slow peer: while a peer's connection is behind, its waiting state updates are replaced by
// newer ones, and a peer whose backlog stays past a bound for some seconds is dropped
// (too-slow). At the door: a handshake has a deadline and a size limit, at most so many are
// open at once, a browser's Origin must be on the allowed list when there is one, and a
// message over the limit ends its connection (oversize).
class WsServerTransport final : public ServerTransport {
public:
    struct Settings {
        std::string bind = "127.0.0.1";
        uint16_t port = 0;  // 0: any free port, read back with port()
        size_t maxPeers = 1024;
        uint32_t timeoutMs = 10000;           // silence past this is a timeout; pings go out at a quarter of it
        double keepAliveSeconds = 1;          // a peer sent nothing for this long is sent WebSocketWire::KeepAlive
        std::string tlsCertFile, tlsKeyFile;  // both (wss://) or neither (ws://)
        // Origins a browser may connect from ("https://example.org"); empty: any. A connection
        // without an Origin is not a browser's and is let in.
        std::vector<std::string> allowedOrigins;
        double handshakeSeconds = 5;                   // from the connection to the upgrade, TLS included
        size_t handshakeBytes = 8192;                  // the upgrade request's most bytes
        size_t maxHandshakes = 128;                    // at once; a newcomer past it closes the oldest
        size_t maxMessageBytes = 4800;                 // bigger ends the connection (as ENet's packet limit)
        size_t behindBytes = 64 * 1024;                // a backlog past this...
        double behindSeconds = 3;                      // ...for this long drops the peer
        size_t mostBehindBytes = 1024 * 1024;          // a backlog past this drops it at once
        std::function<double()> clock;                 // seconds; the steady clock when empty (tests give their own)
        std::function<void(const std::string&)> note;  // refused connections, for the log
    };

    static Result<std::unique_ptr<WsServerTransport>> Open(const Settings& settings);
    ~WsServerTransport() override;

    uint16_t port() const;
    bool secure() const;

    void Poll(std::vector<TransportEvent>& events) override;
    void Send(std::span<const PeerId> peers, uint8_t channel, std::span<const uint8_t> bytes) override;
    void Disconnect(PeerId peer, DropReason reason) override;
    void Flush() override;
    bool IsWebSocket(PeerId) const override { return true; }

    // Waits up to the time for traffic on its sockets or, when given, the file descriptor
    // (another transport's), without taking it. At once when a flush has already taken in
    // messages that wait for the next Poll.
    void Wait(uint32_t milliseconds, int alsoFd = -1);
    // Moves traffic until every closing connection has gone, or the time is up.
    void Drain(uint32_t milliseconds);
    // Bytes waiting to go to the peer (queued messages and coalesced updates); 0 for no peer.
    size_t Backlog(PeerId peer) const;
    // Connections still in their handshake.
    size_t Handshaking() const;

    class Impl;

private:
    explicit WsServerTransport(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};
