#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/net/RoomDirectory.h"

struct redisContext;

// The room directory in Redis. Keys, under "tumblerun:":
//   servers                 sorted set: server address -> when its entry expires (ms, Redis's clock)
//   server:ADDR             hash: load, protocol, build; expires with the entry
//   rooms:ADDR              hash: room name -> "PEOPLE MAX OPEN VISIBLE GAMEVERSION"; expires with it
//   held:ADDR:ROOM          sorted set: ticket -> when the held place is given up
//   tickets                 counter
// Finding and holding a place, and claiming it, are each one script, so Redis runs them whole:
// two clients racing for one last place never both get it. One Redis, not a cluster.
class RedisRoomDirectory final : public RoomDirectory {
public:
    struct Settings {
        std::string host = "127.0.0.1";
        uint16_t port = 6379;
        std::string self;          // this server's public "HOST:PORT"
        uint16_t protocol = 0;     // only servers of one protocol send clients to each other
        uint32_t expiryMs = 5000;  // a server not heard from for this long is gone
        uint32_t holdMs = 10000;   // how long a ticket holds its place for a client on its way
        uint32_t commandTimeoutMs = 500;
    };

    // Connects and clears what a previous process at this address left; the error names the
    // address when Redis cannot be reached.
    static Result<std::unique_ptr<RedisRoomDirectory>> Open(const Settings& settings);
    ~RedisRoomDirectory() override;

    const std::string& self() const override { return _settings.self; }
    bool Heartbeat(int load) override;
    void Publish(const ListedRoom& room) override;
    void Unpublish(std::string_view roomName) override;
    void Flush() override;
    std::optional<Placement> ReserveRandom(std::string_view gameVersion) override;
    std::optional<Placement> LeastLoaded() override;
    bool Claim(const ListedRoom& room, uint32_t ticket) override;

    bool reachable() const override { return _context != nullptr; }
    // Why the last call did not reach Redis.
    const std::string& lastError() const { return _lastError; }

private:
    explicit RedisRoomDirectory(Settings settings);
    bool Connect();
    // Runs one command; nullptr (and the connection closed, to be made again) on failure.
    struct ReplyDeleter {
        void operator()(void* reply) const;
    };
    using Reply = std::unique_ptr<void, ReplyDeleter>;
    Reply Command(const std::vector<std::string>& args);
    std::string Value(const ListedRoom& room) const;

    Settings _settings;
    redisContext* _context = nullptr;
    std::string _lastError;
    std::vector<std::vector<std::string>> _pending;  // publications waiting for Flush
};
