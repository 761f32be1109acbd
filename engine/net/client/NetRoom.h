#pragma once

#include <string>
#include <vector>

#include "engine/net/protocol/NetPerson.h"

// The room a client is in, as the server last told it.
struct NetRoom {
    std::string name;
    int maxPlayers = 0;
    bool isOpen = true;
    bool isVisible = true;
    int masterClientId = 0;
    std::string level;              // the room's current level; empty before the first load
    std::vector<NetPerson> people;  // joining order, this client included

    int PlayerCount() const { return static_cast<int>(people.size()); }
    const NetPerson* Find(int actor) const {
        for (const NetPerson& p : people)
            if (p.actor == actor) return &p;
        return nullptr;
    }
};
