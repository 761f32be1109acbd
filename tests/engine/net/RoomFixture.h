/*
 * Runs a whole room on simulated time: AddHost builds an engine host with a hub scene and a client
 * that dials the in-memory server, Connect and JoinOrCreate bring it into a room, and Step moves
 * everyone on by one frame. Tests act, then step or wait with RunUntil, then look at what Hub and
 * Counter recorded. Hosts are counted from 0 in the order they were added, while the sender in a
 * recorded call is an actor number, so the host that made the room shows up as 1.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/net/client/NetworkView.h"
#include "engine/net/client/StreamObserver.h"
#include "engine/net/server/RoomServer.h"
#include "engine/net/transport/MemoryNetwork.h"
#include "engine/net/transport/ServerTransport.h"

// A scene object with procedures: records every call it runs as "name sender args".
struct Hub : Component {
    std::vector<std::string> calls;
    void Awake() override {
        auto* view = GetComponent<NetworkView>();
        auto record = [this](std::string name) {
            return [this, name](const RpcCall& call) {
                // With sender 1 and the argument 5 the record reads "Say 1 5"; arguments that are
                // neither int32 nor string leave no trace in it.
                std::string text = name + " " + std::to_string(call.sender);
                for (const NetValue& v : call.args)
                    if (auto* i = std::get_if<int32_t>(&v)) text += " " + std::to_string(*i);
                    else if (auto* s = std::get_if<std::string>(&v)) text += " " + *s;
                calls.push_back(text);
            };
        };
        view->RegisterRpc("Say", RpcSender::Anyone, *this, record("Say"));
        view->RegisterRpc("MasterSays", RpcSender::MasterClient, *this, record("MasterSays"));
        view->RegisterRpc("OwnerSays", RpcSender::Owner, *this, record("OwnerSays"));
    }
};

// A networked object's state: a counter its controller raises every frame.
struct Counter : Component, StreamObserver {
    int32_t value = 0;
    std::vector<int32_t> received;
    void Update() override {
        // Only the controlling side counts; elsewhere value changes solely through the stream, so
        // received shows exactly what arrived.
        if (GetComponent<NetworkView>()->IsMine()) ++value;
    }
    void OnSerializeView(StateStream& stream) override {
        if (stream.IsWriting()) {
            stream.SendNext(value);
        } else {
            value = stream.ReceiveNext<int32_t>();
            received.push_back(value);
        }
    }
};

// One room server and several client hosts on an in-memory network, stepped in turn.
class RoomFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    MemoryNetwork network{7};
    Log serverLog;
    std::unique_ptr<ServerTransport> serverTransport = network.Listen("server");
    RoomServer server{*serverTransport, serverLog};
    std::vector<std::unique_ptr<Host>> hosts;
    std::vector<std::function<void()>> alsoEachStep;  // raw peers polling their transports

    Host& AddHost(const std::string& nick, const std::string& version = "1") {
        Host::Settings s;
        s.seed = hosts.size() + 1;
        hosts.push_back(std::make_unique<Host>(s));
        Host& h = *hosts.back();
        auto scene = [](Host& host) -> Result<void> {
            GameObject& hub = host.CreateGameObject("Hub");
            // Both scenes give the hub view ID 1 on each host, so a call made on one host's hub
            // finds its counterpart on another, even after a level change.
            hub.AddComponent<NetworkView>().viewID = 1;
            hub.AddComponent<Hub>();
            return {};
        };
        h.scenes().Register("Lobby", scene);
        h.scenes().Register("Course", scene);
        h.templates().Register("Runner", [](Host& host) -> GameObject& {
            GameObject& g = host.CreateGameObject("Runner");
            auto& view = g.AddComponent<NetworkView>();
            auto& counter = g.AddComponent<Counter>();
            view.observedComponents = {Ref<Component>(&counter)};
            return g;
        });
        // EXPECT, since ASSERT returns without a value and cannot stand in a function that returns
        // a reference.
        EXPECT_TRUE(h.LoadSceneNow("Lobby").Ok());
        NetworkClient& c = h.System<NetworkClient>();
        c.gameVersion = version;
        c.nickName = nick;
        c.automaticallySyncScene = true;
        // The settings are ignored: whatever address they hold, the client dials "server" until a
        // test puts in another factory.
        c.SetTransportFactory([this](const NetworkSettings&) { return network.Dial("server"); });
        return h;
    }

    NetworkClient& Client(size_t i) { return hosts[i]->System<NetworkClient>(); }
    // Looks the hub up anew on each call, because a level load replaces the hub and its record.
    Hub& HubOf(size_t i) { return *hosts[i]->FindObjectOfType<Hub>(); }

    void Step(int frames = 1) {
        for (int f = 0; f < frames; ++f) {
            for (auto& h : hosts) h->Frame(kFrame);
            for (auto& fn : alsoEachStep) fn();
            server.Service(network.now());
            network.Advance(kFrame);
        }
    }

    // Steps until the condition holds; false after maxSeconds.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 10) {
        // The time is simulated: 10 seconds are about 600 steps of 1/60. A condition that already
        // holds costs no step, and the last step is still checked after the loop.
        for (double t = 0; t < maxSeconds; t += kFrame) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    void Connect(size_t i) {
        ASSERT_TRUE(Client(i).ConnectUsingSettings());
        ASSERT_TRUE(RunUntil([&] { return Client(i).IsConnectedAndReady(); }));
    }

    // As the lobby does: join a random room, or create one when none is free.
    void JoinOrCreate(size_t i, int maxPlayers = 20) {
        NetworkClient& c = Client(i);
        // The handler stays on the client after this join, so a later failed random join also
        // makes a room until joinRandomFailed is cleared.
        c.joinRandomFailed.Add([&c, maxPlayers](const std::string&) { c.CreateRoom(maxPlayers); });
        ASSERT_TRUE(c.JoinRandomRoom());
        ASSERT_TRUE(RunUntil([&] { return c.InRoom(); }));
    }

    // Three hosts in one room, the first its master.
    void ThreeInARoom() {
        for (const char* nick : {"Ann", "Bob", "Cy"}) AddHost(nick);
        for (size_t i = 0; i < 3; ++i) {
            Connect(i);
            JoinOrCreate(i);
        }
        // Cy being in the room does not mean that Ann and Bob have heard of it yet, so this waits
        // until all three count three players.
        ASSERT_TRUE(RunUntil([&] {
            for (size_t i = 0; i < 3; ++i)
                if (Client(i).CurrentRoom()->PlayerCount() != 3) return false;
            return true;
        }));
    }
};
