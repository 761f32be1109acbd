#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The matchmaking directory that several room servers share: each server registers itself
// (address, load, protocol) and its rooms, and asks it where a client should go. A server
// without one works alone. Calls are made from the server's single thread and are short.
class RoomDirectory {
public:
    // A room as the directory lists it.
    struct ListedRoom {
        std::string name;
        std::string gameVersion;
        int people = 0;
        int maxPlayers = 0;
        bool open = true;
        bool visible = true;
    };

    // Where a client is sent: a server and, for a join, the room there and the ticket that
    // holds its place until it arrives.
    struct Placement {
        std::string server;   // the server's public address, "HOST:PORT"
        std::string room;     // empty for a create
        uint32_t ticket = 0;
    };

    virtual ~RoomDirectory() = default;

    // This server's public address, which names it in the directory.
    virtual const std::string& self() const = 0;
    // Whether the last call reached the directory.
    virtual bool reachable() const = 0;
    // Refreshes this server's entry and load; an entry not refreshed within the expiry goes,
    // and its rooms with it. False when the directory cannot be reached.
    virtual bool Heartbeat(int load) = 0;
    // Lists a room as it is now, or takes it off the list; sent at the next Flush.
    virtual void Publish(const ListedRoom& room) = 0;
    virtual void Unpublish(std::string_view roomName) = 0;
    virtual void Flush() = 0;

    // Finds the fullest open, visible room of the game version with a free place on any live
    // server of this protocol, and holds that place for the ticket. nullopt when none has one.
    virtual std::optional<Placement> ReserveRandom(std::string_view gameVersion) = 0;
    // The live server of this protocol with the fewest peers (this one when it ties).
    virtual std::optional<Placement> LeastLoaded() = 0;
    // Turns a ticket for one of this server's rooms into the place, listing the room as `room`
    // (its people counting the newcomer) in the same step. A ticket that has expired still gets
    // a place the room has free, counting the places still held for others.
    virtual bool Claim(const ListedRoom& room, uint32_t ticket) = 0;
};
