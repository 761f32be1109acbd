#pragma once

#include <cstdint>
#include <string>

// The room host program's command line.
struct RoomHostOptions {
    std::string server;      // HOST:PORT of the room server
    std::string secretFile;  // its first line is the secret the server trusts
    int rooms = 1;           // game hosts side by side: rooms run at once
    std::string logFile;     // every host's log, each line marked with its host
    std::string contentDir;  // laid over the built-in content
    uint64_t seed = 1;
    double statusSeconds = 10;  // between status lines
};
