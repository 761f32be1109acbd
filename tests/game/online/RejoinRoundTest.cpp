#include "engine/net/transport/MemoryClientTransport.h"
#include "tests/game/online/OnlineFixture.h"

namespace online_test {
namespace {

// Three people racing, any of whom can lose their link and stay off the network for a while.
class RejoinRound : public OnlineFixture {
protected:
    bool offline[3] = {false, false, false};

    void RaceUnderWay() {
        ThreeOnTheCourse();
        for (size_t i = 0; i < 3; ++i)
            Client(i).SetTransportFactory(
                [this, i](const NetworkSettings&) { return network.Dial(offline[i] ? "nowhere" : "server"); });
        ASSERT_TRUE(AllThreeRacing());
        Step(60);
    }

    // Cuts host i's room link (each game's first connection: made in turn as each lobby loaded) and
    // keeps it off the network until told otherwise.
    void Cut(size_t i, double serverNotices, double clientNotices) {
        network.Sever(static_cast<uint32_t>(i + 1), serverNotices, clientNotices);
        offline[i] = true;
    }

    // The character of that view on every host, by host.
    std::vector<Vec3> WhereIs(int viewId) {
        std::vector<Vec3> at;
        for (size_t i = 0; i < 3; ++i) {
            NetworkView* v = Client(i).FindView(viewId);
            at.push_back(v ? v->transform().position() : Vec3{1e9f, 0, 0});
        }
        return at;
    }
};

// The master client's link dies mid-race. The master role passes at once and the race goes on;
// its character stands still on every client meanwhile. Back, it drives its own character again,
// as one of the others, and has caught up with the bots counted while it was away: the round
// ends alike on all three.
TEST_F(RejoinRound, ACutMasterClientComesBackToItsCharacterAndTheRoundEndsAlike) {
    RaceUnderWay();
    Ref<Player> own = OwnPlayer(0);
    ASSERT_TRUE(own);
    const int viewId = own->GetComponent<NetworkView>()->viewID;
    Cut(0, 0.5, 1.0);
    ASSERT_TRUE(RunUntil([&] { return Client(1).IsMasterClient() && Client(0).Reconnecting(); }, 3));
    Step(30);
    const std::vector<Vec3> standing = WhereIs(viewId);
    BotsFinish(1, 4);
    ASSERT_TRUE(RunUntil([&] { return RoundOf(1)->qualified == 4 && RoundOf(2)->qualified == 4; }, 2));
    const std::vector<Vec3> later = WhereIs(viewId);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_LT((later[i] - standing[i]).Magnitude(), 0.01f) << "moved on host " << i << " while away";
    EXPECT_EQ(RoundOf(0)->qualified, 0) << "heard nothing while away";

    offline[0] = false;
    ASSERT_TRUE(RunUntil([&] { return !Client(0).Reconnecting(); }, 5));
    ASSERT_TRUE(Client(0).InRoom());
    EXPECT_EQ(Client(0).LocalActorNumber(), 1);
    EXPECT_FALSE(Client(0).IsMasterClient());
    ASSERT_TRUE(own) << "its character was taken away";
    EXPECT_EQ(own->GetComponent<NetworkView>()->viewID, viewId);
    {
        Host::Scope scope(H(0));
        EXPECT_TRUE(own->IsLocallyControlled());
    }
    EXPECT_TRUE(RunUntil([&] { return RoundOf(0)->qualified == 4; }, 1)) << "the count it missed";
    for (size_t i = 1; i < 3; ++i) EXPECT_EQ(Count<Player>(i), 3) << "host " << i;

    ASSERT_TRUE(RunUntil([&] { return Count<BotMovement>(1) == 13; }, 3)) << "the counted bots leave";
    BotsFinish(1, 11);
    ASSERT_TRUE(EveryRoundEnded(5));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(games[i]->roundsEnded[0].qualified, 15) << "host " << i;
        EXPECT_EQ(games[i]->countdowns.size(), 1u) << "host " << i;
    }
}

// Away while the round ends and the room goes on to the next course: the place goes with the
// load, the others start the next round without waiting, and the returning game is told and goes
// to the lobby.
TEST_F(RejoinRound, AGameAwayWhenTheRoomMovesOnGoesToTheLobby) {
    RaceUnderWay();
    Cut(1, 0.5, 1.0);
    ASSERT_TRUE(RunUntil([&] { return Client(1).Reconnecting(); }, 3));
    for (size_t i : {size_t{0}, size_t{2}}) IntoTheFinish(i, *OwnPlayer(i), static_cast<float>(i));
    ASSERT_TRUE(RunUntil([&] { return RoundOf(0)->qualified == 2; }, 3));
    BotsFinish(0, 13);
    ASSERT_TRUE(RunUntil([&] { return Scene(0) != kCourse && RoundOf(0) && Scene(2) == Scene(0); }, 10));
    EXPECT_TRUE(RunUntil([&] { return Client(0).CurrentRoom()->PlayerCount() == 2; }, 1));

    std::string why;
    Client(1).rejoinFailed.Add([&](const std::string& w) { why = w; });
    offline[1] = false;
    ASSERT_TRUE(RunUntil([&] { return Scene(1) == "Lobby"; }, 5));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(Client(1).InRoom());
    ASSERT_TRUE(RunUntil([&] { return RoundOf(0)->gameState == RoundOf(0)->GameInProgress; }, 15))
        << "the next round waited";
}

}  // namespace
}  // namespace online_test
