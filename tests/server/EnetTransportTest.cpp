#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/net/EnetClientTransport.h"
#include "engine/net/EnetServerTransport.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Polls until the condition holds or the time is up (real sockets need real time).
template <typename Fn>
bool Within(int milliseconds, Fn&& done) {
    auto end = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (SteadyClock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A side that stops answering (a phone in a tunnel) is called dead after the timeout, on
// either end, with Timeout as the reason. The game's timeout is 10 s; this one is short.
TEST(EnetTransports, ASideThatFallsSilentTimesOutOnTheOther) {
    for (bool serverGoesSilent : {false, true}) {
        SCOPED_TRACE(serverGoesSilent ? "server silent" : "client silent");
        EnetServerTransport::Settings s;
        s.port = 0;
        s.timeoutMs = 600;
        auto opened = EnetServerTransport::Open(s);
        ASSERT_TRUE(opened) << opened.ErrorMessage();
        EnetServerTransport& server = **opened;
        NetworkSettings c;
        c.port = server.port();
        c.timeoutMs = 600;
        EnetClientTransport client(c);
        ASSERT_TRUE(client.Connect());

        std::vector<TransportEvent> serverEvents, clientEvents;
        auto pump = [&](bool serverToo, bool clientToo) {
            if (serverToo) server.Poll(serverEvents);
            if (clientToo) client.Poll(clientEvents);
        };
        auto has = [](const std::vector<TransportEvent>& events, TransportEvent::Kind kind) {
            for (auto& e : events)
                if (e.kind == kind) return &e;
            return static_cast<const TransportEvent*>(nullptr);
        };
        ASSERT_TRUE(Within(5000, [&] {
            pump(true, true);
            return has(serverEvents, TransportEvent::Kind::Connected) && has(clientEvents, TransportEvent::Kind::Connected);
        }));
        auto& watching = serverGoesSilent ? clientEvents : serverEvents;
        ASSERT_TRUE(Within(8000, [&] {
            pump(!serverGoesSilent, serverGoesSilent);
            return has(watching, TransportEvent::Kind::Disconnected) != nullptr;
        }));
        EXPECT_EQ(has(watching, TransportEvent::Kind::Disconnected)->reason, DropReason::Timeout);
    }
}

TEST(EnetTransports, AServerThatIsNotThereIsAFailedConnection) {
    NetworkSettings c;
    c.port = 9;  // discard: nobody answers ENet there
    c.connectTimeoutMs = 300;
    c.timeoutMs = 300;
    EnetClientTransport client(c);
    ASSERT_TRUE(client.Connect());
    std::vector<TransportEvent> events;
    ASSERT_TRUE(Within(8000, [&] {
        client.Poll(events);
        return !events.empty();
    }));
    EXPECT_EQ(events.front().kind, TransportEvent::Kind::Disconnected);
    EXPECT_EQ(events.front().reason, DropReason::ConnectFailed);
}

TEST(EnetTransports, AnAddressInUseOrNotOfThisMachineIsAClearError) {
    EnetServerTransport::Settings s;
    s.port = 0;
    auto first = EnetServerTransport::Open(s);
    ASSERT_TRUE(first);
    s.port = (*first)->port();
    auto second = EnetServerTransport::Open(s);
    ASSERT_FALSE(second);
    EXPECT_NE(second.ErrorMessage().find("cannot listen on 127.0.0.1:"), std::string::npos) << second.ErrorMessage();
    s.bind = "203.0.113.7";  // documentation range: never this machine's
    s.port = 0;
    EXPECT_FALSE(EnetServerTransport::Open(s));
}

}  // namespace
