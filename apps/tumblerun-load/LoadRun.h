#pragma once

#include "LoadOptions.h"

// Runs the simulated clients on their threads for the options' time, printing a line a second
// and a summary: state delivery time p50/p99 after the ramp, messages and bytes per second,
// rooms and how full they are, and the servers' memory per player when their pids are given.
class LoadRun {
public:
    explicit LoadRun(LoadOptions options) : _options(std::move(options)) {}
    // 0 when the run completed; 1 when no client got into a room.
    int Run();

private:
    LoadOptions _options;
};
