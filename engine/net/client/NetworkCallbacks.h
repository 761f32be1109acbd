#pragma once

#include <string>

#include "engine/net/protocol/DropReason.h"
#include "engine/net/protocol/NetPerson.h"

// A component that hears the client's notifications: every active, enabled component of the
// host that implements this is called, in object order, on the main loop.
class NetworkCallbacks {
public:
    virtual ~NetworkCallbacks() = default;
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(DropReason /*cause*/) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRandomFailed(const std::string& /*message*/) {}
    virtual void OnPlayerEnteredRoom(const NetPerson& /*person*/) {}
    virtual void OnPlayerLeftRoom(const NetPerson& /*person*/) {}
    virtual void OnLeftRoom() {}
    virtual void OnMasterClientSwitched(const NetPerson& /*newMaster*/) {}
    // The room's connection was lost; the client is taking its place back (NetworkClient).
    virtual void OnReconnecting() {}
    virtual void OnRejoinedRoom() {}
    // The place could not be taken back; OnLeftRoom or OnDisconnected follows.
    virtual void OnRejoinFailed(const std::string& /*why*/) {}
};
