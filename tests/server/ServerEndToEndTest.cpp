#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ChildProcess.h"

namespace {

// The real server and two real clients over UDP on 127.0.0.1: they meet in a room and greet
// each other by procedure; SIGTERM stops the server cleanly and both clients hear why.
TEST(ServerEndToEnd, TwoClientsMeetExchangeProceduresAndSeeTheServerStop) {
    const std::string logFile = ::testing::TempDir() + "tumblerun-server-e2e-" + std::to_string(getpid()) + ".log";
    std::remove(logFile.c_str());
    ChildProcess server({TUMBLERUN_SERVER, "--port", "0", "--bind", "127.0.0.1", "--max-peers", "8", "--log-file",
                         logFile, "--stats-interval", "0.2"});
    ASSERT_TRUE(server.started());
    auto listening = server.WaitForLine("listening on 127.0.0.1:", 5000);
    ASSERT_TRUE(listening) << server.output();
    const std::string address = listening->substr(listening->find("127.0.0.1:"));

    ChildProcess ann({NET_PROBE, "--server", address, "--nick", "Ann", "--people", "2", "--max-seconds", "20"});
    ASSERT_TRUE(ann.WaitForLine("joined", 5000)) << ann.output();
    ChildProcess bob({NET_PROBE, "--server", address, "--nick", "Bob", "--people", "2", "--max-seconds", "20"});
    ASSERT_TRUE(bob.WaitForLine("joined", 5000)) << bob.output();

    auto annHeard = ann.WaitForLine("greeted by actor 2: hello from Bob", 5000);
    auto bobHeard = bob.WaitForLine("greeted by actor 1: hello from Ann", 5000);
    EXPECT_TRUE(annHeard) << ann.output();
    EXPECT_TRUE(bobHeard) << bob.output();

    // Both in one room: the stats line says so.
    EXPECT_TRUE(server.WaitForLine("stats: peers 2, rooms 1, in ", 5000)) << server.output();

    // The server drains for at most half a second after telling its clients; the wait here is
    // only a bound, so a loaded machine does not fail the test.
    server.Signal(SIGTERM);
    auto serverExit = server.WaitForExit(5000);
    ASSERT_TRUE(serverExit) << server.output();
    EXPECT_EQ(*serverExit, 0);
    EXPECT_NE(server.output().find("stopping: telling 2 peers"), std::string::npos) << server.output();

    EXPECT_EQ(ann.WaitForExit(5000), 0) << ann.output();
    EXPECT_EQ(bob.WaitForExit(5000), 0) << bob.output();
    EXPECT_NE(ann.output().find("disconnected: server-shutdown"), std::string::npos) << ann.output();
    std::ifstream log(logFile);
    std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("room-1 created by peer"), std::string::npos) << logged;
    EXPECT_NE(logged.find("stopped"), std::string::npos) << logged;
    std::remove(logFile.c_str());
    EXPECT_NE(bob.output().find("disconnected: server-shutdown"), std::string::npos) << bob.output();
}

TEST(ServerEndToEnd, BadFlagsAreRefusedWithAClearError) {
    ChildProcess taken({TUMBLERUN_SERVER, "--bind", "not-an-address.invalid", "--port", "0"});
    EXPECT_EQ(taken.WaitForExit(5000), 2);
    ChildProcess peers({TUMBLERUN_SERVER, "--max-peers", "0"});
    EXPECT_NE(peers.WaitForExit(5000), 0);
}

}  // namespace
