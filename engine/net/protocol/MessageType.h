#pragma once

#include <cstdint>

// The type byte that opens every message of the room service. The order is the wire's: a new
// type goes at the end, with a new protocol version.
enum class MessageType : uint8_t {
    // client -> server
    Hello = 1,
    JoinRandom,
    CreateRoom,
    LeaveRoom,
    // server -> client
    Welcome,
    JoinFailed,
    Joined,
    LeftRoom,
    PersonEntered,
    PersonLeft,
    MasterSwitched,
    Goodbye,
    // relayed, sender first
    RoomFlags,
    LoadLevel,
    Instantiate,
    Destroy,
    Rpc,
    State,
    // between servers sharing a room directory
    Redirect,   // server -> client
    JoinNamed,  // client -> server
    // server -> client
    States,
    // client -> server
    Rename,
    // taking a place back after a lost connection
    Ticket,    // server -> client
    Rejoin,    // client -> server
    Rejoined,  // server -> client
    // a trusted room host: its greeting (client -> server), and what it asks of its room
    HostHello,
    RemovePlayer,
    // server -> client: the room is over for this client, which goes back to the lobby
    RoomEnded,
};

inline constexpr uint8_t kFirstMessageType = static_cast<uint8_t>(MessageType::Hello);
inline constexpr uint8_t kLastMessageType = static_cast<uint8_t>(MessageType::RoomEnded);

// Who a procedure goes to. All: everyone, the sender running its own at once. Others: everyone
// but the sender. AllViaServer: everyone in the order the server relays, the sender included,
// for events every client must apply in one order.
enum class RpcTarget : uint8_t { All = 0, Others = 1, AllViaServer = 2 };
inline constexpr uint32_t kRpcTargetCount = 3;

// Whether only the server sends the type (a client that sends one is dropped).
constexpr bool SentByServer(MessageType type) {
    switch (type) {
        case MessageType::Welcome:
        case MessageType::JoinFailed:
        case MessageType::Joined:
        case MessageType::LeftRoom:
        case MessageType::PersonEntered:
        case MessageType::PersonLeft:
        case MessageType::MasterSwitched:
        case MessageType::Goodbye:
        case MessageType::Redirect:
        case MessageType::States:
        case MessageType::Ticket:
        case MessageType::Rejoined:
        case MessageType::RoomEnded: return true;
        default: return false;
    }
}
