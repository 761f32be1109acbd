#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/net/protocol/MessageType.h"

// Taking a place back after a lost connection. A person who joins a room is given a ticket for
// their place; if the connection goes, the server keeps the place for a while, and a new
// connection that presents the ticket takes it back with everything the room sent meanwhile.
namespace Msg {

// 128 random bits: what proves a rejoin comes from the person who held the place.
using TicketWords = std::array<uint32_t, 4>;

// server -> client, after Joined: the place's ticket, and how long a lost place is kept.
struct Ticket {
    static constexpr MessageType kType = MessageType::Ticket;
    friend bool operator==(const Ticket&, const Ticket&) = default;
    TicketWords ticket{};
    uint16_t keptSeconds = 0;
    static void Fields(auto& m, auto& f) {
        f.Field(m.ticket, "ticket");
        f.Field(m.keptSeconds, "kept seconds");
    }
};

// client -> server, after the greeting on a new connection.
struct Rejoin {
    static constexpr MessageType kType = MessageType::Rejoin;
    friend bool operator==(const Rejoin&, const Rejoin&) = default;
    std::string room;
    int32_t actor = 0;
    TicketWords ticket{};
    // The reliable messages the client took in since its Joined (Joined itself not counted):
    // the server sends again the ones after these.
    uint32_t received = 0;
    static void Fields(auto& m, auto& f) {
        f.Field(m.room, "room name");
        f.Field(m.actor, "actor");
        f.Field(m.ticket, "ticket");
        f.Field(m.received, "received");
    }
};

// server -> client: the place is this connection's again; what the client missed follows. A
// refused rejoin is answered with JoinFailed.
struct Rejoined {
    static constexpr MessageType kType = MessageType::Rejoined;
    friend bool operator==(const Rejoined&, const Rejoined&) = default;
    uint32_t missed = 0;  // how many messages are sent again after this
    static void Fields(auto& m, auto& f) { f.Field(m.missed, "missed"); }
};

}  // namespace Msg
