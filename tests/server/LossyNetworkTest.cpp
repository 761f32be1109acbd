#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/OnlineGames.h"

using online_games::ListeningAddress;

namespace {

constexpr int kGreetings = 100;

// The greetings a probe heard from `from`, by their numbers, in the order heard.
std::vector<int> Heard(const std::string& output, const std::string& from) {
    std::vector<int> numbers;
    const std::regex line("greeted by actor \\d+: hello from " + from + " #(\\d+)");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
        numbers.push_back(std::stoi((*it)[1]));
    return numbers;
}

// Two clients of the real server through a lossy network, 5 % of datagrams lost and 100 ± 30 ms
// of delay each way, some duplicated and some reordered: each hears every one of the other's
// hundred procedures once and in order, and both see the server stop.
TEST(LossyNetwork, TwoClientsExchangeProceduresThroughLossDelayDuplicatesAndReordering) {
    auto server = online_games::StartServer({"--max-peers", "8"});
    const std::string address = ListeningAddress(*server, "listening on 127.0.0.1:");
    ASSERT_FALSE(address.empty()) << server->output();
    ChildProcess proxy({LOSSY_PROXY, "--to", address, "--port", "0", "--loss", "0.05", "--delay-ms", "100",
                        "--jitter-ms", "30", "--duplicate", "0.02", "--reorder", "0.02", "--seconds", "40", "--seed",
                        "7"});
    const std::string lossy = ListeningAddress(proxy, "proxy on 127.0.0.1:");
    ASSERT_FALSE(lossy.empty()) << proxy.output();

    const std::string count = std::to_string(kGreetings);
    ChildProcess ann(
        {NET_PROBE, "--server", lossy, "--nick", "Ann", "--people", "2", "--greetings", count, "--max-seconds", "30"});
    ASSERT_TRUE(ann.WaitForLine("joined", 10000)) << ann.output();
    ChildProcess bob(
        {NET_PROBE, "--server", lossy, "--nick", "Bob", "--people", "2", "--greetings", count, "--max-seconds", "30"});
    ASSERT_TRUE(bob.WaitForLine("joined", 10000)) << bob.output();
    EXPECT_TRUE(ann.WaitForLine("hello from Bob #" + count, 20000)) << ann.output();
    EXPECT_TRUE(bob.WaitForLine("hello from Ann #" + count, 20000)) << bob.output();

    std::vector<int> all(kGreetings);
    for (int i = 0; i < kGreetings; ++i) all[static_cast<size_t>(i)] = i + 1;
    EXPECT_EQ(Heard(ann.output(), "Bob"), all);
    EXPECT_EQ(Heard(bob.output(), "Ann"), all);

    server->Signal(SIGTERM);
    EXPECT_EQ(server->WaitForExit(3000), 0) << server->output();
    // The server's goodbye may be lost on the way: then the clients find it gone by the 10 s
    // dead-peer timeout, so the wait must outlast that.
    EXPECT_EQ(ann.WaitForExit(20000), 0) << ann.output();
    EXPECT_EQ(bob.WaitForExit(20000), 0) << bob.output();

    // The network really was lossy: the proxy says what it did to the datagrams.
    proxy.Signal(SIGTERM);
    auto done = proxy.WaitForLine("forwarded ", 3000);
    ASSERT_TRUE(done) << proxy.output();
    long forwarded = 0, dropped = 0, duplicated = 0, reordered = 0;
    ASSERT_EQ(std::sscanf(done->c_str(), "forwarded %ld, dropped %ld, duplicated %ld, reordered %ld", &forwarded,
                          &dropped, &duplicated, &reordered),
              4)
        << *done;
    EXPECT_GT(forwarded, 400);
    EXPECT_GT(dropped, forwarded / 40);
    EXPECT_GT(duplicated, 0);
    EXPECT_GT(reordered, 0);
    EXPECT_EQ(proxy.WaitForExit(3000), 0) << proxy.output();
}

// It says why on standard error.
TEST(LossyNetwork, TheProxyRefusesAnythingButLoopback) {
    ChildProcess outside({LOSSY_PROXY, "--to", "192.0.2.1:5055"});
    EXPECT_EQ(outside.WaitForExit(3000), 2);
}

}  // namespace
