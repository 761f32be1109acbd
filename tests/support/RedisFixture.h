#pragma once

#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/server/ChildProcess.h"

// A port the kernel says is free now, of the kind asked for (SOCK_STREAM, SOCK_DGRAM).
inline uint16_t FreePort(int type) {
    const int s = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    uint16_t port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// Redis on a free loopback port (REDIS_SERVER, the test binary's), stopped at the end, and a
// connection of the test's own to look at what the servers wrote there.
class WithRedis : public ::testing::Test {
protected:
    void SetUp() override {
        redisPort = FreePort(SOCK_STREAM);
        redis = std::make_unique<ChildProcess>(
            std::vector<std::string>{REDIS_SERVER, "--port", std::to_string(redisPort), "--bind", "127.0.0.1", "--save",
                                     "", "--appendonly", "no"});
        ASSERT_TRUE(redis->WaitForLine("Ready to accept connections", 5000)) << redis->output();
        timeval timeout{2, 0};
        _context = redisConnectWithTimeout("127.0.0.1", redisPort, timeout);
        ASSERT_TRUE(_context && !_context->err);
    }

    void TearDown() override {
        if (_context) redisFree(_context);
        redis->Signal(SIGCONT);  // a test that stopped it and failed
        redis->Signal(SIGTERM);
        EXPECT_TRUE(redis->WaitForExit(5000));
    }

    long long Integer(const std::string& command) {
        auto* reply = static_cast<redisReply*>(redisCommand(_context, command.c_str()));
        long long value = reply && reply->type == REDIS_REPLY_INTEGER ? reply->integer : -1;
        freeReplyObject(reply);
        return value;
    }

    std::string String(const std::string& command) {
        auto* reply = static_cast<redisReply*>(redisCommand(_context, command.c_str()));
        std::string value = reply && reply->type == REDIS_REPLY_STRING ? std::string(reply->str, reply->len)
                                                                       : std::string();
        freeReplyObject(reply);
        return value;
    }

    uint16_t redisPort = 0;
    std::unique_ptr<ChildProcess> redis;

private:
    redisContext* _context = nullptr;
};
