#include "engine/net/transport/MemoryClientTransport.h"
#include "tests/engine/net/RawPeer.h"
#include "tests/engine/net/RoomFixture.h"

namespace {

// Three clients in a room, each with a runner of its own, and ways to cut a client's link as a
// dead network does and to keep it off the network for a while.
class RoomRejoin : public RoomFixture {
protected:
    std::vector<MemoryClientTransport*> links{3, nullptr};
    std::vector<GameObject*> runners;
    bool offline[3] = {false, false, false};

    void SetUp() override {
        ThreeInARoom();
        for (size_t i = 0; i < 3; ++i) {
            // Every connection from here on is recorded; an offline client reaches nobody.
            Client(i).SetTransportFactory([this, i](const NetworkSettings&) {
                auto t = network.Dial(offline[i] ? "nowhere" : "server");
                links[i] = static_cast<MemoryClientTransport*>(t.get());
                return t;
            });
            runners.push_back(Client(i).Instantiate("Runner", Vec3::Zero(), Quaternion::Identity()));
        }
        Step(30);
    }

    // Cuts client i's room connection (the first it made, unless it has connected again since).
    void Cut(size_t i, double serverNotices, double clientNotices) {
        const uint32_t connection = links[i] ? links[i]->connection() : static_cast<uint32_t>(i + 1);
        network.Sever(connection, serverNotices, clientNotices);
    }

    Counter& CounterOf(size_t host, size_t owner) {
        NetworkView* v = Client(host).FindView(runners[owner]->GetComponent<NetworkView>()->viewID);
        EXPECT_NE(v, nullptr);
        return *v->GetComponent<Counter>();
    }
};

// The client's link dies and it is off the network for a few seconds; whichever side notices
// first, the client connects again by itself and takes its place back: the same actor and views,
// nobody told it left, and every procedure the room sent meanwhile (before anyone noticed, and
// while it was away) arrives once, in order. While away its runner is driven by nobody, on its own
// client or another.
struct CutCase {
    const char* name;
    double serverNotices, clientNotices;
};

class RoomRejoinCut : public RoomRejoin, public ::testing::WithParamInterface<CutCase> {};

TEST_P(RoomRejoinCut, TheClientTakesItsPlaceBackWithEverythingItMissed) {
    const CutCase& c = GetParam();
    int left = 0, lost = 0, back = 0;
    for (size_t i = 0; i < 3; ++i) Client(i).playerLeft.Add([&](const NetPerson&) { ++left; });
    Client(1).reconnecting.Add([&] { ++lost; });
    Client(1).rejoinedRoom.Add([&] { ++back; });
    const int viewId = runners[1]->GetComponent<NetworkView>()->viewID;
    Hub& bobsHub = HubOf(1);
    const size_t heardBefore = bobsHub.calls.size();

    Cut(1, c.serverNotices, c.clientNotices);
    offline[1] = true;
    int32_t here = 0, there = 0;
    for (int n = 0; n < 12; ++n) {
        HubOf(n % 2 == 0 ? 0 : 2).GetComponent<NetworkView>()->RPC("Say", RpcTarget::Others, n);
        Step(20);
        if (n == 8) {
            ASSERT_TRUE(Client(1).Reconnecting());
            EXPECT_FALSE(runners[1]->GetComponent<NetworkView>()->IsMine());
            here = CounterOf(1, 1).value, there = CounterOf(0, 1).value;
        }
    }
    EXPECT_EQ(CounterOf(1, 1).value, here) << "driven on its own client while away";
    EXPECT_EQ(CounterOf(0, 1).value, there) << "moving on another client while away";
    offline[1] = false;
    ASSERT_TRUE(RunUntil([&] { return back == 1; }, 30));
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(left, 0) << "nobody heard the client leave";
    EXPECT_EQ(Client(1).LocalActorNumber(), 2);
    EXPECT_EQ(Client(1).FindView(viewId), runners[1]->GetComponent<NetworkView>());
    EXPECT_TRUE(runners[1]->GetComponent<NetworkView>()->IsMine());
    std::vector<std::string> missed(bobsHub.calls.begin() + static_cast<std::ptrdiff_t>(heardBefore),
                                    bobsHub.calls.end());
    std::vector<std::string> sent;
    for (int n = 0; n < 12; ++n) sent.push_back("Say " + std::to_string(n % 2 == 0 ? 1 : 3) + " " + std::to_string(n));
    EXPECT_EQ(missed, sent);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Client(i).CurrentRoom()->PlayerCount(), 3);

    // Driven again, and seen moving by the others.
    Step(30);
    EXPECT_GT(CounterOf(0, 1).value, there);
    EXPECT_GT(CounterOf(2, 1).value, there);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomRejoinCut,
                         ::testing::Values(CutCase{"ServerNoticesFirst", 1.0, 2.0},
                                           CutCase{"ClientNoticesFirst", 6.0, 1.0}),
                         [](const auto& p) { return std::string(p.param.name); });

// Cut twice, sending procedures of its own between the cuts: each return catches up exactly, so
// what the server counts for a member (the room's messages that did not leave it out, those to
// it alone such as the master client it is told of on its return) matches the client's count.
TEST_F(RoomRejoin, TwoCutsInARowEachCatchUpExactly) {
    std::vector<std::string> toBob, toAnn;
    const size_t bobHeard = HubOf(1).calls.size(), annHeard = HubOf(0).calls.size();
    int back = 0;
    Client(1).rejoinedRoom.Add([&] { ++back; });
    auto say = [&](size_t from, int n) {
        HubOf(from).GetComponent<NetworkView>()->RPC("Say", RpcTarget::Others, n);
        const std::string text = "Say " + std::to_string(from + 1) + " " + std::to_string(n);
        if (from != 1) toBob.push_back(text);
        if (from != 0) toAnn.push_back(text);
    };
    int n = 0;
    for (int cut = 0; cut < 2; ++cut) {
        for (int i = 0; i < 4; ++i, Step(10)) say(static_cast<size_t>(i % 3), n++);
        Cut(1, cut == 0 ? 1.0 : 6.0, cut == 0 ? 2.0 : 1.0);
        offline[1] = true;
        for (int i = 0; i < 6; ++i, Step(20)) say(i % 2 == 0 ? 0 : 2, n++);
        offline[1] = false;
        ASSERT_TRUE(RunUntil([&] { return back == cut + 1; }, 30)) << "cut " << cut;
    }
    for (int i = 0; i < 3; ++i, Step(10)) say(static_cast<size_t>(i), n++);
    Step(30);
    EXPECT_EQ(std::vector<std::string>(HubOf(1).calls.begin() + static_cast<std::ptrdiff_t>(bobHeard),
                                       HubOf(1).calls.end()),
              toBob);
    EXPECT_EQ(std::vector<std::string>(HubOf(0).calls.begin() + static_cast<std::ptrdiff_t>(annHeard),
                                       HubOf(0).calls.end()),
              toAnn);
}

// The room keeps what was sent only as long as someone may miss it: a link loss back with
// everyone present; while a person is away, from a link loss before theirs until they are back
// or their place is given up. A return that missed more than that gives the place up.
TEST_F(RoomRejoin, WhatIsKeptLastsOnlyWhileSomeoneMayMissIt) {
    auto kept = [&] { return server.Rooms().at(0).keptForRejoin; };
    auto sayFor = [&](int seconds) {
        for (int s = 0; s < seconds; ++s, Step(60))
            HubOf(0).GetComponent<NetworkView>()->RPC("Say", RpcTarget::Others, s);
    };
    sayFor(40);
    EXPECT_GE(kept(), 14u);
    EXPECT_LE(kept(), 17u) << "kept past a link loss with nobody away";

    std::vector<int> left;
    Client(0).playerLeft.Add([&](const NetPerson& p) { left.push_back(p.actor); });
    Cut(1, 0.5, 60.0);
    sayFor(16);
    EXPECT_GE(kept(), 29u) << "let go of what the one away may need";
    ASSERT_TRUE(RunUntil([&] { return !left.empty(); }, 10));
    sayFor(2);
    EXPECT_LE(kept(), 17u) << "kept after the place was given up";
}

TEST_F(RoomRejoin, AReturnThatMissedMoreThanIsKeptGivesThePlaceUp) {
    std::vector<int> left;
    Client(0).playerLeft.Add([&](const NetPerson& p) { left.push_back(p.actor); });
    std::string why;
    Client(1).rejoinFailed.Add([&](const std::string& w) { why = w; });
    // The server hears nothing of the loss; the client gives the link up and stays off the network
    // past what the room keeps.
    Cut(1, 600.0, 1.0);
    offline[1] = true;
    for (int s = 0; s < 20; ++s, Step(60)) HubOf(0).GetComponent<NetworkView>()->RPC("Say", RpcTarget::Others, s);
    offline[1] = false;
    ASSERT_TRUE(RunUntil([&] { return !why.empty(); }, 5));
    EXPECT_FALSE(Client(1).InRoom());
    ASSERT_TRUE(RunUntil([&] { return !left.empty(); }, 1));
    EXPECT_EQ(left, std::vector<int>{2});
    EXPECT_EQ(Client(2).CurrentRoom()->PlayerCount(), 2);
}

// The master client's place is kept too, but the master role passes at once so the room never
// waits: on its return the old master learns it is one of the others now.
TEST_F(RoomRejoin, TheMastersPlaceIsKeptAndTheRolePassesAtOnce) {
    Cut(0, 0.5, 2.0);
    ASSERT_TRUE(RunUntil([&] { return Client(1).IsMasterClient(); }, 2));
    EXPECT_EQ(Client(2).CurrentRoom()->masterClientId, 2);
    EXPECT_EQ(Client(1).CurrentRoom()->PlayerCount(), 3);

    std::vector<int> switched;
    Client(0).masterClientSwitched.Add([&](const NetPerson& p) { switched.push_back(p.actor); });
    ASSERT_TRUE(RunUntil([&] { return Client(0).Reconnecting(); }, 3));
    EXPECT_FALSE(Client(0).IsMasterClient()) << "a client taking its place back drives nothing";
    ASSERT_TRUE(RunUntil([&] { return !Client(0).Reconnecting(); }, 30));
    EXPECT_EQ(Client(0).LocalActorNumber(), 1);
    EXPECT_EQ(switched, std::vector<int>{2});
    EXPECT_FALSE(Client(0).IsMasterClient());
    EXPECT_TRUE(Client(1).IsMasterClient());
}

// A place is given up as a leave when its window passes, or at once when the room loads another
// level (a round the person was not in); the client that comes back after is told so and is out
// of the room, still connected.
struct GiveUpCase {
    const char* name;
    bool loadLevel;
};

class RoomRejoinGiveUp : public RoomRejoin, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(RoomRejoinGiveUp, ThePlaceGoesAsALeaveAndTheReturnIsRefused) {
    std::vector<int> left;
    Client(0).playerLeft.Add([&](const NetPerson& p) { left.push_back(p.actor); });
    std::string why;
    int leftRoom = 0;
    Client(1).rejoinFailed.Add([&](const std::string& w) { why = w; });
    Client(1).leftRoom.Add([&] { ++leftRoom; });

    const double cutAt = network.now();
    Cut(1, 0.5, 30.0);
    Step(60);
    if (GetParam().loadLevel) {
        Client(0).LoadLevel("Course");
        Step(10);
        EXPECT_EQ(left, std::vector<int>{2}) << "given up with the load";
    } else {
        ASSERT_TRUE(RunUntil([&] { return !left.empty(); }, 25));
        EXPECT_GE(network.now() - cutAt, 20.4) << "kept for the window";
        EXPECT_EQ(left, std::vector<int>{2});
    }
    EXPECT_EQ(Client(0).FindView(runners[1]->GetComponent<NetworkView>()->viewID), nullptr);
    EXPECT_EQ(Client(2).CurrentRoom()->PlayerCount(), 2);

    ASSERT_TRUE(RunUntil([&] { return leftRoom == 1; }, 40));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(Client(1).InRoom());
    EXPECT_TRUE(Client(1).IsConnectedAndReady());
    EXPECT_EQ(Client(0).CurrentRoom()->PlayerCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomRejoinGiveUp,
                         ::testing::Values(GiveUpCase{"WindowPasses", false}, GiveUpCase{"RoomLoadsALevel", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// Only the place's own ticket takes it back: another actor's place, another room, a made-up
// ticket are refused and the place stays kept for its owner.
TEST_F(RoomRejoin, AWrongTicketIsRefusedAndThePlaceStaysKept) {
    Cut(1, 0.5, 60.0);
    Step(60);
    const std::string room = Client(0).CurrentRoom()->name;
    const std::vector<Msg::Rejoin> wrong = {
        {room, 2, {1, 2, 3, 4}, 0},
        {room, 2, {}, 0},
        {room, 3, {1, 2, 3, 4}, 0},
        {"room-99", 2, {1, 2, 3, 4}, 0},
    };
    for (const Msg::Rejoin& attempt : wrong) {
        RawPeer raw(network.Dial("server"));
        ASSERT_TRUE(raw.transport->Connect());
        alsoEachStep.push_back([&] { raw.Pump(); });
        ASSERT_TRUE(RunUntil([&] { return raw.connected; }));
        raw.Send(Msg::Hello{NetLimits::kProtocolVersion, "1", "Mallory"});
        raw.Send(attempt);
        ASSERT_TRUE(RunUntil([&] {
            return std::any_of(raw.received.begin(), raw.received.end(),
                               [](const NetMessage& m) { return std::holds_alternative<Msg::JoinFailed>(m); });
        }));
        EXPECT_FALSE(std::any_of(raw.received.begin(), raw.received.end(),
                                 [](const NetMessage& m) { return std::holds_alternative<Msg::Rejoined>(m); }));
        alsoEachStep.clear();
    }
    EXPECT_EQ(Client(0).CurrentRoom()->PlayerCount(), 3);
    EXPECT_EQ(Client(2).CurrentRoom()->PlayerCount(), 3);
}

}  // namespace
