#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetMessage.h"
#include "engine/net/transport/EnetClientTransport.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// A raw connection to the real server over UDP: what it sends is up to the test.
struct Connection {
    explicit Connection(const std::string& address) : transport(Settings(address)) { transport.Connect(); }

    static NetworkSettings Settings(const std::string& address) {
        NetworkSettings s;
        EXPECT_TRUE(s.SetServer(address));
        return s;
    }

    void Pump() {
        events.clear();
        transport.Poll(events);
        for (TransportEvent& e : events) {
            if (e.kind == TransportEvent::Kind::Connected) connected = true;
            if (e.kind == TransportEvent::Kind::Disconnected) ended = e.reason;
            if (e.kind != TransportEvent::Kind::Received) continue;
            DecodeResult d = DecodeMessage(e.data, NetLimits::kMaxServerMessageBytes);
            if (!d.message) continue;
            if (std::holds_alternative<Msg::Welcome>(*d.message)) welcomed = true;
            if (auto* bye = std::get_if<Msg::Goodbye>(&*d.message)) goodbye = bye->text;
        }
    }
    void Greet(const std::string& nick) {
        transport.Send(NetLimits::kReliableChannel, Encode(Msg::Hello{NetLimits::kProtocolVersion, "1", nick}));
    }

    EnetClientTransport transport;
    std::vector<TransportEvent> events;
    bool connected = false, welcomed = false;
    std::optional<DropReason> ended;
    std::string goodbye;
};

using Connections = std::vector<std::unique_ptr<Connection>>;

// Pumps every connection until the condition holds or the time is up.
template <typename Fn>
bool Within(int milliseconds, Connections& all, Fn&& done) {
    const auto end = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        for (auto& c : all) c->Pump();
        if (done()) return true;
        if (SteadyClock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string StartedOn(ChildProcess& server) {
    auto listening = server.WaitForLine("listening on 127.0.0.1:", 5000);
    if (!listening) return {};
    return listening->substr(listening->find("127.0.0.1:"));
}

// Connections that never greet hold a server of four places full only until the greeting's
// deadline; meanwhile a fifth is refused with a reason, and both refusals are counted.
TEST(ServerLimits, IdleConnectionsAreDroppedAtTheGreetingDeadlineAndANewPlayerGetsIn) {
    ChildProcess server(
        {TUMBLERUN_SERVER, "--port", "0", "--bind", "127.0.0.1", "--max-peers", "4", "--stats-interval", "0.5"});
    const std::string address = StartedOn(server);
    ASSERT_FALSE(address.empty()) << server.output();

    Connections idle;
    for (int i = 0; i < 4; ++i) idle.push_back(std::make_unique<Connection>(address));
    ASSERT_TRUE(Within(5000, idle, [&] {
        for (auto& c : idle)
            if (!c->connected) return false;
        return true;
    }));
    Connections late;
    late.push_back(std::make_unique<Connection>(address));
    ASSERT_TRUE(Within(5000, late, [&] { return late[0]->ended.has_value(); }));
    EXPECT_EQ(*late[0]->ended, DropReason::ServerFull);

    // The deadline is 5 s; the bound leaves a busy machine room.
    ASSERT_TRUE(Within(15000, idle, [&] {
        for (auto& c : idle)
            if (!c->ended) return false;
        return true;
    }));
    for (auto& c : idle) {
        EXPECT_EQ(*c->ended, DropReason::Timeout);
        EXPECT_EQ(c->goodbye, "no greeting within 5 s");
    }

    Connections player;
    player.push_back(std::make_unique<Connection>(address));
    ASSERT_TRUE(Within(5000, player, [&] { return player[0]->connected; }));
    player[0]->Greet("Newcomer");
    EXPECT_TRUE(Within(5000, player, [&] { return player[0]->welcomed; })) << server.output();

    EXPECT_TRUE(server.WaitForLine("dropped timeout 4, server-full 1", 5000)) << server.output();
    EXPECT_NE(server.output().find("refused: the server is full"), std::string::npos) << server.output();
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(5000), 0);
}

// A message over the limit drops its sender with the reason, where ENet alone
// would throw a large one away unread and keep the sender.
TEST(ServerLimits, AReliableMessageOverTheLimitDropsItsSenderWithAReason) {
    ChildProcess server({TUMBLERUN_SERVER, "--port", "0", "--bind", "127.0.0.1", "--max-peers", "8"});
    const std::string address = StartedOn(server);
    ASSERT_FALSE(address.empty()) << server.output();
    for (size_t size : {size_t{2000}, size_t{6000}, NetLimits::kMaxServerMessageBytes}) {
        SCOPED_TRACE(size);
        Connections one;
        one.push_back(std::make_unique<Connection>(address));
        Connection& c = *one[0];
        ASSERT_TRUE(Within(5000, one, [&] { return c.connected; }));
        c.Greet("Big");
        ASSERT_TRUE(Within(5000, one, [&] { return c.welcomed; }));
        std::vector<uint8_t> message(size, 7);
        message[0] = static_cast<uint8_t>(MessageType::JoinRandom);
        c.transport.Send(NetLimits::kReliableChannel, message);
        ASSERT_TRUE(Within(10000, one, [&] { return c.ended.has_value(); })) << server.output();
        EXPECT_EQ(*c.ended, DropReason::Oversize);
        EXPECT_NE(c.goodbye.find(std::to_string(size) + " bytes, over the limit of 1200"), std::string::npos)
            << c.goodbye;
        EXPECT_TRUE(server.WaitForLine(": oversize: ", 5000)) << server.output();
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(5000), 0);
}

// A TCP connection to 127.0.0.1:port, its reads bounded by the time; -1 if it cannot connect.
int Dial(uint16_t port, int readTimeoutMs) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{readTimeoutMs / 1000, (readTimeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Clients that connect and never finish their request (half of them send nothing at all) hold no
// worker of the metrics endpoint: with 64 of them connected, a scrape is answered within a second.
TEST(ServerLimits, AScrapeIsAnsweredWhileSlowClientsHoldConnections) {
    ChildProcess server({TUMBLERUN_SERVER, "--port", "0", "--bind", "127.0.0.1", "--metrics-port", "0"});
    auto line = server.WaitForLine("metrics on http://127.0.0.1:", 5000);
    ASSERT_TRUE(line) << server.output();
    const uint16_t port = static_cast<uint16_t>(std::stoi(line->substr(line->rfind(':') + 1)));

    std::vector<int> slow;
    for (int i = 0; i < 64; ++i) {
        const int fd = Dial(port, 1000);
        ASSERT_GE(fd, 0);
        if (i % 2 == 0) {
            const std::string half = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            ASSERT_EQ(send(fd, half.data(), half.size(), MSG_NOSIGNAL), static_cast<ssize_t>(half.size()));
        }
        slow.push_back(fd);
    }
    const int scrape = Dial(port, 1000);
    ASSERT_GE(scrape, 0);
    const std::string request = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(send(scrape, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = recv(scrape, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << "no answer within the second: " << answer;
    EXPECT_NE(answer.find("tumblerun_peers 0"), std::string::npos) << answer;
    close(scrape);
    for (int fd : slow) close(fd);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(5000), 0);
}

}  // namespace
