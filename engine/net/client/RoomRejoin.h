#pragma once

#include <cstdint>

#include "engine/net/protocol/RejoinMessages.h"
#include "engine/net/transport/NetworkSettings.h"

// What a client in a room keeps so that it can take its place back after a lost connection, and
// how far it is in doing so: waiting to try, connecting, or asking the server for the place.
struct RoomRejoin {
    enum class Phase { Idle, Waiting, Connecting, Asked };
    static constexpr double kRetrySeconds = 0.5;

    Phase phase = Phase::Idle;
    bool haveTicket = false;
    Msg::TicketWords ticket{};
    double keptSeconds = 0;  // how long the server keeps a lost place
    uint32_t received = 0;   // reliable messages taken in since Joined (the server sends the rest again)
    NetworkSettings server;  // where the room is
    double giveUpAt = 0;
    double nextAttemptAt = 0;

    bool active() const { return phase != Phase::Idle; }
    // A new place: nothing counted, no ticket until the server sends one.
    void Joined() {
        phase = Phase::Idle;
        haveTicket = false;
        received = 0;
    }
    void Forget() {
        Joined();
        ticket = {};
    }
};
