#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "RoomHostOptions.h"
#include "engine/core/Result.h"

class RoomHostGame;

// Runs up to --rooms headless room hosts in one process, one thread, at 60 frames a second of
// the wall clock (the players and the server live by it), until SIGTERM or Ctrl-C.
class RoomHostApp {
public:
    explicit RoomHostApp(RoomHostOptions options);
    ~RoomHostApp();
    int Run();

private:
    Result<void> Prepare();
    void Loop();
    void Status(double seconds);

    RoomHostOptions _options;
    std::vector<std::unique_ptr<RoomHostGame>> _games;
    std::FILE* _logFile = nullptr;
};
