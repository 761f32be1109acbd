#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "ServerOptions.h"
#include "engine/core/Result.h"

class EnetServerTransport;
class Log;
class MetricsEndpoint;
class RedisRoomDirectory;
class RoomServer;
class WsServerTransport;

// Runs the room server on ENet until SIGTERM or SIGINT: then every client is told the server
// is stopping and the process exits 0 within a second. Prints "listening on HOST:PORT" once
// ready, and a stats line every interval.
class ServerApp {
public:
    explicit ServerApp(ServerOptions options);
    ~ServerApp();
    // 0 after a stop by signal; 2 (and the reason on stderr) when the server could not start.
    int Run();

private:
    // What the loop serves with.
    struct Running {
        Log& log;
        EnetServerTransport& transport;
        WsServerTransport* ws;  // nullptr without --ws-port
        RoomServer& server;
        RedisRoomDirectory* directory;  // nullptr without --redis
        MetricsEndpoint* metrics;       // nullptr without --metrics-port
    };

    // The steps of a run, in order.
    Result<void> Serve();
    Result<void> OpenLog(Log& log) const;
    Result<std::unique_ptr<EnetServerTransport>> OpenTransport() const;
    // With --ws-port: the WebSocket listener, whose refusals go to the log; nullptr without.
    Result<std::unique_ptr<WsServerTransport>> OpenWebSocket(Log& log) const;
    Result<std::unique_ptr<RedisRoomDirectory>> OpenDirectory(uint16_t port, const WsServerTransport* ws) const;
    Result<std::unique_ptr<MetricsEndpoint>> StartMetrics() const;
    static void CatchSignals();
    void Announce(Running& r) const;
    void Loop(Running& r);
    void Stop(Running& r) const;
    double Seconds() const;

    ServerOptions _options;
    std::chrono::steady_clock::time_point _start;
};
