#pragma once

#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/net/client/NetworkClient.h"

class Content;
class Host;

// One headless game host that runs rooms of the room server as their trusted master client: it
// greets with the room host secret, waits in the lobby until the server hands it a room, and
// then does what a master client does (bots, the round's start, the qualified count, the next
// course) without a character of its own. When the room ends it is back in the lobby for the
// next. It keeps nothing process-wide, so a process runs many side by side, stepped in turn.
class RoomHostGame {
public:
    struct Settings {
        std::string secret;
        uint64_t seed = 1;
        NetworkSettings network;  // the server's address and the game's network settings
    };

    RoomHostGame(std::shared_ptr<const Content> content, NetworkClient::TransportFactory transports, Settings settings);
    ~RoomHostGame();
    RoomHostGame(const RoomHostGame&) = delete;
    RoomHostGame& operator=(const RoomHostGame&) = delete;

    // Builds the host and loads the lobby, which connects to the server.
    Result<void> Start();
    void Frame(float realDeltaSeconds);

    Host& host() { return *_host; }
    NetworkClient& client();
    // Whether it is running a room now.
    bool InRoom();
    // Rooms it has been handed since it started.
    int roomsRun() const { return _roomsRun; }

private:
    std::shared_ptr<const Content> _content;
    NetworkClient::TransportFactory _transports;
    Settings _settings;
    std::unique_ptr<Host> _host;
    int _roomsRun = 0;
};
