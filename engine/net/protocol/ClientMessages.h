#pragma once

#include <cstdint>
#include <string>

#include "engine/net/protocol/MessageType.h"

class WireReader;
class WireWriter;

// What a client asks of the server. Each message type is one struct that writes and reads its
// own fields after the type byte (NetMessage.h puts them together). They share a header: each
// is a few fields and its two halves of the codec, as a protocol header declares its commands.
namespace Msg {

// The first message on a connection; the server turns away another protocol.
struct Hello {
    static constexpr MessageType kType = MessageType::Hello;
    friend bool operator==(const Hello&, const Hello&) = default;
    uint16_t protocol = 0;
    std::string gameVersion;  // rooms are kept apart by it
    std::string nickName;
    void Encode(WireWriter& w) const;
    void Decode(WireReader& r);
};

struct JoinRandom {
    static constexpr MessageType kType = MessageType::JoinRandom;
    friend bool operator==(const JoinRandom&, const JoinRandom&) = default;
    void Encode(WireWriter&) const {}
    void Decode(WireReader&) {}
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
    void Encode(WireWriter& w) const;
    void Decode(WireReader& r);
};

struct LeaveRoom {
    static constexpr MessageType kType = MessageType::LeaveRoom;
    friend bool operator==(const LeaveRoom&, const LeaveRoom&) = default;
    void Encode(WireWriter&) const {}
    void Decode(WireReader&) {}
};

// A join of the room a Redirect named, on the server holding it.
struct JoinNamed {
    static constexpr MessageType kType = MessageType::JoinNamed;
    friend bool operator==(const JoinNamed&, const JoinNamed&) = default;
    std::string room;
    uint32_t ticket = 0;  // the place the directory holds for this client
    void Encode(WireWriter& w) const;
    void Decode(WireReader& r);
};

// A nickname chosen after the greeting; outside a room only, as others learn a name when its
// person enters their room.
struct Rename {
    static constexpr MessageType kType = MessageType::Rename;
    friend bool operator==(const Rename&, const Rename&) = default;
    std::string nickName;
    void Encode(WireWriter& w) const;
    void Decode(WireReader& r);
};

// The greeting of a trusted room host: the server hands it a room to run as master client when
// the secret matches its own, and turns it away otherwise.
struct HostHello {
    static constexpr MessageType kType = MessageType::HostHello;
    friend bool operator==(const HostHello&, const HostHello&) = default;
    uint16_t protocol = 0;
    std::string gameVersion;
    std::string secret;
    void Encode(WireWriter& w) const;
    void Decode(WireReader& r);
};

// A room host takes a player out of its round: the player is sent to the lobby with the text,
// and the server counts the removal by its reason (a short code such as "speed").
struct RemovePlayer {
    static constexpr MessageType kType = MessageType::RemovePlayer;
    friend bool operator==(const RemovePlayer&, const RemovePlayer&) = default;
    int32_t actor = 0;
    std::string reason;
    std::string text;
    void Encode(WireWriter& w) const;
    void Decode(WireReader& r);
};

}  // namespace Msg
