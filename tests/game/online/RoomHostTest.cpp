#include "engine/net/protocol/RoomHostSecret.h"
#include "tests/game/online/OnlineFixture.h"

namespace online_test {
namespace {

// Rooms run by trusted room hosts beside three people, on the in-memory network.
class RoomHost : public OnlineFixture {
protected:
    static constexpr const char* kSecret = "s3cret-for-tests";

    RoomHost() { server->SetRoomHostSecret(RoomHostSecret::FromText(kSecret)); }

    RoomHostGame& AddRoomHost(const std::string& secret = kSecret) {
        RoomHostGame::Settings settings;
        settings.secret = secret;
        settings.seed = 100 + roomHosts.size();
        roomHosts.push_back(std::make_unique<RoomHostGame>(
            GameContent(), [this](const NetworkSettings&) { return network.Dial("server"); }, settings));
        EXPECT_TRUE(roomHosts.back()->Start().Ok());
        return *roomHosts.back();
    }

    // Every master switch any player hears, and the room hosts connected.
    std::vector<int> switches;
    void WatchSwitches() {
        for (size_t i = 0; i < games.size(); ++i)
            Client(i).masterClientSwitched.Add([this](const NetPerson& p) { switches.push_back(p.actor); });
    }

    void ThreePeopleInAHostedRoom() {
        AddRoomHost();
        ASSERT_TRUE(RunUntil([&] { return server->freeRoomHostCount() == 1; }, 5)) << "the host never greeted";
        for (const char* nick : {"Ann", "Bob", "Cy"}) AddGame(nick, games.size() + 1);
        WatchSwitches();
        for (size_t i = 0; i < 3; ++i) PlayOnline(i);
    }

    void IntoTheFinishOn(Host& h, CharacterMovement& character, float x) {
        Host::Scope scope(h);
        Finish* finish = h.FindObjectOfType<Finish>();
        ASSERT_TRUE(finish);
        character.transform().SetPosition(finish->transform().position() + Vec3{x, 0, 0});
        if (Rigidbody* body = character.body()) body->SetVelocity(Vec3::Zero());
    }
};

// The host runs the room as its master client from the start and nobody sees it: no place, no
// name, no character; the round runs to its end and the room goes on to the next course, and no
// player becomes master client, not even when the first player to join leaves mid-race.
TEST_F(RoomHost, RunsTheRoomUnseenAndTheMasterSwitchNeverGoesToAPlayer) {
    ThreePeopleInAHostedRoom();
    RoomHostGame& host = *roomHosts[0];
    ASSERT_TRUE(RunUntil([&] { return host.InRoom() && host.client().CurrentRoom()->PlayerCount() == 3; }, 5));
    const int hostActor = host.client().LocalActorNumber();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(Client(i).IsMasterClient()) << "player " << i;
        EXPECT_EQ(Client(i).CurrentRoom()->masterClientId, hostActor);
        EXPECT_EQ(Client(i).CurrentRoom()->PlayerCount(), 3) << "the host is no person";
    }
    ASSERT_TRUE(RunUntil(
        [&] {
            for (size_t i = 0; i < 3; ++i)
                if (Scene(i) != kCourse || !RoundOf(i)) return false;
            return host.host().scenes().activeSceneName() == kCourse;
        },
        30))
        << "the course never loaded";
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(games[i]->playersTexts.back().second, "20/20") << "player " << i;
    ASSERT_TRUE(RunUntil([&] { return AllCharactersEverywhere(3); }, 5));
    EXPECT_EQ(static_cast<int>(host.host().FindObjectsOfType<Player>().size()), 3) << "the host made a character";
    ASSERT_TRUE(RunUntil([&] { return RoundOf(1)->gameState == RoundOf(1)->GameInProgress; }, 10));

    // The first to join leaves mid-race; the two others finish and the host's bots fill the quota.
    {
        Host::Scope scope(H(0));
        GameManagerPUN::Instance->LeaveRoom();
    }
    games[0]->running = false;
    for (size_t i = 1; i < 3; ++i)
        for (Player* p : H(i).FindObjectsOfType<Player>())
            if (p->IsMinePlayer()) IntoTheFinish(i, *p, static_cast<float>(i));
    GameManager* hostRound = host.host().FindObjectOfType<GameManager>();
    ASSERT_TRUE(RunUntil([&] { return hostRound->qualified == 2; }, 3));
    std::vector<BotMovement*> bots = host.host().FindObjectsOfType<BotMovement>();
    for (int b = 0; b < 13; ++b) {
        IntoTheFinishOn(host.host(), *bots[static_cast<size_t>(b)], static_cast<float>(b % 5) - 2);
        Step(4);
    }
    ASSERT_TRUE(RunUntil([&] { return games[1]->roundsEnded.size() == 1 && games[2]->roundsEnded.size() == 1; }, 5));
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(games[i]->roundsEnded[0].qualified, 15) << "player " << i;
        EXPECT_TRUE(games[i]->roundsEnded[0].playerQualified) << "player " << i;
    }
    // The host takes the room on to the next course.
    ASSERT_TRUE(RunUntil([&] { return RoundOf(1) && Scene(1) != kCourse && Scene(2) == Scene(1); }, 20));
    EXPECT_TRUE(host.client().IsMasterClient());
    EXPECT_TRUE(switches.empty()) << "a master switch reached a player";
}

// A room host without the secret is turned away; a room made while no host is free runs as
// before, on its players' master client, and the server says so.
TEST_F(RoomHost, AWrongSecretIsTurnedAwayAndARoomWithoutAFreeHostRunsAsBefore) {
    AddRoomHost("not-the-secret");
    AddGame("Ann", 1);
    PlayOnline(0);
    EXPECT_EQ(server->roomHostCount(), 0u);
    EXPECT_EQ(server->stats().dropped[static_cast<size_t>(DropReason::NotRoomHost)], 1u);
    EXPECT_EQ(server->stats().roomsWithoutHost, 1u);
    EXPECT_TRUE(Client(0).IsMasterClient());
    bool said = false;
    for (const LogLine& line : serverLog.lines()) {
        said = said || line.text.find("no room host has a free place") != std::string::npos;
        EXPECT_EQ(line.text.find("not-the-secret"), std::string::npos) << "a secret in the log: " << line.text;
    }
    EXPECT_TRUE(said);
}

// In a hosted room the master-only procedures are the host's: a player's forged qualified count
// is dropped with a reason and reaches nobody.
TEST_F(RoomHost, AForgedQualifiedCountFromAPlayerIsDropped) {
    ThreePeopleInAHostedRoom();
    ASSERT_TRUE(RunUntil([&] { return RoundOf(0) && RoundOf(1) && RoundOf(2) && AllCharactersEverywhere(3); }, 30));
    {
        Host::Scope scope(H(0));
        H(0).FindObjectOfType<GameManagerPUN>()->GetComponent<NetworkView>()->RPC(GameManagerPUN::qualifiedRPC,
                                                                                  RpcTarget::Others, 15);
    }
    Step(10);
    EXPECT_EQ(server->stats().dropped[static_cast<size_t>(DropReason::NotMaster)], 1u);
    EXPECT_FALSE(Client(0).InRoom());
    for (size_t i = 1; i < 3; ++i) EXPECT_EQ(RoundOf(i)->qualified, 0) << "player " << i;
    bool said = false;
    for (const LogLine& line : serverLog.lines())
        said = said || line.text.find("\"QualifiedRPC\" is the room host's") != std::string::npos;
    EXPECT_TRUE(said);
}

// The host gone mid-round: its room's people are back in the lobby with a plain message and
// their coins as they were; the server's other rooms go on.
TEST_F(RoomHost, AHostGoneMidRoundSendsItsPeopleToTheLobbyAndLeavesOtherRoomsAlone) {
    ThreePeopleInAHostedRoom();
    ASSERT_TRUE(RunUntil([&] { return RoundOf(0) && RoundOf(1) && RoundOf(2) && AllCharactersEverywhere(3); }, 30));
    // A second room, run by its own host.
    AddRoomHost();
    ASSERT_TRUE(RunUntil([&] { return server->freeRoomHostCount() == 1; }, 5));
    AddGame("Dee", 9);
    PlayOnline(3);
    std::vector<double> coins;
    for (size_t i = 0; i < 3; ++i) coins.push_back(H(i).FindObjectOfType<CurrencyBank>()->coins);
    roomHosts[0].reset();
    ASSERT_TRUE(RunUntil([&] { return Scene(0) == "Lobby" && Scene(1) == "Lobby" && Scene(2) == "Lobby"; }, 5));
    Step(2);
    EXPECT_EQ(server->stats().roomHostsLost, 1u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(Client(i).InRoom());
        EXPECT_EQ(H(i).FindObjectOfType<CurrencyBank>()->coins, coins[i]) << "player " << i;
        EXPECT_TRUE(Client(i).IsConnectedAndReady()) << "player " << i << " lost the connection too";
        GameObject* message = LauncherOf(i)->roomEndedMessage.Get();
        ASSERT_TRUE(message && message->activeInHierarchy()) << "player " << i << " was told nothing";
        EXPECT_EQ(message->GetComponentInChildren<Text>()->text, "The room's host is gone: the round is over");
    }
    EXPECT_TRUE(Client(3).InRoom());
    EXPECT_EQ(server->roomCount(), 1u);
}

}  // namespace
}  // namespace online_test
