#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/net/protocol/DropReason.h"
#include "engine/net/transport/NetworkSettings.h"
#include "engine/net/transport/TransportEvent.h"

// A client's WebSocket connection as its transport sees it, the same on the desktop (over Beast)
// and in the browser (over the page's WebSocket): what came in waits in order for the next Poll,
// the channel read from the message, a connect that does not open in time fails, and an end is
// told once. Each platform's link moves its own socket and reports here.
class WsClientLink {
public:
    using Clock = std::chrono::steady_clock;

    explicit WsClientLink(const NetworkSettings& settings) : _settings(settings) {}
    virtual ~WsClientLink() = default;
    WsClientLink(const WsClientLink&) = delete;
    WsClientLink& operator=(const WsClientLink&) = delete;

    // Starts connecting, with the settings' connect timeout; false when it cannot even start.
    bool Connect();
    // The platform's own checks, the connect timeout, then what happened since the last time.
    void Poll(std::vector<TransportEvent>& events);
    virtual void Send(std::span<const uint8_t> bytes) = 0;
    // Ends after what was queued, the reason as the close code. No event follows.
    virtual void Leave(DropReason reason) = 0;
    virtual void Flush() {}
    // Ends what is under way before the transport lets go of it.
    virtual void Shutdown() { Leave(DropReason::ClientLeft); }
    // Lets a lost link go without a word to the server; where the socket cannot, a leave.
    virtual void Abandon() { Leave(DropReason::Timeout); }
    virtual double SecondsSinceHeard() const { return 0; }

protected:
    virtual bool Start() = 0;
    // Moves the socket and keeps its clocks, first thing in each Poll.
    virtual void Service() {}
    // Closes the socket at once: the last step of an end.
    virtual void Abort() = 0;

    void Opened();
    void Received(std::span<const uint8_t> message);
    // The connection is over for the reason: told once, the socket closed.
    void End(DropReason reason);
    // A leave: over, nothing waiting or to come is told.
    void Forget();

    NetworkSettings _settings;
    bool _open = false, _ended = false;
    bool _keptAlive = false;  // the server sends keep-alives when it has nothing else (WebSocketWire)

private:
    std::vector<TransportEvent> _events;
    Clock::time_point _deadline;
};
