#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/core/Host.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/net/protocol/NetLimits.h"
#include "engine/net/server/RoomServer.h"
#include "engine/net/transport/EnetClientTransport.h"
#include "engine/net/transport/EnetServerTransport.h"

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
            return has(serverEvents, TransportEvent::Kind::Connected) &&
                   has(clientEvents, TransportEvent::Kind::Connected);
        }));
        auto& watching = serverGoesSilent ? clientEvents : serverEvents;
        ASSERT_TRUE(Within(8000, [&] {
            pump(!serverGoesSilent, serverGoesSilent);
            return has(watching, TransportEvent::Kind::Disconnected) != nullptr;
        }));
        EXPECT_EQ(has(watching, TransportEvent::Kind::Disconnected)->reason, DropReason::Timeout);
    }
}

// A game that quits sends its last messages (a level load for the room) and leaves at once: the
// server hears every one of them before the leave, however close behind they come.
TEST(EnetTransports, WhatAClientSentJustBeforeItLeftReachesTheServerBeforeTheLeave) {
    EnetServerTransport::Settings s;
    s.port = 0;
    auto opened = EnetServerTransport::Open(s);
    ASSERT_TRUE(opened) << opened.ErrorMessage();
    EnetServerTransport& server = **opened;
    // The server runs beside the client, as the leave waits for it.
    std::mutex lock;
    std::vector<TransportEvent> heard;
    std::atomic<bool> stop = false;
    std::thread serving([&] {
        std::vector<TransportEvent> events;
        while (!stop) {
            events.clear();
            server.Poll(events);
            {
                std::lock_guard guard(lock);
                heard.insert(heard.end(), events.begin(), events.end());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    constexpr int kLeaves = 10, kMessages = 30;
    int complete = 0;
    for (int leave = 0; leave < kLeaves; ++leave) {
        {
            std::lock_guard guard(lock);
            heard.clear();
        }
        NetworkSettings c;
        c.port = server.port();
        EnetClientTransport client(c);
        ASSERT_TRUE(client.Connect());
        std::vector<TransportEvent> events;
        ASSERT_TRUE(Within(5000, [&] {
            client.Poll(events);
            return !events.empty() && events.front().kind == TransportEvent::Kind::Connected;
        }));
        const std::vector<uint8_t> message(200, static_cast<uint8_t>(leave));
        for (int m = 0; m < kMessages; ++m) client.Send(NetLimits::kReliableChannel, message);
        client.Disconnect(DropReason::ClientLeft);
        int received = -1;
        ASSERT_TRUE(Within(5000, [&] {
            std::lock_guard guard(lock);
            int count = 0;
            for (const TransportEvent& e : heard) {
                if (e.kind == TransportEvent::Kind::Received) ++count;
                if (e.kind == TransportEvent::Kind::Disconnected) received = count;
            }
            return received >= 0;
        }));
        complete += received == kMessages;
    }
    stop = true;
    serving.join();
    EXPECT_EQ(complete, kLeaves) << "leaves whose last messages all arrived";
}

// While the app is paused (a full-screen advert) the client still answers the server's
// keep-alives: the server, whose dead-peer time is shorter than the pause, keeps it in its room,
// and what the room said meanwhile (a newcomer) reaches it once the app runs again.
TEST(EnetTransports, AClientPausedLongerThanTheDeadPeerTimeStaysInItsRoom) {
    EnetServerTransport::Settings s;
    s.port = 0;
    s.timeoutMs = 600;
    auto opened = EnetServerTransport::Open(s);
    ASSERT_TRUE(opened) << opened.ErrorMessage();
    Log serverLog;
    RoomServer room(**opened, serverLog);
    std::atomic<bool> stop = false;
    std::thread serving([&] {
        const auto start = SteadyClock::now();
        while (!stop) {
            room.Service(std::chrono::duration<double>(SteadyClock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const uint16_t port = (*opened)->port();
    auto makeHost = [&](const char* nick) {
        auto host = std::make_unique<Host>();
        NetworkClient& client = host->System<NetworkClient>();
        client.settings.port = port;
        client.settings.timeoutMs = 600;
        client.nickName = nick;
        client.SetTransportFactory(
            [](const NetworkSettings& settings) { return std::make_unique<EnetClientTransport>(settings); });
        return host;
    };
    auto ann = makeHost("Ann");
    auto bob = makeHost("Bob");
    NetworkClient& annClient = ann->System<NetworkClient>();
    NetworkClient& bobClient = bob->System<NetworkClient>();
    auto frames = [&](int milliseconds, auto done) {
        return Within(milliseconds, [&] {
            ann->Frame(0.005f);
            bob->Frame(0.005f);
            return done();
        });
    };
    {
        Host::Scope scope(*ann);
        ASSERT_TRUE(annClient.ConnectUsingSettings());
    }
    ASSERT_TRUE(frames(5000, [&] { return annClient.IsConnectedAndReady(); }));
    {
        Host::Scope scope(*ann);
        ASSERT_TRUE(annClient.CreateRoom(20));
    }
    ASSERT_TRUE(frames(5000, [&] { return annClient.InRoom(); }));

    ann->SetApplicationPaused(true);
    {
        Host::Scope scope(*bob);
        ASSERT_TRUE(bobClient.ConnectUsingSettings());
    }
    ASSERT_TRUE(frames(5000, [&] { return bobClient.IsConnectedAndReady(); }));
    {
        Host::Scope scope(*bob);
        ASSERT_TRUE(bobClient.JoinRandomRoom());
    }
    ASSERT_TRUE(frames(5000, [&] { return bobClient.state() != NetworkClient::State::Joining; }));
    EXPECT_TRUE(bobClient.InRoom()) << "Ann's room must still be there";
    frames(1500, [] { return false; });  // paused well past the dead-peer time
    ann->SetApplicationPaused(false);

    EXPECT_TRUE(frames(2000, [&] { return annClient.InRoom() && annClient.CurrentRoom()->PlayerCount() == 2; }));
    // The server never took her for dead: Bob still shares the room with her, and she runs it.
    ASSERT_TRUE(bobClient.InRoom());
    EXPECT_EQ(bobClient.CurrentRoom()->PlayerCount(), 2);
    EXPECT_TRUE(annClient.IsMasterClient());
    stop = true;
    serving.join();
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
