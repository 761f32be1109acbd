#pragma once

#include <cstddef>
#include <cstdint>

// What a content file may hold at most, so that no file, however written, can exhaust the stack
// or the memory of the game that reads it. The built-in content stays far below every one.
struct ContentLimits {
    // Bytes in one file.
    static constexpr uintmax_t fileBytes = 4 * 1024 * 1024;
    // Lists and objects inside one another in one file.
    static constexpr int nesting = 64;
    // Objects inside one another in a scene or template once its templates are built.
    static constexpr int objectDepth = 64;
    // Objects one scene or template builds, its templates' objects included.
    static constexpr size_t objects = 100000;
};
