#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Result.h"

namespace httplib {
class Server;
}

// Serves GET /metrics (the Prometheus text format) from a thread of its own. The server's loop
// hands it a fresh page now and then; a scrape never touches the room logic.
class MetricsEndpoint {
public:
    static Result<std::unique_ptr<MetricsEndpoint>> Start(const std::string& bind, uint16_t port);
    ~MetricsEndpoint();

    uint16_t port() const { return _port; }
    void Update(std::string page);

private:
    MetricsEndpoint();

    std::unique_ptr<httplib::Server> _http;
    std::thread _thread;
    uint16_t _port = 0;
    std::mutex _mutex;
    std::string _page;
};
