#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/protocol/DropReason.h"
#include "engine/net/transport/StateCoalescer.h"
#include "engine/net/transport/TransportEvent.h"

// One WebSocket connection of the server, whatever its stream (TCP or TLS): its stage, its
// clocks and what waits to go to it. What a poll sends it waits in order until the transport
// writes it out (Write, at its flush), one message after another. State updates that come while
// a write is still under way from an earlier flush (the peer is behind) are coalesced. The
// stream's own work is WsServerSession's.
class WsServerLink {
public:
    using Message = std::shared_ptr<const std::vector<uint8_t>>;
    enum class Stage { Handshake, Open, Closing, Gone };

    // What a link tells the transport that owns it; the calls come from inside its polls.
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual double Now() const = 0;
        virtual void Opened(WsServerLink& link) = 0;
        virtual void Received(WsServerLink& link, std::vector<uint8_t> message) = 0;
        // The connection ended from the other side or failed; Oversize for a message over the limit.
        virtual void Ended(WsServerLink& link, DropReason reason) = 0;
        virtual void Refused(WsServerLink& link, const std::string& why) = 0;
    };

    explicit WsServerLink(Owner& owner) : _owner(owner) {}
    virtual ~WsServerLink() = default;
    WsServerLink(const WsServerLink&) = delete;
    WsServerLink& operator=(const WsServerLink&) = delete;

    // Begins the handshake (TLS, then the upgrade request).
    virtual void Start() = 0;
    // Closes the socket now: whatever is under way ends unheard.
    virtual void Abort() = 0;
    virtual void Ping() = 0;
    // The address it came from, for the log.
    virtual std::string Address() const = 0;

    // A protocol message to go after those before it, at the next Write.
    void Queue(Message message);
    // A States message: queued as it is while the connection keeps up, or else coalesced with
    // the updates waiting.
    void QueueStates(const Message& message);
    // Starts writing what is queued, unless a write is under way (its end goes on with the rest).
    void Write();
    // Closes with the reason once what is queued has gone.
    void Close(DropReason reason);
    size_t Backlog() const { return _queuedBytes + _states.bytes(); }

    PeerId id = 0;
    Stage stage = Stage::Handshake;
    double deadline = 0;   // the handshake's, or a closing's
    double lastHeard = 0;  // anything from the other side, pongs included
    double lastPing = 0;
    double lastSent = 0;      // when a message was last queued for it
    double behindSince = -1;  // since when the backlog has been past the bound; -1: it is not
    bool pinging = false;

protected:
    virtual void StartWrite(const std::vector<uint8_t>& message) = 0;
    virtual void StartClose(uint16_t code) = 0;
    // The write under way has gone: the next one, or the close once nothing is left.
    void Wrote();
    Owner& owner() { return _owner; }

private:
    Owner& _owner;
    void TakeStates();

    std::deque<Message> _queue;  // the front is being written while `_writing`
    size_t _queuedBytes = 0;
    StateCoalescer _states;
    bool _writing = false;
    bool _closeAfter = false;
    bool _closeSent = false;
    uint16_t _closeCode = 0;
};
