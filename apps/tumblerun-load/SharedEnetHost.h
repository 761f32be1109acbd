#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "ConnectionPool.h"

struct _ENetHost;
struct _ENetPeer;

// One ENet host and socket that many simulated players' connections share, as a thread of the
// load generator runs them: a socket per player costs a system call per player per pass, which
// weighs more than the players themselves. Each connection is a ClientTransport of its own and
// speaks to the server exactly as a game's transport does; the host is serviced once per pass,
// and what arrives is handed to the connection it belongs to.
class SharedEnetHost final : public ConnectionPool {
public:
    // Room for `connections` at once; false from Open when ENet cannot make the host.
    explicit SharedEnetHost(size_t connections);
    ~SharedEnetHost() override;
    SharedEnetHost(const SharedEnetHost&) = delete;
    SharedEnetHost& operator=(const SharedEnetHost&) = delete;

    bool Open() override;
    // A transport over this host (it must outlive them all).
    std::unique_ptr<ClientTransport> Dial(const NetworkSettings& settings) override;
    // Takes in what arrived, for every connection; waits up to `milliseconds` for the first datagram.
    void Service(int milliseconds) override;
    // Sends what every connection queued since the last time.
    void Flush() override;

private:
    class Connection;
    size_t _capacity;
    _ENetHost* _host = nullptr;
};
