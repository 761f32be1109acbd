#include "engine/net/server/RedisRoomDirectory.h"

#include <sys/time.h>

#include <array>

#include <fmt/core.h>
#include <hiredis/hiredis.h>

namespace {

constexpr const char* kPrefix = "tumblerun:";

// Every script reads the time from Redis, so all servers agree on it whatever their clocks say.
// `index` keeps a room's entry in its version's set of rooms with a free place, scored by the
// places taken: its people and the places still held for clients on their way.
constexpr const char* kCommon =
    "local t = redis.call('TIME') local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000) "
    "local function parse(value) return string.match(value, '^(%d+) (%d+) (%d) (%d) (.*)$') end "
    "local function taken(p, server, room, people) "
    "  local key = p .. 'held:' .. server .. ':' .. room "
    "  redis.call('ZREMRANGEBYSCORE', key, '-inf', now) "
    "  return tonumber(people) + redis.call('ZCARD', key) "
    "end "
    "local function index(p, protocol, server, room, value) "
    "  local people, max, open, visible, version = parse(value) "
    "  local set, member = p .. 'open:' .. protocol .. ':' .. version, server .. ' ' .. room "
    "  local n = taken(p, server, room, people) "
    "  if open == '1' and visible == '1' and n < tonumber(max) then "
    "    redis.call('ZADD', set, n, member) "
    "    local placing = p .. 'placing:' .. protocol .. ':' .. version "
    "    if redis.call('GET', placing) == server then redis.call('DEL', placing) end "
    "  else redis.call('ZREM', set, member) end "
    "end "
    // Whether a server takes WebSocket clients: it listed a WebSocket address.
    "local function speaksWs(info) return info ~= false and info ~= nil and info ~= '' end "
    // The fullest room of the version's set that is still what it was listed as, its place held
    // for a new ticket: {server, room, ticket}, or nil. An entry found stale on the way is dropped
    // or scored again, so each costs one look. For a WebSocket client (ws '1') the rooms of
    // servers without a WebSocket listener are passed over, and kept for the others.
    "local function reserve(p, protocol, version, hold, ws) "
    "  local set = p .. 'open:' .. protocol .. ':' .. version "
    "  local passed = 0 "
    "  while true do "
    "    local top = redis.call('ZREVRANGE', set, passed, passed, 'WITHSCORES') "
    "    if #top == 0 then return nil end "
    "    local member, score = top[1], tonumber(top[2]) "
    "    local server, room = string.match(member, '^(%S+) (.+)$') "
    "    local expires = server and redis.call('ZSCORE', p .. 'servers', server) "
    "    local value = expires and tonumber(expires) >= now and redis.call('HGET', p .. 'rooms:' .. server, room) "
    "    local people, max, open, visible, v, info "
    "    if value then info = redis.call('HMGET', p .. 'server:' .. server, 'protocol', 'ws') end "
    "    if info and info[1] == protocol then "
    "      people, max, open, visible, v = parse(value) "
    "    end "
    "    if v ~= version or open ~= '1' or visible ~= '1' then "
    "      redis.call('ZREM', set, member) "
    "    elseif ws == '1' and not speaksWs(info[2]) then "
    "      passed = passed + 1 "
    "    else "
    "      local n = taken(p, server, room, people) "
    "      if n >= tonumber(max) then redis.call('ZREM', set, member) "
    "      elseif n < score then redis.call('ZADD', set, n, member) "
    "      else "
    "        local ticket = redis.call('INCR', p .. 'tickets') % 4294967295 + 1 "
    "        local key = p .. 'held:' .. server .. ':' .. room "
    "        redis.call('ZADD', key, now + hold, ticket) "
    "        redis.call('PEXPIRE', key, hold) "
    "        if n + 1 < tonumber(max) then redis.call('ZADD', set, n + 1, member) "
    "        else redis.call('ZREM', set, member) end "
    "        return {server, room, ticket} "
    "      end "
    "    end "
    "  end "
    "end "
    // The live server of the protocol with the least load; on a tie `self` when preferSelf is '1',
    // else the lowest address. For a WebSocket client, only a server with a WebSocket listener.
    "local function leastLoaded(p, protocol, self, preferSelf, ws) "
    "  local best, bestLoad "
    "  for _, id in ipairs(redis.call('ZRANGEBYSCORE', p .. 'servers', now, '+inf')) do "
    "    local info = redis.call('HMGET', p .. 'server:' .. id, 'protocol', 'load', 'ws') "
    "    if info[1] == protocol and (ws ~= '1' or speaksWs(info[3])) then "
    "      local load = tonumber(info[2]) or 0 "
    "      local tie = load == bestLoad and ((preferSelf == '1' and id == self) or (preferSelf == '0' and id < best)) "
    "      if bestLoad == nil or load < bestLoad or tie then best, bestLoad = id, load end "
    "    end "
    "  end "
    "  return best "
    "end ";

// ARGV: prefix, self, load, protocol, build, expiry ms, WebSocket address ("" for none).
constexpr const char* kHeartbeat =
    "local p = ARGV[1] local expiry = tonumber(ARGV[6]) "
    "redis.call('ZADD', p .. 'servers', now + expiry, ARGV[2]) "
    "redis.call('ZREMRANGEBYSCORE', p .. 'servers', '-inf', now) "
    "redis.call('HSET', p .. 'server:' .. ARGV[2], 'load', ARGV[3], 'protocol', ARGV[4], 'build', ARGV[5], 'ws', "
    "ARGV[7]) "
    "redis.call('PEXPIRE', p .. 'server:' .. ARGV[2], expiry) "
    "redis.call('PEXPIRE', p .. 'rooms:' .. ARGV[2], expiry) "
    "return 1";

// ARGV: prefix, self, load. Only a live entry takes it: a server whose entry expired comes back
// with its next heartbeat, and a key made here would have no expiry.
constexpr const char* kLoad =
    "local key = ARGV[1] .. 'server:' .. ARGV[2] "
    "if redis.call('EXISTS', key) == 1 then redis.call('HSET', key, 'load', ARGV[3]) end "
    "return 1";

// ARGV: prefix, self, room, listed value, protocol, expiry ms.
constexpr const char* kPublish =
    "local p = ARGV[1] local rooms = p .. 'rooms:' .. ARGV[2] "
    "redis.call('HSET', rooms, ARGV[3], ARGV[4]) "
    "redis.call('PEXPIRE', rooms, tonumber(ARGV[6])) "
    "index(p, ARGV[5], ARGV[2], ARGV[3], ARGV[4]) "
    "return 1";

// ARGV: prefix, self, room, protocol.
constexpr const char* kUnpublish =
    "local p = ARGV[1] local rooms = p .. 'rooms:' .. ARGV[2] "
    "local old = redis.call('HGET', rooms, ARGV[3]) "
    "if old then "
    "  local _, _, _, _, version = parse(old) "
    "  redis.call('ZREM', p .. 'open:' .. ARGV[4] .. ':' .. version, ARGV[2] .. ' ' .. ARGV[3]) "
    "end "
    "redis.call('HDEL', rooms, ARGV[3]) "
    "redis.call('DEL', p .. 'held:' .. ARGV[2] .. ':' .. ARGV[3]) "
    "return 1";

// ARGV: prefix, game version, protocol, hold ms, WebSocket client ("1") or not ("0"). Returns
// {server, room, ticket} or nil.
constexpr const char* kReserve = "return reserve(ARGV[1], ARGV[3], ARGV[2], tonumber(ARGV[4]), ARGV[5]) or false";

// ARGV: prefix, game version, protocol, hold ms, WebSocket client ("1") or not ("0"). A place as
// kReserve finds one, or else where a room of the version is to be made: {server, "", 0}. The
// server chosen for it is remembered (`placing:PROTOCOL:VERSION`) until it lists a room of that
// version with a free place, or for the hold, so every join-first create asked meanwhile, on any
// server, is sent to the same one and meets there. One script, so no two of them can each find
// nothing and each make a room. A WebSocket client that finds the chosen server without a
// WebSocket listener chooses one with a listener for everyone after it: every client can go there.
constexpr const char* kReserveOrPlace =
    "local p, version, protocol, hold, ws = ARGV[1], ARGV[2], ARGV[3], tonumber(ARGV[4]), ARGV[5] "
    "local found = reserve(p, protocol, version, hold, ws) "
    "if found then return found end "
    "local placing = p .. 'placing:' .. protocol .. ':' .. version "
    "local server = redis.call('GET', placing) "
    "local expires = server and redis.call('ZSCORE', p .. 'servers', server) "
    "local info = expires and tonumber(expires) >= now and redis.call('HMGET', p .. 'server:' .. server, 'protocol', "
    "'ws') "
    "if not (info and info[1] == protocol and (ws ~= '1' or speaksWs(info[2]))) then "
    "  server = leastLoaded(p, protocol, '', '0', ws) "
    "  if not server then return false end "
    "  redis.call('SET', placing, server, 'PX', hold) "
    "end "
    "return {server, '', 0}";

// ARGV: prefix, protocol, self, prefer self ("1") or the lowest address ("0") on a tie, WebSocket
// client ("1") or not ("0"). Returns the address or nil.
constexpr const char* kLeastLoaded = "return leastLoaded(ARGV[1], ARGV[2], ARGV[3], ARGV[4], ARGV[5]) or false";

// ARGV: prefix, self, room, ticket, people counting the newcomer, maximum, listed value, expiry ms,
// protocol.
constexpr const char* kClaim =
    "local p = ARGV[1] local key = p .. 'held:' .. ARGV[2] .. ':' .. ARGV[3] "
    "redis.call('ZREMRANGEBYSCORE', key, '-inf', now) "
    "local ok = redis.call('ZREM', key, ARGV[4]) == 1 "
    "if not ok then ok = tonumber(ARGV[5]) - 1 + redis.call('ZCARD', key) < tonumber(ARGV[6]) end "
    "if not ok then return 0 end "
    "redis.call('HSET', p .. 'rooms:' .. ARGV[2], ARGV[3], ARGV[7]) "
    "redis.call('PEXPIRE', p .. 'rooms:' .. ARGV[2], tonumber(ARGV[8])) "
    "index(p, ARGV[9], ARGV[2], ARGV[3], ARGV[7]) "
    "return 1";

enum Script : size_t {
    kHeartbeatScript,
    kLoadScript,
    kPublishScript,
    kUnpublishScript,
    kReserveScript,
    kLeastLoadedScript,
    kClaimScript,
    kReserveOrPlaceScript
};
constexpr std::array<const char*, 8> kScripts{kHeartbeat, kLoad,        kPublish, kUnpublish,
                                              kReserve,   kLeastLoaded, kClaim,   kReserveOrPlace};

std::string Body(size_t script) { return std::string(kCommon) + kScripts[script]; }

}  // namespace

void RedisRoomDirectory::ReplyDeleter::operator()(void* reply) const { freeReplyObject(reply); }

RedisRoomDirectory::RedisRoomDirectory(Settings settings) : _settings(std::move(settings)), _prefix(kPrefix) {}

RedisRoomDirectory::~RedisRoomDirectory() {
    if (_thread.joinable()) {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_one();
        _thread.join();
    }
    if (_context) {
        // Leave at once rather than at the expiry: a server stopping on purpose says so.
        Command({"ZREM", _prefix + "servers", _settings.self});
        Command({"DEL", _prefix + "server:" + _settings.self, _prefix + "rooms:" + _settings.self});
    }
    if (_context) redisFree(_context);
}

Result<std::unique_ptr<RedisRoomDirectory>> RedisRoomDirectory::Open(const Settings& settings) {
    std::unique_ptr<RedisRoomDirectory> directory(new RedisRoomDirectory(settings));
    if (!directory->Connect()) return Error{directory->_lastError};
    // What a previous process at this address published is no longer true.
    if (!directory->Command({"DEL", directory->_prefix + "rooms:" + settings.self}))
        return Error{directory->_lastError};
    Job first{Kind::Heartbeat, 0, {{"0"}}};
    if (!directory->Run(first).reached) return Error{directory->_lastError};
    directory->_thread = std::thread([d = directory.get()] { d->Work(); });
    return directory;
}

bool RedisRoomDirectory::Connect() {
    timeval timeout{static_cast<time_t>(_settings.commandTimeoutMs / 1000),
                    static_cast<suseconds_t>((_settings.commandTimeoutMs % 1000) * 1000)};
    redisContext* c = redisConnectWithTimeout(_settings.host.c_str(), _settings.port, timeout);
    if (!c || c->err) {
        _lastError = fmt::format("cannot reach Redis at {}:{}: {}", _settings.host, _settings.port,
                                 c ? c->errstr : "out of memory");
        if (c) redisFree(c);
        return false;
    }
    redisSetTimeout(c, timeout);
    _context = c;
    // The scripts are sent once and run by digest after.
    _digests.clear();
    for (size_t i = 0; i < kScripts.size(); ++i) {
        Reply reply = Command({"SCRIPT", "LOAD", Body(i)});
        auto* r = static_cast<redisReply*>(reply.get());
        if (!r || r->type != REDIS_REPLY_STRING) {
            if (_context) Disconnect(_lastError);
            return false;
        }
        _digests.emplace_back(r->str, r->len);
    }
    return true;
}

void RedisRoomDirectory::Disconnect(std::string why) {
    _lastError = std::move(why);
    if (_context) redisFree(_context);
    _context = nullptr;
}

RedisRoomDirectory::Reply RedisRoomDirectory::Command(const std::vector<std::string>& args) {
    if (!_context) return nullptr;
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& a : args) argv.push_back(a.data()), lengths.push_back(a.size());
    Reply reply(redisCommandArgv(_context, static_cast<int>(argv.size()), argv.data(), lengths.data()));
    if (!reply) {
        Disconnect(fmt::format("Redis at {}:{}: {}", _settings.host, _settings.port, _context->errstr));
        return nullptr;
    }
    auto* r = static_cast<redisReply*>(reply.get());
    if (r->type == REDIS_REPLY_ERROR) {
        // Counted as not reached: the next heartbeat connects again and loads the scripts anew
        // (a Redis whose script cache was flushed answers NOSCRIPT).
        Disconnect(fmt::format("Redis refused {}: {}", args.front(), std::string(r->str, r->len)));
        return nullptr;
    }
    return reply;
}

std::vector<std::string> RedisRoomDirectory::Script(size_t script, std::vector<std::string> args) const {
    std::vector<std::string> command{"EVALSHA", script < _digests.size() ? _digests[script] : std::string(), "0",
                                     _prefix};
    for (std::string& a : args) command.push_back(std::move(a));
    return command;
}

std::string RedisRoomDirectory::Value(const ListedRoom& room) const {
    return fmt::format("{} {} {} {} {}", room.people, room.maxPlayers, room.open ? 1 : 0, room.visible ? 1 : 0,
                       room.gameVersion);
}

uint64_t RedisRoomDirectory::Ask(Kind kind, std::vector<std::string> command) {
    std::lock_guard lock(_mutex);
    const uint64_t question = _nextQuestion++;
    _jobs.push_back({kind, question, {std::move(command)}});
    _wake.notify_one();
    return question;
}

uint64_t RedisRoomDirectory::Heartbeat(int load) { return Ask(Kind::Heartbeat, {std::to_string(load)}); }

void RedisRoomDirectory::Publish(const ListedRoom& room) { _pending.push_back({"publish", room.name, Value(room)}); }

void RedisRoomDirectory::Unpublish(std::string_view roomName) {
    _pending.push_back({"unpublish", std::string(roomName)});
}

void RedisRoomDirectory::ReportLoad(int load) { _pending.push_back({"load", std::to_string(load)}); }

void RedisRoomDirectory::Flush() {
    if (_pending.empty()) return;
    std::lock_guard lock(_mutex);
    _jobs.push_back({Kind::Publications, 0, std::move(_pending)});
    _pending.clear();
    _wake.notify_one();
}

uint64_t RedisRoomDirectory::ReserveRandom(std::string_view gameVersion, bool webSocket) {
    return Ask(Kind::Reserve, {std::string(gameVersion), webSocket ? "1" : "0"});
}

uint64_t RedisRoomDirectory::ReserveOrPlace(std::string_view gameVersion, bool webSocket) {
    return Ask(Kind::ReserveOrPlace, {std::string(gameVersion), webSocket ? "1" : "0"});
}

uint64_t RedisRoomDirectory::LeastLoaded(bool preferSelf, bool webSocket) {
    return Ask(Kind::LeastLoaded, {preferSelf ? "1" : "0", webSocket ? "1" : "0"});
}

uint64_t RedisRoomDirectory::Claim(const ListedRoom& room, uint32_t ticket) {
    return Ask(Kind::Claim, {room.name, std::to_string(ticket), std::to_string(room.people),
                             std::to_string(room.maxPlayers), Value(room)});
}

void RedisRoomDirectory::TakeAnswers(std::vector<Answer>& out) {
    std::lock_guard lock(_mutex);
    for (Answer& a : _answers) out.push_back(std::move(a));
    _answers.clear();
}

void RedisRoomDirectory::Work() {
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [&] { return _stopping || !_jobs.empty(); });
        if (_stopping) return;
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        lock.unlock();
        Answer answer = Run(job);
        lock.lock();
        _answers.push_back(std::move(answer));
    }
}

void RedisRoomDirectory::AddWebSocket(Answer& answer) {
    // A server's WebSocket address is set once by its heartbeat: no need to read it in the script.
    Reply reply = Command({"HGET", _prefix + "server:" + answer.placement->server, "ws"});
    if (auto* r = static_cast<redisReply*>(reply.get()); r && r->type == REDIS_REPLY_STRING)
        answer.webSocket.assign(r->str, r->len);
}

RoomDirectory::Answer RedisRoomDirectory::Run(Job& job) {
    Answer answer;
    answer.question = job.question;
    // Only a heartbeat tries to connect again: a Redis that is gone costs one timeout a
    // heartbeat, and every other question is answered "not reached" at once meanwhile.
    if (!_context && (job.kind != Kind::Heartbeat || !Connect())) return answer;
    const std::string protocol = std::to_string(_settings.protocol);
    const std::string expiry = std::to_string(_settings.expiryMs);
    std::vector<std::string>& args = job.commands.front();
    switch (job.kind) {
        case Kind::Heartbeat:
            // args: load
            answer.reached = Command(Script(kHeartbeatScript, {_settings.self, args[0], protocol, TUMBLERUN_VERSION,
                                                               expiry, _settings.webSocket})) != nullptr;
            return answer;
        case Kind::Publications: {
            for (std::vector<std::string>& c : job.commands) {
                if (c.front() == "publish") c = Script(kPublishScript, {_settings.self, c[1], c[2], protocol, expiry});
                else if (c.front() == "unpublish") c = Script(kUnpublishScript, {_settings.self, c[1], protocol});
                else c = Script(kLoadScript, {_settings.self, c[1]});
                std::vector<const char*> argv;
                std::vector<size_t> lengths;
                for (const std::string& a : c) argv.push_back(a.data()), lengths.push_back(a.size());
                redisAppendCommandArgv(_context, static_cast<int>(argv.size()), argv.data(), lengths.data());
            }
            // One round trip for the lot.
            for (size_t i = 0; i < job.commands.size(); ++i) {
                void* reply = nullptr;
                if (redisGetReply(_context, &reply) != REDIS_OK) {
                    Disconnect(fmt::format("Redis at {}:{}: {}", _settings.host, _settings.port, _context->errstr));
                    return answer;
                }
                freeReplyObject(reply);
            }
            answer.reached = true;
            return answer;
        }
        case Kind::Reserve:
        case Kind::ReserveOrPlace: {
            Reply reply = Command(Script(job.kind == Kind::Reserve ? kReserveScript : kReserveOrPlaceScript,
                                         {args[0], protocol, std::to_string(_settings.holdMs), args[1]}));
            auto* r = static_cast<redisReply*>(reply.get());
            answer.reached = r != nullptr;
            if (r && r->type == REDIS_REPLY_ARRAY && r->elements == 3) {
                Placement p;
                p.server.assign(r->element[0]->str, r->element[0]->len);
                p.room.assign(r->element[1]->str, r->element[1]->len);
                p.ticket = static_cast<uint32_t>(r->element[2]->integer);
                answer.placement = std::move(p);
                AddWebSocket(answer);
            }
            return answer;
        }
        case Kind::LeastLoaded: {
            Reply reply = Command(Script(kLeastLoadedScript, {protocol, _settings.self, args[0], args[1]}));
            auto* r = static_cast<redisReply*>(reply.get());
            answer.reached = r != nullptr;
            if (r && r->type == REDIS_REPLY_STRING) {
                answer.placement = Placement{std::string(r->str, r->len), {}, 0};
                AddWebSocket(answer);
            }
            return answer;
        }
        case Kind::Claim: {
            // args: room, ticket, people, maximum, listed value
            Reply reply = Command(
                Script(kClaimScript, {_settings.self, args[0], args[1], args[2], args[3], args[4], expiry, protocol}));
            auto* r = static_cast<redisReply*>(reply.get());
            answer.reached = r != nullptr;
            answer.claimed = r && r->type == REDIS_REPLY_INTEGER && r->integer == 1;
            return answer;
        }
    }
    return answer;
}
