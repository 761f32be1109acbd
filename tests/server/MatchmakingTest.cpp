#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "engine/core/Host.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/net/transport/EnetClientTransport.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Three clients of the real server over UDP ask for a room in the same pass of one loop (well
// within 10 ms of each other) while no room exists: the server joins or creates in one step, so
// they meet in one room, each knowing the others by name.
TEST(Matchmaking, ThreeWhoAskAtTheSameMomentMeetInOneRoom) {
    ChildProcess server({TUMBLERUN_SERVER, "--port", "0", "--bind", "127.0.0.1", "--max-peers", "8"});
    auto listening = server.WaitForLine("listening on 127.0.0.1:", 5000);
    ASSERT_TRUE(listening) << server.output();
    const std::string address = listening->substr(listening->find("127.0.0.1:"));

    std::vector<std::unique_ptr<Host>> hosts;
    for (const char* nick : {"Ann", "Bob", "Cy"}) {
        hosts.push_back(std::make_unique<Host>());
        NetworkClient& client = hosts.back()->System<NetworkClient>();
        ASSERT_TRUE(client.settings.SetServer(address));
        client.nickName = nick;
        client.SetTransportFactory([](const NetworkSettings& s) { return std::make_unique<EnetClientTransport>(s); });
        Host::Scope scope(*hosts.back());
        ASSERT_TRUE(client.ConnectUsingSettings());
    }
    auto client = [&](size_t i) -> NetworkClient& { return hosts[i]->System<NetworkClient>(); };
    auto frames = [&](int milliseconds, auto done) {
        const auto end = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
        while (!done()) {
            if (SteadyClock::now() >= end) return false;
            for (auto& h : hosts) h->Frame(0.005f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    };
    ASSERT_TRUE(frames(5000, [&] {
        for (size_t i = 0; i < 3; ++i)
            if (!client(i).IsConnectedAndReady()) return false;
        return true;
    }));
    for (size_t i = 0; i < 3; ++i) {
        Host::Scope scope(*hosts[i]);
        ASSERT_TRUE(client(i).JoinOrCreateRoom(20));
    }
    for (auto& h : hosts) h->Frame(0.005f);  // sent together, at the end of one frame each
    ASSERT_TRUE(frames(5000, [&] {
        for (size_t i = 0; i < 3; ++i)
            if (!client(i).InRoom() || client(i).CurrentRoom()->PlayerCount() != 3) return false;
        return true;
    })) << server.output();
    std::set<std::string> rooms;
    for (size_t i = 0; i < 3; ++i) {
        rooms.insert(client(i).CurrentRoom()->name);
        std::set<std::string> names;
        for (const NetPerson& p : client(i).CurrentRoom()->people) names.insert(p.nickName);
        EXPECT_EQ(names, (std::set<std::string>{"Ann", "Bob", "Cy"}));
    }
    EXPECT_EQ(rooms.size(), 1u);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(5000), 0);
}

}  // namespace
