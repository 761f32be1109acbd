#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/net/protocol/ClientMessages.h"
#include "engine/net/protocol/DropReason.h"
#include "engine/net/protocol/MessageType.h"
#include "engine/net/protocol/RejoinMessages.h"
#include "engine/net/protocol/RelayedMessages.h"
#include "engine/net/protocol/ServerMessages.h"
#include "engine/net/protocol/WireWriter.h"

// Every message of the room service, both ways: one type byte and the fields of that type,
// little-endian. The alternatives are in the order of their type bytes, so a message's type is
// its index plus one and decoding picks its reader from a table.
using NetMessage = std::variant<
    Msg::Hello, Msg::JoinRandom, Msg::CreateRoom, Msg::LeaveRoom, Msg::Welcome, Msg::JoinFailed, Msg::Joined,
    Msg::LeftRoom, Msg::PersonEntered, Msg::PersonLeft, Msg::MasterSwitched, Msg::Goodbye, Msg::RoomFlags,
    Msg::LoadLevel, Msg::Instantiate, Msg::Destroy, Msg::Rpc, Msg::State, Msg::Redirect, Msg::JoinNamed, Msg::States,
    Msg::Rename, Msg::Ticket, Msg::Rejoin, Msg::Rejoined, Msg::HostHello, Msg::RemovePlayer, Msg::RoomEnded>;

inline MessageType TypeOf(const NetMessage& m) { return static_cast<MessageType>(m.index() + kFirstMessageType); }

// A message that carries its sender, which the server checks and relays.
template <typename M>
concept RelayedMessage = requires(const M& m) {
    { m.sender } -> std::convertible_to<int32_t>;
};

// A message is written and read by the one list of its fields, `static void Fields(auto& m,
// auto& f)`, which hands each field to f in wire order with the name a decode error gives it:
// f is a WireWriter when the message is written and a WireReader when it is read. A message
// whose layout is no list of fields (States) has an Encode and a Decode of its own instead.
template <typename M>
concept CodesItself = requires(const M& m, WireWriter& w) {
    m.Encode(w);
};

// The bytes of a message, appended to out.
template <typename M>
void EncodeMessage(const M& m, std::vector<uint8_t>& out) {
    if constexpr (std::is_same_v<M, NetMessage>) {
        std::visit([&out](const auto& one) { EncodeMessage(one, out); }, m);
    } else {
        out.push_back(static_cast<uint8_t>(M::kType));
        WireWriter w(out);
        if constexpr (CodesItself<M>) m.Encode(w);
        else M::Fields(m, w);
    }
}

template <typename M>
std::vector<uint8_t> Encode(const M& m) {
    std::vector<uint8_t> out;
    out.reserve(32);
    EncodeMessage(m, out);
    return out;
}

struct DecodeResult {
    std::optional<NetMessage> message;
    DropReason reason = DropReason::None;  // why it failed: Oversize, UnknownType or Malformed
    std::string error;
};

// Decodes one message of at most maxBytes. Every read is checked against what is left (see
// WireReader); bytes left over after the message are refused too.
DecodeResult DecodeMessage(std::span<const uint8_t> bytes, size_t maxBytes);
