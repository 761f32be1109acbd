#pragma once

#include <cstdint>
#include <string>

#include "engine/net/protocol/MessageType.h"

// What a client asks of the server. Each message type is one struct whose Fields lists what
// follows the type byte, in wire order, each with the name a decode error gives it; that one
// list both writes and reads the message (NetMessage.h puts them together). They share a
// header: each is a few fields, as a protocol header declares its commands.
namespace Msg {

// The first message on a connection; the server turns away another protocol.
struct Hello {
    static constexpr MessageType kType = MessageType::Hello;
    friend bool operator==(const Hello&, const Hello&) = default;
    uint16_t protocol = 0;
    std::string gameVersion;  // rooms are kept apart by it
    std::string nickName;
    static void Fields(auto& m, auto& f) {
        f.Field(m.protocol, "protocol");
        f.Field(m.gameVersion, "game version");
        f.Field(m.nickName, "nickname");
    }
};

struct JoinRandom {
    static constexpr MessageType kType = MessageType::JoinRandom;
    friend bool operator==(const JoinRandom&, const JoinRandom&) = default;
    static void Fields(auto&, auto&) {}
};

struct CreateRoom {
    static constexpr MessageType kType = MessageType::CreateRoom;
    friend bool operator==(const CreateRoom&, const CreateRoom&) = default;
    uint8_t maxPlayers = 0;
    bool open = true;
    bool visible = true;
    bool placed = false;  // the directory sent the client here to create it, so no further redirect
    // Join a random room that fits, creating this one only if there is none: one step on the
    // server, so players who ask at the same moment meet rather than each create.
    bool joinFirst = false;
    static void Fields(auto& m, auto& f) {
        f.Field(m.maxPlayers, "maximum");
        f.Flags(m.open, m.visible, m.placed, m.joinFirst);
    }
};

struct LeaveRoom {
    static constexpr MessageType kType = MessageType::LeaveRoom;
    friend bool operator==(const LeaveRoom&, const LeaveRoom&) = default;
    static void Fields(auto&, auto&) {}
};

// A join of the room a Redirect named, on the server holding it.
struct JoinNamed {
    static constexpr MessageType kType = MessageType::JoinNamed;
    friend bool operator==(const JoinNamed&, const JoinNamed&) = default;
    std::string room;
    uint32_t ticket = 0;  // the place the directory holds for this client
    static void Fields(auto& m, auto& f) {
        f.Field(m.room, "room name");
        f.Field(m.ticket, "ticket");
    }
};

// A nickname chosen after the greeting; outside a room only, as others learn a name when its
// person enters their room.
struct Rename {
    static constexpr MessageType kType = MessageType::Rename;
    friend bool operator==(const Rename&, const Rename&) = default;
    std::string nickName;
    static void Fields(auto& m, auto& f) { f.Field(m.nickName, "nickname"); }
};

// The greeting of a trusted room host: the server hands it a room to run as master client when
// the secret matches its own, and turns it away otherwise.
struct HostHello {
    static constexpr MessageType kType = MessageType::HostHello;
    friend bool operator==(const HostHello&, const HostHello&) = default;
    uint16_t protocol = 0;
    std::string gameVersion;
    std::string secret;
    static void Fields(auto& m, auto& f) {
        f.Field(m.protocol, "protocol");
        f.Field(m.gameVersion, "game version");
        f.Field(m.secret, "secret");
    }
};

// A room host takes a player out of its round: the player is sent to the lobby with the text,
// and the server counts the removal by its reason (a short code such as "speed").
struct RemovePlayer {
    static constexpr MessageType kType = MessageType::RemovePlayer;
    friend bool operator==(const RemovePlayer&, const RemovePlayer&) = default;
    int32_t actor = 0;
    std::string reason;
    std::string text;
    static void Fields(auto& m, auto& f) {
        f.Field(m.actor, "actor");
        f.Field(m.reason, "reason");
        f.Field(m.text, "text");
    }
};

}  // namespace Msg
