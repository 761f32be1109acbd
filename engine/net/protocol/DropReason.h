#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Why a connection ended. The server sends the code to a peer it drops (ENet's disconnect data)
// and counts drops by it; the client reports it as the disconnect cause.
enum class DropReason : uint32_t {
    None = 0,
    ClientLeft,        // the client disconnected on purpose
    ServerShutdown,    // the server is stopping
    Timeout,           // nothing heard for the timeout
    ConnectFailed,     // the server could not be reached
    ProtocolMismatch,  // another wire protocol version
    Malformed,         // a message that does not decode
    Oversize,          // a message over the size limit
    UnknownType,       // a message type the protocol does not have
    Unexpected,        // a message that is not valid in the peer's state (a room operation outside a room)
    ForgedSender,      // the message names another sender
    NotOwner,          // state or destruction for a view of another owner
    NotMaster,         // a master-only operation from another member
    ViewIdOutOfRange,  // a creation outside the sender's id range
    BadNickName,       // over 32 characters, or control characters
    RateLimited,       // more messages per second than the token bucket allows
    ServerFull,        // no free connection slot
    ServerMisbehaved,  // the client got a message from the server that it could not use
    TooSlow,           // what was sent to the peer stayed behind (a stream that is not read)
    NotRoomHost,       // a room host's greeting without the server's secret
};

inline constexpr uint32_t kDropReasonCount = static_cast<uint32_t>(DropReason::NotRoomHost) + 1;

// A stable lower-case name for logs and stats ("not-master").
std::string_view DropReasonName(DropReason reason);
// The reason of a wire code; nullopt for a code this build does not know.
std::optional<DropReason> DropReasonFromCode(uint32_t code);
