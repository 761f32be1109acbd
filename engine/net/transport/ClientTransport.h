#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/net/transport/TransportEvent.h"

// A client's side of a transport: one connection to one server.
class ClientTransport {
public:
    virtual ~ClientTransport() = default;
    // Starts connecting; a Connected or a Disconnected (ConnectFailed) event follows.
    [[nodiscard]] virtual bool Connect() = 0;
    virtual void Poll(std::vector<TransportEvent>& events) = 0;
    virtual void Send(uint8_t channel, std::span<const uint8_t> bytes) = 0;
    // Ends the connection after what was queued, telling the server the reason. No event follows.
    virtual void Disconnect(DropReason reason) = 0;
    virtual void Flush() = 0;
    // Lets a connection given up as lost go at once, without waiting on it: the server is not
    // told to let the client's place go (a lost link is not a leave). No event follows.
    virtual void Abandon() { Disconnect(DropReason::Timeout); }
    // Seconds since anything (keep-alives included) came from the server; 0 when the transport
    // cannot tell, and leaves a dead link to its own timeout.
    virtual double SecondsSinceHeard() const { return 0; }
};
