#pragma once

#include <string>
#include <string_view>

#include "engine/core/HostSystem.h"

class Host;

// The host's client of the room-based multiplayer service. Until a server is configured the
// client stays disconnected: connection requests are refused, nothing is ever "in a room", and
// the synchronised level loader loads scenes locally, as it does outside a room.
class NetworkClient : public HostSystem {
public:
    explicit NetworkClient(Host& host) : _host(host) {}

    // The current host's client.
    static NetworkClient& Current();

    // Asks for a connection with the configured settings; false when the request is refused
    // (already connected, or no server configured).
    bool ConnectUsingSettings();
    void Disconnect();

    bool IsConnected() const { return _connected; }
    bool IsConnectedAndReady() const { return _connected; }
    bool InRoom() const { return false; }
    bool IsMasterClient() const { return false; }
    // This client's number in its room; 0 outside a room.
    int LocalActorNumber() const { return 0; }

    std::string gameVersion;
    std::string nickName;
    // Clients of a room load whatever scene its master client loads.
    bool automaticallySyncScene = false;

    // Loads a scene for the whole room when this client is its master client; outside a room
    // it simply loads the scene.
    void LoadLevel(std::string_view sceneName);

private:
    Host& _host;
    bool _connected = false;
};
