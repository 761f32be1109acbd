/*
 * Tests NetworkClient through whole conversations with a server: what a component hears, why a
 * connection ended, what happens to room messages during a level load, and how a redirected join
 * carries on. Online calls such as JoinRandomRoom only start something whose outcome shows in
 * later frames, so the online tests step before they check. The first host to join makes the room
 * and is its master, which is why levels are loaded through client 0. The redirect test adds a
 * small server of its own, polled through alsoEachStep.
 */
#include "engine/net/client/NetworkCallbacks.h"
#include "engine/net/protocol/NetLimits.h"
#include "tests/engine/net/RoomFixture.h"

namespace {

// Records the client's notifications as a component hears them.
struct Listener : Component, NetworkCallbacks {
    std::vector<std::string> heard;
    void OnConnectedToMaster() override { heard.push_back("connected"); }
    void OnDisconnected(DropReason cause) override {
        heard.push_back("disconnected " + std::string(DropReasonName(cause)));
    }
    void OnJoinedRoom() override { heard.push_back("joined"); }
    void OnJoinRandomFailed(const std::string&) override { heard.push_back("join random failed"); }
    void OnPlayerEnteredRoom(const NetPerson& p) override { heard.push_back("entered " + p.nickName); }
    void OnPlayerLeftRoom(const NetPerson& p) override { heard.push_back("left " + p.nickName); }
    void OnLeftRoom() override { heard.push_back("left room"); }
    void OnMasterClientSwitched(const NetPerson& p) override { heard.push_back("master " + p.nickName); }
};

using OnlineClient = RoomFixture;

TEST_F(OnlineClient, ComponentsHearEveryNotification) {
    AddHost("Ann");
    AddHost("Bob");
    Host& bob = *hosts[1];
    auto& listener = bob.CreateGameObject("Listener").AddComponent<Listener>();
    // Taken out of the scene's lifetime, so that a level load cannot remove the listener and its
    // record.
    bob.DontDestroyOnLoad(listener.gameObject());
    Connect(0);
    JoinOrCreate(0);
    Connect(1);
    JoinOrCreate(1);
    AddHost("Cy");
    Connect(2);
    JoinOrCreate(2);
    Step(10);
    Client(0).LeaveRoom();
    Step(10);
    Client(2).Disconnect();
    Step(20);
    Client(1).LeaveRoom();
    Step(10);
    Client(1).CreateRoom(1);
    Step(10);
    Client(1).LeaveRoom();
    Step(10);
    Client(1).joinRandomFailed.Clear();  // no automatic create this time
    Client(1).JoinRandomRoom();
    Step(10);
    Client(1).Disconnect();
    // Ann was in the room before Bob, so there is no "entered Ann". Ann's leaving gives two
    // entries, first "left Ann" and then "master Bob", and Cy's disconnect is heard as "left Cy",
    // just like leaving the room. The second "joined" is Bob's own CreateRoom.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"connected", "joined", "entered Cy", "left Ann", "master Bob",
                                                        "left Cy", "left room", "joined", "left room",
                                                        "join random failed", "disconnected client-left"}));
    EXPECT_FALSE(Client(1).IsConnected());
}

TEST_F(OnlineClient, ServerShutdownAndAnUnreachableServerAreReportedAsTheCause) {
    AddHost("Ann");
    Connect(0);
    JoinOrCreate(0);
    server.Shutdown();
    ASSERT_TRUE(RunUntil([&] { return !Client(0).IsConnected(); }));
    EXPECT_EQ(Client(0).disconnectCause(), DropReason::ServerShutdown);
    EXPECT_FALSE(Client(0).InRoom());

    Client(0).SetTransportFactory([this](const NetworkSettings&) { return network.Dial("nowhere"); });
    // True means only that the attempt has begun; the failure comes later, as the Disconnected
    // state with ConnectFailed for its cause.
    ASSERT_TRUE(Client(0).ConnectUsingSettings());
    EXPECT_FALSE(Client(0).ConnectUsingSettings());  // already connecting
    ASSERT_TRUE(RunUntil([&] { return Client(0).state() == NetworkClient::State::Disconnected; }));
    EXPECT_EQ(Client(0).disconnectCause(), DropReason::ConnectFailed);
}

TEST_F(OnlineClient, WithoutATransportTheClientStaysOfflineAndEverythingIsLocal) {
    Host host;
    Host::Scope scope(host);
    NetworkClient& c = host.System<NetworkClient>();
    EXPECT_FALSE(c.ConnectUsingSettings());
    EXPECT_FALSE(c.JoinRandomRoom());
    GameObject& hub = host.CreateGameObject("Hub");
    hub.AddComponent<NetworkView>().viewID = 1;
    auto& h = hub.AddComponent<Hub>();
    // With no connection the local host passes the master check and the call runs at once, with
    // sender 0. Others reaches nobody, so "Say" is not recorded.
    hub.GetComponent<NetworkView>()->RPC("MasterSays", RpcTarget::All, 1);
    hub.GetComponent<NetworkView>()->RPC("Say", RpcTarget::Others, 2);
    EXPECT_EQ(h.calls, (std::vector<std::string>{"MasterSays 0 1"}));
}

// Messages that arrive while a level loads wait until the new scene has started.
TEST_F(OnlineClient, RoomMessagesAreHeldWhileALevelLoadsAndDeliveredInOrderAfterItStarts) {
    AddHost("Ann");
    AddHost("Bob");
    for (size_t i = 0; i < 2; ++i) {
        Connect(i);
        JoinOrCreate(i);
    }
    Client(0).LoadLevel("Course");
    NetworkView& annHub = *hosts[0]->FindObjectOfType<NetworkView>();
    annHub.RPC("Say", RpcTarget::Others, 1);  // sent from Ann's old scene, right behind the load
    annHub.RPC("Say", RpcTarget::Others, 2);
    // Bob's frames until his new scene is in: the calls are not run on the old hub.
    ASSERT_TRUE(RunUntil([&] { return hosts[1]->scenes().activeSceneName() == "Course"; }));
    // Course is active and this is its new hub, but the held calls come only after the scene has
    // started.
    EXPECT_TRUE(HubOf(1).calls.empty());
    Step(5);
    EXPECT_EQ(HubOf(1).calls, (std::vector<std::string>{"Say 1 1", "Say 1 2"}));
}

}  // namespace

namespace {

// Calls Disconnect from inside a notification, while the client is still handing out messages.
struct DisconnectOnEntry : Component, NetworkCallbacks {
    void OnPlayerEnteredRoom(const NetPerson&) override { host().System<NetworkClient>().Disconnect(); }
};

TEST_F(OnlineClient, TwoLoadsInARowDeliverTheRestInTheLastScene) {
    AddHost("Ann");
    AddHost("Bob");
    for (size_t i = 0; i < 2; ++i) {
        Connect(i);
        JoinOrCreate(i);
    }
    Client(0).LoadLevel("Course");
    Client(0).LoadLevel("Lobby");  // the master changes its mind in the same frame
    // The call follows both loads, so Bob has to hold it through Course as well; run too early, it
    // would vanish with that scene's hub.
    hosts[0]->FindObjectOfType<NetworkView>()->RPC("Say", RpcTarget::Others, 5);
    Step(30);
    EXPECT_EQ(hosts[1]->scenes().activeSceneName(), "Lobby");
    EXPECT_EQ(HubOf(1).calls, (std::vector<std::string>{"Say 1 5"}));
}

TEST_F(OnlineClient, AHandlerThatDisconnectsWhileHeldMessagesAreDeliveredEndsCleanly) {
    for (const char* nick : {"Ann", "Bob", "Cy"}) AddHost(nick);
    for (size_t i = 0; i < 2; ++i) {
        Connect(i);
        JoinOrCreate(i);
    }
    GameObject& quitter = hosts[1]->CreateGameObject("Quitter");
    quitter.AddComponent<DisconnectOnEntry>();
    hosts[1]->DontDestroyOnLoad(quitter);
    Connect(2);
    // The load and Cy's arrival reach Bob together: the arrival is held until Course has started,
    // and its handler disconnects in the middle of the held messages.
    Client(0).LoadLevel("Course");
    // Asked directly, since JoinOrCreate would step frames until Cy was in and part the arrival
    // from the load.
    ASSERT_TRUE(Client(2).JoinRandomRoom());
    hosts[0]->FindObjectOfType<NetworkView>()->RPC("Say", RpcTarget::Others, 6);
    Step(3);
    EXPECT_TRUE(Client(1).IsConnected());  // still holding
    Step(30);
    EXPECT_FALSE(Client(1).IsConnected());
    EXPECT_EQ(Client(1).disconnectCause(), DropReason::ClientLeft);
    EXPECT_TRUE(HubOf(1).calls.empty());  // held behind the entry, dropped with the connection
    // Cy is sent the same call and still runs it: Bob's quitting ends Bob's connection alone.
    EXPECT_EQ(HubOf(2).calls, (std::vector<std::string>{"Say 1 6"}));
}

// A server that sends every join on elsewhere, as one sharing a room directory does when the
// room is on another server: answers greetings, and each JoinRandom or CreateRoom with a Redirect.
struct RedirectingServer {
    std::unique_ptr<ServerTransport> transport;
    std::string to, room;
    std::vector<MessageType> asked;
    bool lastPlaced = false;
    void Poll() {
        std::vector<TransportEvent> events;
        transport->Poll(events);
        for (TransportEvent& e : events) {
            if (e.kind != TransportEvent::Kind::Received) continue;
            NetMessage m = *DecodeMessage(e.data, NetLimits::kMaxClientMessageBytes).message;
            asked.push_back(TypeOf(m));
            if (auto* create = std::get_if<Msg::CreateRoom>(&m)) lastPlaced = create->placed;
            // Welcome answers a Hello; anything else gets the redirect. A JoinRandom is sent to
            // the named room, while other requests get an empty name, so a create stays a create
            // at the next server.
            NetMessage reply = Msg::Welcome{};
            if (!std::holds_alternative<Msg::Hello>(m))
                reply = Msg::Redirect{to, std::holds_alternative<Msg::JoinRandom>(m) ? room : std::string(), 42};
            PeerId peer = e.peer;
            transport->Send(std::span<const PeerId>(&peer, 1), NetLimits::kReliableChannel, Encode(reply));
        }
        transport->Flush();
    }
};

TEST_F(OnlineClient, AJoinSentOnToAnotherServerCarriesOnThereUnseenByTheCaller) {
    RedirectingServer front{network.Listen("front"), "server:5055", "", {}};
    alsoEachStep.push_back([&] { front.Poll(); });
    AddHost("Bob");
    Connect(0);
    JoinOrCreate(0);
    front.room = Client(0).CurrentRoom()->name;

    AddHost("Ann");
    Host& ann = *hosts[1];
    auto& listener = ann.CreateGameObject("Listener").AddComponent<Listener>();
    ann.DontDestroyOnLoad(listener.gameObject());
    // The fixture's own factory would dial "server" each time; this one follows the address in the
    // settings, so the redirect can lead from one listener to the other.
    Client(1).SetTransportFactory([this](const NetworkSettings& s) { return network.Dial(s.serverAddress); });
    ASSERT_TRUE(Client(1).settings.SetServer("front:5055"));
    Connect(1);
    EXPECT_EQ(Client(1).serverAddress(), "front:5055");
    ASSERT_TRUE(Client(1).JoinRandomRoom());
    ASSERT_TRUE(RunUntil([&] { return Client(1).InRoom(); }));
    EXPECT_EQ(Client(1).CurrentRoom()->name, front.room);
    EXPECT_EQ(Client(1).CurrentRoom()->PlayerCount(), 2);
    EXPECT_EQ(Client(1).serverAddress(), "server:5055");
    // No "disconnected" and no second "connected": the change of server stays hidden from
    // components.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"connected", "joined"}));

    // A create sent on is created there, marked so that server keeps it; a server that sends a
    // join on a second time is at fault.
    Client(1).LeaveRoom();
    Client(1).Disconnect();
    // The front server now points at itself, so the client arrives there a second time and is
    // redirected again.
    front.to = "front:5055";
    Connect(1);
    ASSERT_TRUE(Client(1).CreateRoom(4));
    ASSERT_TRUE(RunUntil([&] { return Client(1).state() == NetworkClient::State::Disconnected; }));
    EXPECT_EQ(Client(1).disconnectCause(), DropReason::ServerMisbehaved);
    // Three connections reached the front: the join that was sent on to the real server, the
    // create, and the same create asked again after its redirect. The second redirect ends it, so
    // there is no fourth Hello.
    EXPECT_EQ(front.asked,
              (std::vector<MessageType>{MessageType::Hello, MessageType::JoinRandom, MessageType::Hello,
                                        MessageType::CreateRoom, MessageType::Hello, MessageType::CreateRoom}));
    // Each create overwrites this, so it tells of the last one, made after the redirect.
    EXPECT_TRUE(front.lastPlaced);
}

}  // namespace
