#pragma once

#include "ServerOptions.h"

// Runs the room server on ENet until SIGTERM or SIGINT: then every client is told the server
// is stopping and the process exits 0 within a second. Prints "listening on HOST:PORT" once
// ready, and a stats line every interval.
class ServerApp {
public:
    explicit ServerApp(ServerOptions options) : _options(std::move(options)) {}
    int Run();

private:
    ServerOptions _options;
};
