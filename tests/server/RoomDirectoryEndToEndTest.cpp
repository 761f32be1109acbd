#include <gtest/gtest.h>

#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ChildProcess.h"

namespace {

// A port the kernel says is free now, of the kind asked for.
uint16_t FreePort(int type) {
    int s = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    uint16_t port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

constexpr double kExpirySeconds = 1.5;

// Redis on a free loopback port and two room servers sharing their directory in it.
class RoomDirectoryEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string redisPort = std::to_string(FreePort(SOCK_STREAM));
        _redis = std::make_unique<ChildProcess>(std::vector<std::string>{
            REDIS_SERVER, "--port", redisPort, "--bind", "127.0.0.1", "--save", "", "--appendonly", "no"});
        ASSERT_TRUE(_redis->WaitForLine("Ready to accept connections", 5000)) << _redis->output();
        timeval timeout{2, 0};
        _context = redisConnectWithTimeout("127.0.0.1", std::stoi(redisPort), timeout);
        ASSERT_TRUE(_context && !_context->err);
        for (int i = 0; i < 2; ++i) {
            address[i] = "127.0.0.1:" + std::to_string(FreePort(SOCK_DGRAM));
            servers[i] = std::make_unique<ChildProcess>(std::vector<std::string>{
                TUMBLERUN_SERVER, "--port", address[i].substr(10), "--redis", "127.0.0.1:" + redisPort,
                "--public-address", address[i], "--redis-expiry", std::to_string(kExpirySeconds), "--max-peers", "16"});
            ASSERT_TRUE(servers[i]->WaitForLine("room directory at", 5000)) << servers[i]->output();
        }
    }

    void TearDown() override {
        if (_context) redisFree(_context);
        _redis->Signal(SIGTERM);
        EXPECT_TRUE(_redis->WaitForExit(5000));
    }

    std::unique_ptr<ChildProcess> Probe(int server, const std::string& nick, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv{NET_PROBE, "--server", address[server], "--nick", nick, "--max-seconds", "20"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return std::make_unique<ChildProcess>(argv);
    }

    // "joined room-1 as actor 1 on 127.0.0.1:PORT" -> {"room-1", "127.0.0.1:PORT"}
    static std::optional<std::pair<std::string, std::string>> Joined(ChildProcess& probe) {
        auto line = probe.WaitForLine("joined ", 8000);
        if (!line) return std::nullopt;
        size_t room = line->find("joined ") + 7;
        return std::pair{line->substr(room, line->find(' ', room) - room), line->substr(line->rfind(' ') + 1)};
    }

    long long Integer(const std::string& command) {
        auto* reply = static_cast<redisReply*>(redisCommand(_context, command.c_str()));
        long long value = reply && reply->type == REDIS_REPLY_INTEGER ? reply->integer : -1;
        freeReplyObject(reply);
        return value;
    }

    std::string address[2];
    std::unique_ptr<ChildProcess> servers[2];

private:
    std::unique_ptr<ChildProcess> _redis;
    redisContext* _context = nullptr;
};

TEST_F(RoomDirectoryEndToEnd, ClientsOfDifferentServersMeetInOneRoom) {
    auto ann = Probe(0, "Ann", {"--people", "3"});
    auto annRoom = Joined(*ann);
    ASSERT_TRUE(annRoom) << ann->output();
    auto bob = Probe(1, "Bob", {"--people", "3"});
    auto cal = Probe(0, "Cal", {"--people", "3"});
    EXPECT_EQ(Joined(*bob), annRoom) << bob->output();
    EXPECT_EQ(Joined(*cal), annRoom) << cal->output();
    // Greetings arrive in the order the others joined, which is theirs to race for.
    EXPECT_TRUE(ann->WaitForLine("hello from", 5000)) << ann->output();
    EXPECT_TRUE(ann->WaitForLine("hello from", 5000)) << ann->output();
    EXPECT_NE(ann->output().find("hello from Bob"), std::string::npos) << ann->output();
    EXPECT_NE(ann->output().find("hello from Cal"), std::string::npos) << ann->output();
    EXPECT_TRUE(bob->WaitForLine("hello from Cal", 5000)) << bob->output();
}

TEST_F(RoomDirectoryEndToEnd, AKilledServersRoomsLeaveWithinTheExpiryAndNewClientsGoToTheOther) {
    auto ann = Probe(0, "Ann");
    auto annRoom = Joined(*ann);
    ASSERT_TRUE(annRoom) << ann->output();
    const int holder = annRoom->second == address[0] ? 0 : 1;
    ASSERT_EQ(annRoom->second, address[holder]);
    ASSERT_EQ(Integer("HLEN tumblerun:rooms:" + address[holder]), 1);

    const auto killed = std::chrono::steady_clock::now();
    servers[holder]->Signal(SIGKILL);
    bool gone = false;
    while (!gone && std::chrono::steady_clock::now() - killed < std::chrono::duration<double>(kExpirySeconds + 0.5)) {
        gone = Integer("EXISTS tumblerun:rooms:" + address[holder]) == 0 &&
               Integer("EXISTS tumblerun:server:" + address[holder]) == 0;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone) << "the killed server's entry and rooms are still listed";

    const int other = 1 - holder;
    auto dan = Probe(other, "Dan");
    auto danRoom = Joined(*dan);
    ASSERT_TRUE(danRoom) << dan->output();
    EXPECT_EQ(danRoom->second, address[other]);
    auto eve = Probe(other, "Eve");
    EXPECT_EQ(Joined(*eve), danRoom) << eve->output();
}

TEST_F(RoomDirectoryEndToEnd, TwoClientsRacingForTheLastPlaceExactlyOneGetsIt) {
    auto ann = Probe(0, "Ann", {"--max-players", "2"});
    ASSERT_TRUE(Joined(*ann)) << ann->output();
    // One comes in through each server at once; the place is held in Redis for one of them.
    auto cal = Probe(0, "Cal", {"--no-create"});
    auto dan = Probe(1, "Dan", {"--no-create"});
    auto calSaid = cal->WaitForLine("join", 8000);
    auto danSaid = dan->WaitForLine("join", 8000);
    ASSERT_TRUE(calSaid) << cal->output();
    ASSERT_TRUE(danSaid) << dan->output();
    const bool calIn = calSaid->find("joined") != std::string::npos;
    const bool danIn = danSaid->find("joined") != std::string::npos;
    EXPECT_NE(calIn, danIn) << cal->output() << dan->output();
    EXPECT_NE((calIn ? danSaid : calSaid)->find("join failed"), std::string::npos);
}

}  // namespace
