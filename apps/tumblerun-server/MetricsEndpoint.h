#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Result.h"

// Serves GET /metrics (the Prometheus text format) from a thread of its own. The server's loop
// hands it a fresh page now and then; a scrape never touches the room logic.
//
// One thread polls every connection, so a client that sends half a request and waits holds no
// worker: each connection has a deadline to send its request and take the answer, and past the
// cap a new connection closes the oldest. A few slow or idle clients cannot keep a scrape out.
class MetricsEndpoint {
public:
    struct Limits {
        double requestSeconds = 2;   // from connecting to the answer sent: read and idle timeout both
        size_t maxConnections = 32;  // at once; a newcomer past it closes the oldest
        size_t maxRequestBytes = 8192;
    };

    static Result<std::unique_ptr<MetricsEndpoint>> Start(const std::string& bind, uint16_t port, Limits limits);
    static Result<std::unique_ptr<MetricsEndpoint>> Start(const std::string& bind, uint16_t port) {
        return Start(bind, port, Limits{});
    }
    ~MetricsEndpoint();

    uint16_t port() const { return _port; }
    void Update(std::string page);

private:
    struct Connection;

    MetricsEndpoint(int listener, uint16_t port, Limits limits);
    void Serve();
    void Accept(std::vector<Connection>& open);
    // Reads what came; once the request is whole, its answer is ready to go.
    bool Read(Connection& c);
    std::string Answer(const std::string& request);

    int _listener = -1;
    uint16_t _port = 0;
    Limits _limits;
    std::atomic<bool> _stop = false;
    std::mutex _mutex;
    std::string _page;
    std::thread _thread;  // last: it starts once everything it reads is made
};
