#pragma once

#include <memory>

#include "ConnectionPool.h"

namespace boost::asio {
class io_context;
}

// One I/O context that a thread's simulated players' WebSockets share: serviced once a pass,
// however many players it holds, as SharedEnetHost is for ENet.
class SharedWsContext final : public ConnectionPool {
public:
    SharedWsContext();
    ~SharedWsContext() override;

    bool Open() override { return true; }
    std::unique_ptr<ClientTransport> Dial(const NetworkSettings& settings) override;
    void Service(int milliseconds) override;
    void Flush() override;

private:
    std::unique_ptr<boost::asio::io_context> _io;
};
