#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The server's command line.
struct ServerOptions {
    uint16_t port = 5055;          // 0: any free port; the "listening on" line says which
    std::string bind = "127.0.0.1";
    size_t maxPeers = 1024;
    std::string logFile;
    double statsIntervalSeconds = 10;
};
