#pragma once

#include <string>

#include "engine/Engine.h"

// What the round asks of the room it is played in, online: the room's side of the round
// (GameManagerPUN, above this folder) is the RoundRoom, the Instance while it lives; offline there
// is none. An interface, not events: the round needs the room's answers (the character it made).
class RoundRoom : public Component {
public:
    static inline InstanceSlot<RoundRoom> Instance;
    // The Instance, or else the first in the scene; null offline.
    static RoundRoom* Find() { return Instance ? Instance.Get() : FindObjectOfType<RoundRoom>(); }

    virtual void ReserveASpawnPoint(int spawnPointToReserve) = 0;
    virtual void Qualified(int qualified) = 0;
    virtual GameObject* SpawnAPUNObject(Vec3 position, const std::string& templateName, bool isRoomObject) = 0;
    virtual void LeaveRoom() = 0;
    virtual void LeaveRoomBeforeTheLobby() = 0;
};
