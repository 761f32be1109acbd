#pragma once

#include <memory>

#include "engine/net/transport/ClientTransport.h"
#include "engine/net/transport/NetworkSettings.h"

// What one thread of the load generator runs its players' connections on: one ENet host and
// socket for all (SharedEnetHost), or one I/O context for their WebSockets (SharedWsContext).
class ConnectionPool {
public:
    virtual ~ConnectionPool() = default;
    // False when the pool cannot be made.
    virtual bool Open() = 0;
    // A connection over the pool (which must outlive it).
    virtual std::unique_ptr<ClientTransport> Dial(const NetworkSettings& settings) = 0;
    // Takes in what arrived, for every connection; waits up to `milliseconds` for the first of it.
    virtual void Service(int milliseconds) = 0;
    // Sends what every connection queued since the last time.
    virtual void Flush() = 0;
};
