#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The matchmaking directory that several room servers share: each server registers itself
// (address, load, protocol) and its rooms, and asks it where a client should go. A server
// without one works alone.
//
// Nothing here waits on the directory: a question returns its number at once and its answer
// comes later from TakeAnswers, so a slow or lost directory never holds up relaying.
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
        std::string server;  // the server's public address, "HOST:PORT"
        std::string room;    // empty for a create
        uint32_t ticket = 0;
    };

    // What the directory said to one question (or, numbered 0, whether it took publications).
    struct Answer {
        uint64_t question = 0;
        bool reached = false;                // false: it did not answer, so match alone for now
        std::optional<Placement> placement;  // ReserveRandom and LeastLoaded; nullopt when none fits
        bool claimed = false;                // Claim
        std::string webSocket;  // the placement's server's address for browsers ("ws://HOST:PORT"); empty: none
    };

    virtual ~RoomDirectory() = default;

    // This server's public address, which names it in the directory.
    virtual const std::string& self() const = 0;
    // Refreshes this server's entry and load; an entry not refreshed within the expiry goes,
    // and its rooms with it. The one question asked while the directory is unreachable.
    virtual uint64_t Heartbeat(int load) = 0;
    // Lists a room as it is now, or takes it off the list; sent at the next Flush.
    virtual void Publish(const ListedRoom& room) = 0;
    virtual void Unpublish(std::string_view roomName) = 0;
    // This server's load as it is now, sent at the next Flush. A creation goes to the least
    // loaded server, so a load only as fresh as the last heartbeat would send every creation
    // of a busy second to the same one.
    virtual void ReportLoad(int load) = 0;
    virtual void Flush() = 0;

    // Every placement is asked for a client of one kind: `webSocket` for one that speaks WebSocket
    // (a browser), which only a server with a WebSocket listener can take, so the others' rooms
    // are passed over for it; else any server of this protocol.
    //
    // Finds the fullest open, visible room of the game version with a free place on any live
    // server of this protocol, and holds that place for a new ticket.
    virtual uint64_t ReserveRandom(std::string_view gameVersion, bool webSocket) = 0;
    // For a join-first create: a place as ReserveRandom finds it, or, when no room has one, the
    // server where the room is to be made (a placement whose room is empty). A directory that can
    // answer both in one step does, so that creates asked at once on several servers cannot each
    // find nothing and each make a room; this one answers the first half only, and the server asks
    // LeastLoaded(false) after it.
    virtual uint64_t ReserveOrPlace(std::string_view gameVersion, bool webSocket) {
        return ReserveRandom(gameVersion, webSocket);
    }
    // The live server of this protocol with the fewest peers. On a tie this one, or with
    // preferSelf false the tied server of the lowest address: join-first creates asked at the
    // same moment on several servers then go to one, where they meet.
    virtual uint64_t LeastLoaded(bool preferSelf, bool webSocket) = 0;
    // Turns a ticket for one of this server's rooms into the place, listing the room as `room`
    // (its people counting the newcomer) in the same step. A ticket that has expired still gets
    // a place the room has free, counting the places still held for others.
    virtual uint64_t Claim(const ListedRoom& room, uint32_t ticket) = 0;

    // The answers that came in since the last call, in the order the questions were asked.
    virtual void TakeAnswers(std::vector<Answer>& out) = 0;
};
