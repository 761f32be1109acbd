/*
 * Stamps each message with the current host's real time since startup and writes it to that host's
 * log, so a host must be current.
 */
#include "engine/core/Debug.h"

#include "engine/core/Host.h"

namespace {
void Write(LogLevel level, std::string_view text) {
    Host& host = Host::Current();
    host.log().Write(level, text, host.clock().realtimeSinceStartup);
}
}  // namespace

void Debug::Log(std::string_view text) { Write(LogLevel::Info, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }
