#pragma once

#include <cstdint>

// What a repeating tween does at the end of each loop: start again, play backwards, or start
// again from where it ended so that each loop adds its change once more.
enum class LoopType : uint8_t { Restart, Yoyo, Incremental };
