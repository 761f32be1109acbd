/*
 * Shares a list of servers and their rooms through Redis, so one server can find a place on
 * another. Each server has a score in a sorted set, a hash of its load and protocol, and a hash of
 * its rooms, which all lapse unless Heartbeat keeps renewing them. Publish and Unpublish only
 * queue commands until Flush sends them together; placement runs as Lua scripts, which Redis
 * executes atomically. ReserveRandom holds a seat under a ticket, which Claim spends on the room's
 * server. A broken connection is dropped and the next command opens another.
 */
#include "engine/net/RedisRoomDirectory.h"

#include <sys/time.h>

#include <fmt/core.h>
#include <hiredis/hiredis.h>

namespace {

// Also passed to the scripts as their first argument, so C++ and Lua build the same key names.
constexpr const char* kPrefix = "tumblerun:";

// Every script reads the time from Redis, so all servers agree on it whatever their clocks say.
constexpr const char* kNow =
    "local t = redis.call('TIME') local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000) ";

// ARGV: prefix, self, load, protocol, build, expiry ms.
constexpr const char* kHeartbeat =
    "local p = ARGV[1] local expiry = tonumber(ARGV[6]) "
    "redis.call('ZADD', p .. 'servers', now + expiry, ARGV[2]) "
    "redis.call('ZREMRANGEBYSCORE', p .. 'servers', '-inf', now) "
    "redis.call('HSET', p .. 'server:' .. ARGV[2], 'load', ARGV[3], 'protocol', ARGV[4], 'build', ARGV[5]) "
    "redis.call('PEXPIRE', p .. 'server:' .. ARGV[2], expiry) "
    "redis.call('PEXPIRE', p .. 'rooms:' .. ARGV[2], expiry) "
    "return 1";

// ARGV: prefix, game version, protocol, hold ms. Returns {server, room, ticket} or nil.
constexpr const char* kReserve =
    "local p = ARGV[1] local bestServer, bestRoom, bestKey, bestTaken "
    "for _, id in ipairs(redis.call('ZRANGEBYSCORE', p .. 'servers', now, '+inf')) do "
    "  if redis.call('HGET', p .. 'server:' .. id, 'protocol') == ARGV[3] then "
    "    local rooms = redis.call('HGETALL', p .. 'rooms:' .. id) "
    "    for i = 1, #rooms, 2 do "
    "      local people, max, open, visible, version = string.match(rooms[i + 1], '^(%d+) (%d+) (%d) (%d) (.*)$') "
    "      if version == ARGV[2] and open == '1' and visible == '1' then "
    "        local key = p .. 'held:' .. id .. ':' .. rooms[i] "
    "        redis.call('ZREMRANGEBYSCORE', key, '-inf', now) "
    "        local taken = tonumber(people) + redis.call('ZCARD', key) "
    "        if taken < tonumber(max) and (bestTaken == nil or taken > bestTaken) then "
    "          bestServer, bestRoom, bestKey, bestTaken = id, rooms[i], key, taken "
    "        end "
    "      end "
    "    end "
    "  end "
    "end "
    "if bestServer == nil then return false end "
    "local ticket = redis.call('INCR', p .. 'tickets') % 4294967295 + 1 "
    "redis.call('ZADD', bestKey, now + tonumber(ARGV[4]), ticket) "
    "redis.call('PEXPIRE', bestKey, tonumber(ARGV[4])) "
    "return {bestServer, bestRoom, ticket}";

// ARGV: prefix, protocol, self. Returns the address or nil.
constexpr const char* kLeastLoaded =
    "local p = ARGV[1] local best, bestLoad "
    "for _, id in ipairs(redis.call('ZRANGEBYSCORE', p .. 'servers', now, '+inf')) do "
    "  local info = redis.call('HMGET', p .. 'server:' .. id, 'protocol', 'load') "
    "  if info[1] == ARGV[2] then "
    "    local load = tonumber(info[2]) or 0 "
    "    if bestLoad == nil or load < bestLoad or (load == bestLoad and id == ARGV[3]) then best, bestLoad = id, load end "
    "  end "
    "end "
    "return best or false";

// ARGV: prefix, self, room, ticket, people counting the newcomer, maximum, listed value, expiry ms.
constexpr const char* kClaim =
    "local p = ARGV[1] local key = p .. 'held:' .. ARGV[2] .. ':' .. ARGV[3] "
    "redis.call('ZREMRANGEBYSCORE', key, '-inf', now) "
    "local ok = redis.call('ZREM', key, ARGV[4]) == 1 "
    "if not ok then ok = tonumber(ARGV[5]) - 1 + redis.call('ZCARD', key) < tonumber(ARGV[6]) end "
    "if not ok then return 0 end "
    "redis.call('HSET', p .. 'rooms:' .. ARGV[2], ARGV[3], ARGV[7]) "
    "redis.call('PEXPIRE', p .. 'rooms:' .. ARGV[2], tonumber(ARGV[8])) "
    "return 1";

// Puts the clock in front of the body, which can then use `now` in milliseconds: 5 s and 250000 µs
// give 5250.
std::string Script(const char* body) { return std::string(kNow) + body; }

}  // namespace

void RedisRoomDirectory::ReplyDeleter::operator()(void* reply) const { freeReplyObject(reply); }

RedisRoomDirectory::RedisRoomDirectory(Settings settings) : _settings(std::move(settings)) {}

RedisRoomDirectory::~RedisRoomDirectory() {
    // Without a connection nothing is sent, as Command would open one just to say goodbye.
    if (_context) {
        // Leave at once rather than at the expiry: a server stopping on purpose says so.
        Command({"ZREM", std::string(kPrefix) + "servers", _settings.self});
        Command({"DEL", std::string(kPrefix) + "server:" + _settings.self, std::string(kPrefix) + "rooms:" + _settings.self});
    }
    // Tested again because a failing Command frees the context and clears it.
    if (_context) redisFree(_context);
}

Result<std::unique_ptr<RedisRoomDirectory>> RedisRoomDirectory::Open(const Settings& settings) {
    std::unique_ptr<RedisRoomDirectory> directory(new RedisRoomDirectory(settings));
    if (!directory->Connect()) return Error{directory->_lastError};
    // What a previous process at this address published is no longer true.
    if (!directory->Command({"DEL", std::string(kPrefix) + "rooms:" + settings.self}))
        return Error{directory->_lastError};
    // Comes after the delete, so the server is not listed while old rooms still hang on it.
    if (!directory->Heartbeat(0)) return Error{directory->_lastError};
    return directory;
}

bool RedisRoomDirectory::Connect() {
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000.
    timeval timeout{static_cast<time_t>(_settings.commandTimeoutMs / 1000),
                    static_cast<suseconds_t>((_settings.commandTimeoutMs % 1000) * 1000)};
    redisContext* c = redisConnectWithTimeout(_settings.host.c_str(), _settings.port, timeout);
    // hiredis returns a context holding the error text when connecting fails, and null only when
    // it cannot allocate one.
    if (!c || c->err) {
        _lastError = fmt::format("cannot reach Redis at {}:{}: {}", _settings.host, _settings.port, c ? c->errstr : "out of memory");
        if (c) redisFree(c);
        return false;
    }
    // The connect limit does not cover later commands; without this a silent Redis could block the
    // caller for good.
    redisSetTimeout(c, timeout);
    _context = c;
    return true;
}

// Connects if needed and sends one command. Null means failure, with the cause in _lastError,
// whether the connection broke or Redis refused.
RedisRoomDirectory::Reply RedisRoomDirectory::Command(const std::vector<std::string>& args) {
    if (!_context && !Connect()) return nullptr;
    // Explicit lengths let names with spaces or zero bytes through unchanged.
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& a : args) argv.push_back(a.data()), lengths.push_back(a.size());
    Reply reply(redisCommandArgv(_context, static_cast<int>(argv.size()), argv.data(), lengths.data()));
    // A hiredis context cannot be used again after such an error. Its text is copied before the
    // context is freed.
    if (!reply) {
        _lastError = fmt::format("Redis at {}:{}: {}", _settings.host, _settings.port, _context->errstr);
        redisFree(_context);
        _context = nullptr;
        return nullptr;
    }
    auto* r = static_cast<redisReply*>(reply.get());
    // Redis answered, so the connection still works and is kept.
    if (r->type == REDIS_REPLY_ERROR) {
        _lastError = fmt::format("Redis refused {}: {}", args.front(), std::string(r->str, r->len));
        return nullptr;
    }
    return reply;
}

// The reserve script takes this text apart with a pattern, so both must change together. 3 people
// of 8 in an open, visible room of version 1.2 give "3 8 1 1 1.2"; the version comes last because
// it may contain spaces.
std::string RedisRoomDirectory::Value(const ListedRoom& room) const {
    return fmt::format("{} {} {} {} {}", room.people, room.maxPlayers, room.open ? 1 : 0, room.visible ? 1 : 0, room.gameVersion);
}

// Scores this server with the time it expires, clears out servers already past theirs and renews
// its two hashes. The "0" tells EVAL that no keys are passed, so every argument lands in ARGV.
bool RedisRoomDirectory::Heartbeat(int load) {
    return Command({"EVAL", Script(kHeartbeat), "0", kPrefix, _settings.self, std::to_string(load),
                    std::to_string(_settings.protocol), TUMBLERUN_VERSION, std::to_string(_settings.expiryMs)}) != nullptr;
}

void RedisRoomDirectory::Publish(const ListedRoom& room) {
    _pending.push_back({"HSET", std::string(kPrefix) + "rooms:" + _settings.self, room.name, Value(room)});
}

void RedisRoomDirectory::Unpublish(std::string_view roomName) {
    _pending.push_back({"HDEL", std::string(kPrefix) + "rooms:" + _settings.self, std::string(roomName)});
    // Drops the held seats too, or a new room of the same name would start with them.
    _pending.push_back({"DEL", fmt::format("{}held:{}:{}", kPrefix, _settings.self, roomName)});
}

void RedisRoomDirectory::Flush() {
    if (_pending.empty()) return;
    // A hash made by the first room published must still expire with the entry.
    _pending.push_back({"PEXPIRE", std::string(kPrefix) + "rooms:" + _settings.self, std::to_string(_settings.expiryMs)});
    std::vector<std::vector<std::string>> commands;
    // The queue is emptied before connecting, so a failed flush drops these commands.
    commands.swap(_pending);
    if (!_context && !Connect()) return;
    for (const auto& args : commands) {
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const std::string& a : args) argv.push_back(a.data()), lengths.push_back(a.size());
        // Only adds to the output buffer; the first redisGetReply writes it out.
        redisAppendCommandArgv(_context, static_cast<int>(argv.size()), argv.data(), lengths.data());
    }
    // One round trip for the lot.
    for (size_t i = 0; i < commands.size(); ++i) {
        void* reply = nullptr;
        // One reply must be read for each command, or the next Command would receive a leftover
        // one.
        if (redisGetReply(_context, &reply) != REDIS_OK) {
            _lastError = fmt::format("Redis at {}:{}: {}", _settings.host, _settings.port, _context->errstr);
            redisFree(_context);
            _context = nullptr;
            return;
        }
        freeReplyObject(reply);
    }
}

// Picks the fullest listed room with space, on live servers of the same protocol, counting held
// seats as taken. In rooms for 8, one with 5 people and 2 holds (7) beats one with 6. The hold
// lapses after holdMs.
std::optional<RoomDirectory::Placement> RedisRoomDirectory::ReserveRandom(std::string_view gameVersion) {
    Reply reply = Command({"EVAL", Script(kReserve), "0", kPrefix, std::string(gameVersion),
                           std::to_string(_settings.protocol), std::to_string(_settings.holdMs)});
    auto* r = static_cast<redisReply*>(reply.get());
    // A Lua false arrives as a nil reply, so finding no room ends here.
    if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != 3) return std::nullopt;
    Placement p;
    p.server.assign(r->element[0]->str, r->element[0]->len);
    p.room.assign(r->element[1]->str, r->element[1]->len);
    // The script keeps tickets within 1 to 4294967295, so they fit and are never 0.
    p.ticket = static_cast<uint32_t>(r->element[2]->integer);
    return p;
}

// Compares live servers of the same protocol. On equal load this server wins, so nobody is sent
// elsewhere without gain.
std::optional<RoomDirectory::Placement> RedisRoomDirectory::LeastLoaded() {
    Reply reply = Command({"EVAL", Script(kLeastLoaded), "0", kPrefix, std::to_string(_settings.protocol), _settings.self});
    auto* r = static_cast<redisReply*>(reply.get());
    if (!r || r->type != REDIS_REPLY_STRING) return std::nullopt;
    Placement p;
    p.server.assign(r->str, r->len);
    return p;
}

// A valid ticket is spent and admits its holder. Without one, the others present plus the held
// seats must be below the maximum: with people 6, maximum 8 and 2 holds, 5 + 2 = 7 passes, while 3
// holds make 8 and fail. Success also updates the room's listing.
bool RedisRoomDirectory::Claim(const ListedRoom& room, uint32_t ticket) {
    Reply reply = Command({"EVAL", Script(kClaim), "0", kPrefix, _settings.self, room.name, std::to_string(ticket),
                           std::to_string(room.people), std::to_string(room.maxPlayers), Value(room),
                           std::to_string(_settings.expiryMs)});
    auto* r = static_cast<redisReply*>(reply.get());
    // No answer from Redis counts as a refusal.
    return r && r->type == REDIS_REPLY_INTEGER && r->integer == 1;
}
