#include "tests/engine/net/RawPeer.h"
#include "tests/engine/net/RoomFixture.h"

namespace {

using RoomService = RoomFixture;

TEST_F(RoomService, ThreeClientsJoinRandomAndMeetInOneRoomTheFirstIsMaster) {
    ThreeInARoom();
    EXPECT_EQ(server.roomCount(), 1u);
    const std::string room = Client(0).CurrentRoom()->name;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Client(i).CurrentRoom()->name, room);
        EXPECT_EQ(Client(i).LocalActorNumber(), static_cast<int>(i) + 1);
        EXPECT_EQ(Client(i).IsMasterClient(), i == 0);
        EXPECT_EQ(Client(i).CurrentRoom()->masterClientId, 1);
        const auto& people = Client(i).CurrentRoom()->people;
        ASSERT_EQ(people.size(), 3u);
        EXPECT_EQ(people[0], (NetPerson{1, "Ann"}));
        EXPECT_EQ(people[2], (NetPerson{3, "Cy"}));
    }
}

// A room that is full, closed or hidden is never joined at random: the third client fails to
// join and, as the lobby does, creates a room of its own.
struct UnjoinableCase {
    const char* name;
    int maxPlayers;
    bool open;
    bool visible;
};

class UnjoinableRoom : public RoomFixture, public ::testing::WithParamInterface<UnjoinableCase> {};

TEST_P(UnjoinableRoom, JoinRandomFailsAndTheClientCreatesANewRoom) {
    const UnjoinableCase& c = GetParam();
    for (const char* nick : {"Ann", "Bob", "Cy"}) AddHost(nick);
    Connect(0);
    JoinOrCreate(0, c.maxPlayers);
    Connect(1);
    ASSERT_TRUE(Client(1).JoinRandomRoom());
    ASSERT_TRUE(RunUntil([&] { return Client(1).InRoom(); }));
    ASSERT_TRUE(Client(0).SetRoomOpen(c.open));
    ASSERT_TRUE(Client(0).SetRoomVisible(c.visible));
    Step(10);

    int failures = 0;
    Client(2).joinRandomFailed.Add([&](const std::string&) { ++failures; });
    Connect(2);
    JoinOrCreate(2);
    EXPECT_EQ(failures, 1);
    EXPECT_NE(Client(2).CurrentRoom()->name, Client(0).CurrentRoom()->name);
    EXPECT_TRUE(Client(2).IsMasterClient());
    EXPECT_EQ(Client(0).CurrentRoom()->PlayerCount(), 2);
    EXPECT_EQ(server.roomCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnjoinableRoom,
                         ::testing::Values(UnjoinableCase{"Full", 2, true, true},
                                           UnjoinableCase{"Closed", 20, false, true},
                                           UnjoinableCase{"Hidden", 20, true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RoomService, ClientsOfDifferentGameVersionsNeverMeet) {
    AddHost("Ann", "1");
    AddHost("Bob", "2");
    AddHost("Cy", "1");
    for (size_t i = 0; i < 3; ++i) {
        Connect(i);
        JoinOrCreate(i);
    }
    Step(10);
    EXPECT_EQ(Client(0).CurrentRoom()->name, Client(2).CurrentRoom()->name);
    EXPECT_NE(Client(1).CurrentRoom()->name, Client(0).CurrentRoom()->name);
    EXPECT_EQ(Client(1).CurrentRoom()->PlayerCount(), 1);
    EXPECT_EQ(Client(0).CurrentRoom()->PlayerCount(), 2);
}

TEST_F(RoomService, ProceduresToAllAndToOthersArriveOnceEachInOrderWithTheTrueSender) {
    ThreeInARoom();
    // Bob sends three to all, then two to the others; Cy sends one to all through the server.
    NetworkView& bobView = *hosts[1]->FindObjectOfType<NetworkView>();
    bobView.RPC("Say", RpcTarget::All, 1);
    bobView.RPC("Say", RpcTarget::All, 2);
    bobView.RPC("Say", RpcTarget::Others, 3);
    bobView.RPC("Say", RpcTarget::All, std::string("four"));
    EXPECT_EQ(HubOf(1).calls, (std::vector<std::string>{"Say 2 1", "Say 2 2", "Say 2 four"}));  // at once
    hosts[2]->FindObjectOfType<NetworkView>()->RPC("Say", RpcTarget::AllViaServer, 9);
    EXPECT_TRUE(HubOf(2).calls.empty());  // waits for the server's order
    Step(30);

    const std::vector<std::string> fromBob = {"Say 2 1", "Say 2 2", "Say 2 3", "Say 2 four", "Say 3 9"};
    EXPECT_EQ(HubOf(0).calls, fromBob);
    EXPECT_EQ(HubOf(1).calls, (std::vector<std::string>{"Say 2 1", "Say 2 2", "Say 2 four", "Say 3 9"}));
    EXPECT_EQ(HubOf(2).calls, fromBob);
}

TEST_F(RoomService, AMasterOnlyProcedureFromAnotherMemberIsDroppedAndLogged) {
    ThreeInARoom();
    hosts[1]->FindObjectOfType<NetworkView>()->RPC("MasterSays", RpcTarget::All, 1);
    hosts[0]->FindObjectOfType<NetworkView>()->RPC("MasterSays", RpcTarget::Others, 2);
    // The hub is a scene view, owned by the room: its owner is the master client too.
    hosts[2]->FindObjectOfType<NetworkView>()->RPC("OwnerSays", RpcTarget::Others, 3);
    Step(30);
    for (size_t i = 1; i < 3; ++i) EXPECT_EQ(HubOf(i).calls, (std::vector<std::string>{"MasterSays 1 2"}));
    EXPECT_TRUE(HubOf(0).calls.empty());
    EXPECT_TRUE(hosts[0]->log().Contains(
        "RPC \"MasterSays\" on view 1 from actor 2 dropped: only the master client may send it"));
    EXPECT_TRUE(hosts[0]->log().Contains(
        "RPC \"OwnerSays\" on view 1 from actor 3 dropped: only the view's owner may send it"));
    EXPECT_TRUE(Client(1).InRoom());  // the receivers refuse the call; the sender stays
}

TEST_F(RoomService, ALateJoinerGetsEveryCachedCreationAfterItsLevelHasLoadedNeverBefore) {
    for (const char* nick : {"Ann", "Bob", "Cy"}) AddHost(nick);
    for (size_t i = 0; i < 2; ++i) {
        Connect(i);
        JoinOrCreate(i);
    }
    Client(0).LoadLevel("Course");
    ASSERT_TRUE(RunUntil([&] { return hosts[1]->scenes().activeSceneName() == "Course"; }));
    Step(5);
    Client(0).InstantiateRoomObject("Runner", {1, 0, 0}, Quaternion::Identity());
    Client(0).Instantiate("Runner", {2, 0, 0}, Quaternion::Identity());
    GameObject* gone = Client(1).Instantiate("Runner", {3, 0, 0}, Quaternion::Identity());
    Client(1).Instantiate("Runner", {4, 0, 0}, Quaternion::Identity());
    Step(10);
    Client(1).Destroy(*gone);
    Step(10);
    EXPECT_EQ(server.Rooms()[0].cachedCreations, 3u);

    // Cy joins while in the lobby: creations must wait for "Course".
    std::vector<std::pair<std::string, float>> seen;  // the scene each creation arrived in
    Host& cy = *hosts[2];
    Connect(2);
    JoinOrCreate(2);
    for (int f = 0; f < 60; ++f) {
        Step();
        for (Counter* c : cy.FindObjectsOfType<Counter>()) {
            float x = c->transform().position().x;
            if (std::none_of(seen.begin(), seen.end(), [&](auto& s) { return s.second == x; }))
                seen.emplace_back(cy.scenes().activeSceneName(), x);
        }
    }
    ASSERT_EQ(seen.size(), 3u);
    for (auto& [scene, x] : seen) EXPECT_EQ(scene, "Course") << x;
    std::vector<float> xs;
    for (auto& s : seen) xs.push_back(s.second);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 4}));

    // A new level clears the cache.
    Client(0).LoadLevel("Lobby");
    Step(10);
    EXPECT_EQ(server.Rooms()[0].cachedCreations, 0u);
}

TEST_F(RoomService, WhenTheMasterLeavesMidLevelTheNextPersonIsMasterAndKeepsTheRoomObjects) {
    ThreeInARoom();
    Client(0).LoadLevel("Course");
    ASSERT_TRUE(RunUntil([&] { return hosts[2]->scenes().activeSceneName() == "Course"; }));
    Step(5);
    Client(0).InstantiateRoomObject("Runner", {1, 0, 0}, Quaternion::Identity());
    Client(0).Instantiate("Runner", {2, 0, 0}, Quaternion::Identity());
    Client(1).Instantiate("Runner", {3, 0, 0}, Quaternion::Identity());
    Step(30);
    for (auto& h : hosts) ASSERT_EQ(h->FindObjectsOfType<Counter>().size(), 3u);

    std::vector<int> switched;
    for (size_t i = 1; i < 3; ++i)
        Client(i).masterClientSwitched.Add([&](const NetPerson& p) { switched.push_back(p.actor); });
    ASSERT_TRUE(Client(0).LeaveRoom());
    Step(30);
    EXPECT_FALSE(Client(0).InRoom());
    EXPECT_EQ(switched, (std::vector<int>{2, 2}));
    for (size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Client(i).CurrentRoom()->masterClientId, 2);
        std::vector<float> xs;
        for (Counter* c : hosts[i]->FindObjectsOfType<Counter>()) xs.push_back(c->transform().position().x);
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, (std::vector<float>{1, 3}));  // Ann's own runner went with her
    }
    EXPECT_EQ(server.Rooms()[0].cachedCreations, 2u);

    // The room object is Bob's to control now: Cy sees its count move on.
    auto roomCounter = [](Host& h) {
        for (Counter* c : h.FindObjectsOfType<Counter>())
            if (c->GetComponent<NetworkView>()->ownerActorNr == 0) return c;
        return static_cast<Counter*>(nullptr);
    };
    EXPECT_TRUE(roomCounter(*hosts[1])->GetComponent<NetworkView>()->IsMine());
    int32_t before = roomCounter(*hosts[2])->value;
    Step(30);
    EXPECT_GT(roomCounter(*hosts[2])->value, before);
}

TEST_F(RoomService, UnderLossJitterAndReorderingReliableMessagesArriveInOrderAndStateNeverGoesBack) {
    network.conditions = {.latency = 0.03, .jitter = 0.05, .loss = 0.2, .duplicate = 0.1, .reorder = 0.2};
    ThreeInARoom();
    Client(0).Instantiate("Runner", {}, Quaternion::Identity());
    NetworkView& hub = *hosts[0]->FindObjectOfType<NetworkView>();
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        hub.RPC("Say", RpcTarget::Others, i);
        expected.push_back("Say 1 " + std::to_string(i));
        Step();
    }
    ASSERT_TRUE(RunUntil([&] { return HubOf(1).calls.size() >= 100 && HubOf(2).calls.size() >= 100; }));
    EXPECT_EQ(HubOf(1).calls, expected);
    EXPECT_EQ(HubOf(2).calls, expected);
    EXPECT_GT(network.packetsLost(), 0u);
    EXPECT_GT(network.packetsDuplicated(), 0u);

    for (size_t i = 1; i < 3; ++i) {
        const auto& got = hosts[i]->FindObjectOfType<Counter>()->received;
        EXPECT_GT(got.size(), 10u);  // about 33 sent, a fifth lost, late ones skipped
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end())) << i;
        EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "an update was applied twice";
    }
}

}  // namespace

namespace {

// Seventeen bots and a handful of barrels stream from the master client at the send rate: they
// travel together, so the master stays well inside the server's rate limit.
TEST_F(RoomService, TheMasterStreamingManyRoomObjectsStaysWithinTheRateLimit) {
    ThreeInARoom();
    for (int i = 0; i < 40; ++i)
        Client(0).InstantiateRoomObject("Runner", {static_cast<float>(i), 0, 0}, Quaternion::Identity());
    const uint64_t before = server.stats().messagesIn;
    Step(180);  // 3 s
    EXPECT_TRUE(Client(0).InRoom());
    EXPECT_EQ(server.stats().dropped[static_cast<size_t>(DropReason::RateLimited)], 0u);
    // Three clients at 20 updates a second, a few more for the master's split messages.
    EXPECT_LT(server.stats().messagesIn - before, 3u * 3 * 20 * 2);
    for (Counter* c : hosts[2]->FindObjectsOfType<Counter>()) EXPECT_GT(c->received.size(), 40u);
}

// The state updates of a tick go to each member in one message, in the order they came and
// without the member's own; nothing overtakes them or is overtaken: a procedure sent between
// two updates arrives between them.
TEST_F(RoomService, ATicksStateUpdatesReachEachMemberInOneMessageInTheirPlaceAmongTheRest) {
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 3; ++i) {
        RawPeer& p = *peers.emplace_back(std::make_unique<RawPeer>(network.Dial("server")));
        alsoEachStep.push_back([&p] { p.Pump(); });
        ASSERT_TRUE(p.transport->Connect());
        ASSERT_TRUE(RunUntil([&] { return p.connected; }));
        p.Send(Msg::Hello{NetLimits::kProtocolVersion, "1", "raw" + std::to_string(i)});
        if (i == 0) p.Send(Msg::CreateRoom{.maxPlayers = 20});
        else p.Send(Msg::JoinRandom{});
        ASSERT_TRUE(RunUntil([&] { return p.actor != 0; }));
    }
    ASSERT_EQ(server.roomCount(), 1u);
    Step(3);
    for (auto& p : peers) p->received.clear();

    RawPeer &ann = *peers[0], &bob = *peers[1], &cy = *peers[2];
    auto state = [](const RawPeer& p, uint32_t sequence) {
        return Msg::State{p.actor,
                          sequence,
                          0,
                          {{p.actor * NetLimits::kViewsPerActor + 1, {static_cast<int32_t>(sequence)}}}};
    };
    const Msg::Rpc say{ann.actor, 1, RpcTarget::Others, "Say", {}};
    // All four reach the server in one tick.
    ann.Send(state(ann, 1), NetLimits::kStateChannel);
    bob.Send(state(bob, 1), NetLimits::kStateChannel);
    ann.Send(say);
    ann.Send(state(ann, 2), NetLimits::kStateChannel);
    Step(6);

    // "actor.sequence" of each update a message holds, " | " between messages.
    auto seen = [](const RawPeer& p) {
        std::string text;
        for (const NetMessage& m : p.received) {
            if (!text.empty()) text += " | ";
            if (auto* rpc = std::get_if<Msg::Rpc>(&m)) text += rpc->procedure;
            auto* batch = std::get_if<Msg::States>(&m);
            if (!batch) continue;
            text += "states";
            for (const Msg::State& u : batch->states)
                text += " " + std::to_string(u.sender) + "." + std::to_string(u.sequence);
        }
        return text;
    };
    EXPECT_EQ(seen(cy), "states 1.1 2.1 | Say | states 1.2");
    EXPECT_EQ(seen(bob), "states 1.1 | Say | states 1.2");
    EXPECT_EQ(seen(ann), "states 2.1");
}

}  // namespace
