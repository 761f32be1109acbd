#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vec3.h"
#include "engine/net/protocol/DropReason.h"
#include "engine/net/protocol/NetValue.h"

// Every message of the room service, both ways. A message is one type byte and the fields that
// type uses, little-endian; strings are a length byte and UTF-8 bytes. Messages that the server
// relays (room flags, level loads, creations, destructions, procedures, state) carry their sender's
// actor number right after the type byte: the server checks it is the peer's own and relays the
// bytes unchanged, so the receiver reads the true sender.
enum class MessageType : uint8_t {
    // client -> server
    Hello = 1,    // protocol, game version, nickname
    JoinRandom,   //
    CreateRoom,   // maxPlayers, open, visible, placed, joinFirst
    LeaveRoom,    //
    // server -> client
    Welcome,         // connected to the master server
    JoinFailed,      // text: why
    Joined,          // the room: name, flags, this client's actor, master, level, people
    LeftRoom,        //
    PersonEntered,   // actor, text: nickname
    PersonLeft,      // actor
    MasterSwitched,  // actor: the new master client
    Goodbye,         // reason, text: the server is about to drop this client
    // relayed, sender first
    RoomFlags,    // maxPlayers, open, visible
    LoadLevel,    // text: scene
    Instantiate,  // viewId, text: template, position, rotation
    Destroy,      // viewId
    Rpc,          // viewId, target, text: procedure, values
    State,        // sequence, time, then each view's id and values
    // between servers sharing a room directory
    Redirect,   // server -> client, text: "HOST:PORT", text2: the room there (empty: create it there), sequence: ticket
    JoinNamed,  // client -> server, text: room name, sequence: the ticket its redirect gave
    // server -> client
    States,  // the State messages relayed to one client in a tick, each as its sender sent it
    // client -> server
    Rename,  // text: the nickname from now on; outside a room only
};

inline constexpr uint8_t kFirstMessageType = static_cast<uint8_t>(MessageType::Hello);
inline constexpr uint8_t kLastMessageType = static_cast<uint8_t>(MessageType::Rename);

// Who a procedure goes to. All: everyone, the sender running its own at once. Others: everyone
// but the sender. AllViaServer: everyone in the order the server relays, the sender included,
// for events every client must apply in one order.
enum class RpcTarget : uint8_t { All = 0, Others = 1, AllViaServer = 2 };

struct NetPerson {
    int32_t actor = 0;
    std::string nickName;
    friend bool operator==(const NetPerson&, const NetPerson&) = default;
};

// One view's update inside a State message.
struct NetViewState {
    int32_t viewId = 0;
    std::vector<NetValue> values;
    friend bool operator==(const NetViewState&, const NetViewState&) = default;
};

struct NetMessage {
    MessageType type = MessageType::Hello;
    int32_t actor = 0;  // the sender of a relayed message, or the person a notice is about
    int32_t viewId = 0;
    uint32_t sequence = 0;  // State: counts the sender's updates, so an older one is never applied; Redirect, JoinNamed: the ticket
    float time = 0;  // a state update's send time on the sender's clock
    uint16_t protocol = 0;
    uint8_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    bool placed = false;  // CreateRoom: the directory sent the client here to create it, so no further redirect
    // CreateRoom: join a random room that fits, creating this one only if there is none. One
    // step on the server, so players who ask at the same moment meet rather than each create.
    bool joinFirst = false;
    RpcTarget target = RpcTarget::All;
    DropReason reason = DropReason::None;
    std::string text;    // nickname, room name, scene, template, procedure, failure text
    std::string text2;   // Hello: game version; Joined: current level
    Vec3 position;
    Quaternion rotation;
    std::vector<NetValue> values;         // Rpc: the arguments
    std::vector<NetViewState> views;      // State: every view a client controls, in one message per send
    std::vector<NetPerson> people;  // Joined: everyone in the room, this client included
    int32_t master = 0;             // Joined
    std::vector<NetMessage> states;  // States: the updates, in the order they reached the server

    // Whether the type carries a sender that the server checks and relays.
    static bool IsRelayed(MessageType type);
    // The bytes of the message, appended to out.
    void EncodeTo(std::vector<uint8_t>& out) const;
    std::vector<uint8_t> Encode() const;

    // Adds one encoded State message to the States message being built in `states` (empty to
    // begin one). A States message holds at most kMaxStatesCount.
    static void AppendToStates(std::vector<uint8_t>& states, std::span<const uint8_t> state);
    static constexpr size_t kMaxStatesCount = 255;
    // The bytes AppendToStates adds for one update besides the update itself.
    static constexpr size_t kStatesEntryBytes = 2;
};

struct DecodeResult {
    std::optional<NetMessage> message;
    DropReason reason = DropReason::None;  // why it failed: Oversize, UnknownType or Malformed
    std::string error;
};

// Decodes one message of at most maxBytes. Never trusts a length or a count: every read is
// checked against what is left, strings must be UTF-8 and floats finite.
DecodeResult DecodeMessage(std::span<const uint8_t> bytes, size_t maxBytes);
