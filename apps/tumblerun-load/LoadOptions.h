#pragma once

#include <string>
#include <vector>

// The load generator's command line.
struct LoadOptions {
    std::vector<std::string> servers{"127.0.0.1:5055"};  // clients are spread over these in turn
    int clients = 100;
    int roomSize = 20;
    int sendRate = 20;            // placement updates per second of each client
    double seconds = 30;          // the whole run, ramp included
    double rampSeconds = 5;       // clients connect spread over this; latency counts after it
    double churn = 0;             // share of the clients in rooms that leave and join again per second
    double procedureSeconds = 2;  // each client sends a round's procedure this often
    int threads = 1;
    std::vector<int> serverPids;  // resident memory of these processes is reported per player
    std::string gameVersion = "load";
    std::string transport = "enet";  // or "ws": the players' WebSockets against the servers' --ws-port
};
