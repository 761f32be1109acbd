#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The server's command line.
struct ServerOptions {
    uint16_t port = 5055;  // 0: any free port; the "listening on" line says which
    std::string bind = "127.0.0.1";
    size_t maxPeers = 1024;
    std::string logFile;
    double statsIntervalSeconds = 10;
    std::string redis;                  // HOST:PORT of the shared room directory; empty: this server alone
    std::string publicAddress;          // HOST:PORT clients are sent on to; defaults to the bind address and port
    double directoryExpirySeconds = 5;  // a server not heard from for this long leaves the directory
    double minTickMs = 0;               // the least time between service ticks; 0: service whatever arrives at once
    int metricsPort = -1;               // -1: no metrics endpoint; 0: any free port
    double rejoinSeconds = 20;          // how long a lost connection's place is kept; 0: not at all
    int wsPort = -1;                    // -1: no WebSocket listener; 0: any free port
    std::string wsTlsCert, wsTlsKey;    // both: wss:// (TLS)
    std::vector<std::string> wsAllowOrigins;  // empty: any Origin
    std::string wsPublicAddress;     // ws(s)://HOST:PORT browsers are sent on to; defaults from --public-address
    std::string roomHostSecretFile;  // the secret trusted room hosts present; empty: no room hosts
};
