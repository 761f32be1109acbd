#include "engine/net/protocol/RoomHostSecret.h"
#include "game/online/RoundReferee.h"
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
    // The players' finishes here are placements, not runs: the referee's cases are below.
    host.host().FindObjectOfType<RoundReferee>()->SetEnabled(false);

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

// The race under way on everyone, the host's referee watching.
class Refereed : public RoomHost {
protected:
    void SetUp() override {
        ThreePeopleInAHostedRoom();
        ASSERT_TRUE(RunUntil([&] { return RoundOf(0) && RoundOf(1) && RoundOf(2) && AllCharactersEverywhere(3); }, 30));
        ASSERT_TRUE(RunUntil([&] { return RoundOf(0)->gameState == RoundOf(0)->GameInProgress; }, 10));
        Step(30);
    }
    RoundReferee& Referee() { return *roomHosts[0]->host().FindObjectOfType<RoundReferee>(); }
    // Player 0 is out: back in the lobby with the referee's words, counted by the server by reason;
    // the others race on.
    void ExpectTheFirstTakenOut(const std::set<std::string>& reasons) {
        ASSERT_TRUE(RunUntil([&] { return Scene(0) == "Lobby"; }, 5)) << "the cheater stayed";
        ASSERT_EQ(Referee().verdicts.size(), 1u);
        EXPECT_EQ(Referee().verdicts[0].actor, 2) << "the first player is actor 2, after the host";
        EXPECT_TRUE(reasons.contains(Referee().verdicts[0].reason)) << Referee().verdicts[0].reason;
        EXPECT_EQ(server->stats().playersRemoved.at(Referee().verdicts[0].reason), 1u);
        Step(2);
        GameObject* message = LauncherOf(0)->roomEndedMessage.Get();
        ASSERT_TRUE(message && message->activeInHierarchy());
        EXPECT_EQ(message->GetComponentInChildren<Text>()->text.rfind("You were taken out of the round: ", 0), 0u);
        for (size_t i = 1; i < 3; ++i) {
            EXPECT_TRUE(Client(i).InRoom()) << "player " << i;
            EXPECT_EQ(Count<Player>(i), 2) << "player " << i << " still sees the cheater";
        }
    }
    // The host's bots fill the quota: the others' round ends as any round does.
    void ExpectTheRoundToEndNormally() {
        Host& h = roomHosts[0]->host();
        std::vector<BotMovement*> bots = h.FindObjectsOfType<BotMovement>();
        for (size_t b = 0; b < 15; ++b) {
            IntoTheFinishOn(h, *bots[b], static_cast<float>(b % 5) - 2);
            Step(4);
        }
        ASSERT_TRUE(
            RunUntil([&] { return games[1]->roundsEnded.size() == 1 && games[2]->roundsEnded.size() == 1; }, 5));
        for (size_t i = 1; i < 3; ++i) EXPECT_EQ(games[i]->roundsEnded[0].qualified, 15) << "player " << i;
        EXPECT_TRUE(games[0]->roundsEnded.empty()) << "the cheater's round went on";
    }
};

// The rules hold for honest runners: a referee judging every bot's stream (the host drives them)
// on a player's client through a whole race, falls, respawns, pushes and launches, takes none out.
TEST_F(Refereed, HonestRunnersAreNeverTakenOut) {
    GameObject& watcher = H(1).CreateGameObject("Referee");
    H(1).DontDestroyOnLoad(watcher);
    auto& referee = watcher.AddComponent<RoundReferee>();
    referee.watchEveryCopy = true;
    ASSERT_TRUE(RunUntil([&] { return games[1]->roundsEnded.size() == 1; }, 200)) << "the bots never filled the quota";
    for (const RoundReferee::Verdict& v : referee.verdicts)
        ADD_FAILURE() << "actor " << v.actor << ": " << v.reason << ": " << v.detail;
}

// A client that puts its character on the finish is refused the qualification and taken out.
TEST_F(Refereed, ATeleportToTheFinishIsRefusedAndItsClientTakenOut) {
    IntoTheFinish(0, *OwnPlayer(0), 0);
    ExpectTheFirstTakenOut({RoundReferee::kSpeed, RoundReferee::kThroughWall, RoundReferee::kSkippedCheckpoint,
                            RoundReferee::kUnseenFinish});
    EXPECT_EQ(roomHosts[0]->host().FindObjectOfType<GameManager>()->qualified, 0) << "the teleport was counted";
    ExpectTheRoundToEndNormally();
}

// A client whose character runs at twice its speed is taken out before it gets far.
TEST_F(Refereed, DoubleSpeedIsTakenOut) {
    Player* cheat = OwnPlayer(0);
    const float speed = 2 * cheat->SpeedOnGround;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (Scene(0) == "Lobby") return true;
            Host::Scope scope(H(0));
            if (Rigidbody* body = cheat->body()) body->SetVelocity({0, body->velocity().y, -speed});
            return false;
        },
        40));
    ExpectTheFirstTakenOut({RoundReferee::kSpeed});
    ExpectTheRoundToEndNormally();
}

}  // namespace
}  // namespace online_test
