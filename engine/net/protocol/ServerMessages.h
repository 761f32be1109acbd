#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/net/protocol/DropReason.h"
#include "engine/net/protocol/MessageType.h"
#include "engine/net/protocol/NetPerson.h"
#include "engine/net/protocol/RelayedMessages.h"

class WireReader;
class WireWriter;

// What the server tells a client.
namespace Msg {

// The greeting was accepted: the client may join rooms.
struct Welcome {
    static constexpr MessageType kType = MessageType::Welcome;
    friend bool operator==(const Welcome&, const Welcome&) = default;
    static void Fields(auto&, auto&) {}
};

struct JoinFailed {
    static constexpr MessageType kType = MessageType::JoinFailed;
    friend bool operator==(const JoinFailed&, const JoinFailed&) = default;
    std::string why;
    static void Fields(auto& m, auto& f) { f.Field(m.why, "failure text"); }
};

struct Joined {
    static constexpr MessageType kType = MessageType::Joined;
    friend bool operator==(const Joined&, const Joined&) = default;
    std::string room;
    uint8_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    int32_t actor = 0;              // this client's number in the room
    int32_t master = 0;             // the master client's
    std::string level;              // the room's current level; empty before the first load
    std::vector<NetPerson> people;  // everyone in the room, this client included
    static void Fields(auto& m, auto& f) {
        f.Field(m.room, "room name");
        f.Field(m.maxPlayers, "maximum");
        f.Flags(m.open, m.visible);
        f.Field(m.actor, "actor");
        f.Field(m.master, "master");
        f.Field(m.level, "level");
        f.List(m.people, "people", "people");
    }
};

struct LeftRoom {
    static constexpr MessageType kType = MessageType::LeftRoom;
    friend bool operator==(const LeftRoom&, const LeftRoom&) = default;
    static void Fields(auto&, auto&) {}
};

struct PersonEntered {
    static constexpr MessageType kType = MessageType::PersonEntered;
    friend bool operator==(const PersonEntered&, const PersonEntered&) = default;
    int32_t actor = 0;
    std::string nickName;
    static void Fields(auto& m, auto& f) {
        f.Field(m.actor, "actor");
        f.Field(m.nickName, "nickname");
    }
};

struct PersonLeft {
    static constexpr MessageType kType = MessageType::PersonLeft;
    friend bool operator==(const PersonLeft&, const PersonLeft&) = default;
    int32_t actor = 0;
    static void Fields(auto& m, auto& f) { f.Field(m.actor, "actor"); }
};

struct MasterSwitched {
    static constexpr MessageType kType = MessageType::MasterSwitched;
    friend bool operator==(const MasterSwitched&, const MasterSwitched&) = default;
    int32_t actor = 0;  // the new master client
    static void Fields(auto& m, auto& f) { f.Field(m.actor, "actor"); }
};

// The server is about to drop this client, and says why.
struct Goodbye {
    static constexpr MessageType kType = MessageType::Goodbye;
    friend bool operator==(const Goodbye&, const Goodbye&) = default;
    DropReason reason = DropReason::None;
    std::string text;
    static void Fields(auto& m, auto& f) {
        // A reason this build does not know is still a goodbye.
        f.Code(m.reason, "reason", kDropReasonCount, DropReason::None);
        f.Field(m.text, "text");
    }
};

// The client's room is on another server of the directory (or should be created there).
struct Redirect {
    static constexpr MessageType kType = MessageType::Redirect;
    friend bool operator==(const Redirect&, const Redirect&) = default;
    std::string server;  // "HOST:PORT"
    std::string room;    // empty: create the room there
    uint32_t ticket = 0;
    static void Fields(auto& m, auto& f) {
        f.Field(m.server, "server address");
        f.Field(m.room, "room name");
        f.Field(m.ticket, "ticket");
    }
};

// The State messages relayed to one client in a tick, each as its sender sent it, in the order
// they reached the server. The server builds one update at a time with Append.
struct States {
    static constexpr MessageType kType = MessageType::States;
    friend bool operator==(const States&, const States&) = default;
    static constexpr size_t kMaxCount = 255;
    // The bytes Append adds for one update besides the update itself.
    static constexpr size_t kEntryBytes = 2;
    std::vector<State> states;

    // Adds one encoded State message to the States message being built in `states` (empty to
    // begin one).
    static void Append(std::vector<uint8_t>& states, std::span<const uint8_t> state);
    // Not a list of fields: each update keeps its own length and type byte, as it was relayed.
    void Encode(WireWriter& w) const;
    void Decode(WireReader& r);
};

// The client's room is over for it (its host is gone, or the host took it out of the round): it
// is out of the room and back in the lobby, and the text says why in plain words.
struct RoomEnded {
    static constexpr MessageType kType = MessageType::RoomEnded;
    friend bool operator==(const RoomEnded&, const RoomEnded&) = default;
    std::string text;
    static void Fields(auto& m, auto& f) { f.Field(m.text, "text"); }
};

}  // namespace Msg
