#pragma once

#include <string_view>

// Writes to the current host's log.
class Debug {
public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
};
