/*
 * Turns drop reasons into printable names and wire codes back into reasons, checking the range
 * both ways.
 */
#include "engine/net/protocol/DropReason.h"

#include <array>

namespace {
// Indexed by the reason's value, so the order must follow the enum: NotMaster is 12 and finds
// "not-master".
constexpr std::array<std::string_view, kDropReasonCount> kNames = {
    "none",           "client-left",          "server-shutdown", "timeout",
    "connect-failed", "protocol-mismatch",    "malformed",       "oversize",
    "unknown-type",   "unexpected",           "forged-sender",   "not-owner",
    "not-master",     "view-id-out-of-range", "bad-nickname",    "rate-limited",
    "server-full",    "server-misbehaved",    "too-slow",        "not-room-host",
};
}  // namespace

std::string_view DropReasonName(DropReason reason) {
    auto i = static_cast<uint32_t>(reason);
    return i < kNames.size() ? kNames[i] : "unknown";
}

// Codes 0 to 19 convert; 20 and above give nullopt.
std::optional<DropReason> DropReasonFromCode(uint32_t code) {
    if (code >= kDropReasonCount) return std::nullopt;
    return static_cast<DropReason>(code);
}
