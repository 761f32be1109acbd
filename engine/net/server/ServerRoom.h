#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/server/RejoinLog.h"
#include "engine/net/server/RejoinTicket.h"
#include "engine/net/transport/TransportEvent.h"

// A room as the server keeps it: its people in joining order (the first is the master client),
// its flags, the current level and the creations made since that level was loaded, which a
// newcomer is sent after it has joined.
struct ServerRoom {
    struct Creation {
        int32_t viewId = 0;
        std::vector<uint8_t> bytes;  // the Instantiate message as relayed
    };

    std::string name;
    std::string gameVersion;
    int maxPlayers = 0;
    bool open = true;
    bool visible = true;
    std::vector<PeerId> members;  // joining order (actor order; the room host first, when there is one)
    // The trusted room host that runs the room as its master client; 0 when its players run it.
    // It is a member (it hears everything) but no person: it takes no place and nobody sees it.
    PeerId host = 0;

    // The place of a person whose connection was lost, kept until its deadline: their actor,
    // name and creations stay, and what the room is sent meanwhile is kept for their return.
    struct AwayPlace {
        int32_t actor = 0;
        std::string nickName;
        RejoinTicket ticket;
        double deadline = 0;
        RejoinLog::Position logAt;
    };
    std::vector<AwayPlace> away;
    // The reliable messages its people were sent lately, for those who lose their connection.
    RejoinLog log;
    int32_t masterActor = 0;
    int32_t nextActor = 1;
    std::string level;
    std::vector<Creation> creations;
    int arriving = 0;  // places promised to clients whose claim the directory has not answered yet

    // The state updates relayed this tick, to go out together at its end (or before anything
    // else the room is sent): who sent each and where its bytes are in stateBytes.
    struct PendingState {
        PeerId from = 0;
        uint32_t offset = 0, size = 0;
    };
    std::vector<PendingState> pendingStates;
    std::vector<uint8_t> stateBytes;

    // The people here: the members but the room host.
    int People() const { return static_cast<int>(members.size()) - (host != 0 ? 1 : 0); }
    // Places taken: the people here and those whose places are kept.
    int Taken() const { return People() + static_cast<int>(away.size()); }
    bool Full() const { return Taken() >= maxPlayers; }
    // Full counting the people on their way in.
    bool FullWithArriving() const { return Taken() + arriving >= maxPlayers; }
    bool HasView(int32_t viewId) const {
        for (const Creation& c : creations)
            if (c.viewId == viewId) return true;
        return false;
    }
};
