#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Result.h"
#include "engine/net/server/RoomDirectory.h"

struct redisContext;

// The room directory in Redis. Keys, under "tumblerun:":
//   servers                 sorted set: server address -> when its entry expires (ms, Redis's clock)
//   server:ADDR             hash: load, protocol, build, ws (its WebSocket address, or ""); expires with the entry
//   rooms:ADDR              hash: room name -> "PEOPLE MAX OPEN VISIBLE GAMEVERSION"; expires with it
//   open:PROTOCOL:VERSION   sorted set: "ADDR ROOM" -> places taken, for the open, visible rooms
//                           with a free place (an entry of a gone server or room is dropped when met)
//   held:ADDR:ROOM          sorted set: ticket -> when the held place is given up
//   placing:PROTOCOL:VERSION  the server a join-first create was sent to while no room had a place,
//                           until it lists one of that version (or for the hold)
//   tickets                 counter
// Finding and holding a place, and claiming it, are each one script, so Redis runs them whole:
// two clients racing for one last place never both get it. One Redis, not a cluster.
//
// Redis is spoken to from a thread of its own, in the order things were asked. When a call
// fails, questions are answered "not reached" at once until a heartbeat gets through again.
class RedisRoomDirectory final : public RoomDirectory {
public:
    struct Settings {
        std::string host = "127.0.0.1";
        uint16_t port = 6379;
        std::string self;          // this server's public "HOST:PORT"
        std::string webSocket;     // its "ws://HOST:PORT" or "wss://..." for browsers; empty: none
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
    uint64_t Heartbeat(int load) override;
    void Publish(const ListedRoom& room) override;
    void Unpublish(std::string_view roomName) override;
    void ReportLoad(int load) override;
    void Flush() override;
    uint64_t ReserveRandom(std::string_view gameVersion, bool webSocket) override;
    uint64_t ReserveOrPlace(std::string_view gameVersion, bool webSocket) override;
    uint64_t LeastLoaded(bool preferSelf, bool webSocket) override;
    uint64_t Claim(const ListedRoom& room, uint32_t ticket) override;
    void TakeAnswers(std::vector<Answer>& out) override;

private:
    enum class Kind { Heartbeat, Publications, Reserve, ReserveOrPlace, LeastLoaded, Claim };
    struct Job {
        Kind kind;
        uint64_t question = 0;
        std::vector<std::vector<std::string>> commands;
    };
    struct ReplyDeleter {
        void operator()(void* reply) const;
    };
    using Reply = std::unique_ptr<void, ReplyDeleter>;

    explicit RedisRoomDirectory(Settings settings);
    uint64_t Ask(Kind kind, std::vector<std::string> command);
    void Work();
    Answer Run(Job& job);
    // On the directory's thread (or before it starts): the connection and its scripts.
    bool Connect();
    void Disconnect(std::string why);
    // Runs one command; nullptr (and the connection closed, when it failed) on failure.
    Reply Command(const std::vector<std::string>& args);
    // The command line of one of the scripts, by the digest Connect loaded it under.
    std::vector<std::string> Script(size_t script, std::vector<std::string> args) const;
    std::string Value(const ListedRoom& room) const;
    // The placement's server's WebSocket address, read after the script that chose it.
    void AddWebSocket(Answer& answer);

    Settings _settings;
    std::string _prefix;
    std::vector<std::vector<std::string>> _pending;  // publications and loads waiting for Flush

    // Owned by the directory's thread once it runs.
    redisContext* _context = nullptr;
    std::vector<std::string> _digests;
    std::string _lastError;

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _jobs;
    std::vector<Answer> _answers;
    uint64_t _nextQuestion = 1;
    bool _stopping = false;
    std::thread _thread;
};
