#include <algorithm>
#include <cmath>
#include <set>

#include "engine/navigation/NavMeshAgent.h"
#include "game/camera/CameraController.h"
#include "game/camera/LoadingCamera.h"
#include "game/characters/PowerBooster.h"
#include "game/level/Barrels.h"

#include "tests/game/online/OnlineFixture.h"

namespace online_test {
namespace {

class OnlineRound : public OnlineFixture {
protected:
    // Every qualification each client announces from now on, by client.
    std::vector<std::vector<CharacterQualified>> heard;
    void HearQualifications() {
        heard.assign(3, {});
        for (size_t i = 0; i < 3; ++i)
            H(i).System<GameEvents>().characterQualified.Add(
                [this, i](const CharacterQualified& e) { heard[i].push_back(e); });
    }
    // Spawn points still free on a client, by position.
    std::set<std::tuple<float, float, float>> FreePoints(size_t i) {
        std::set<std::tuple<float, float, float>> points;
        for (const Ref<Transform>& p : RoundOf(i)->freeSpawnPoints)
            points.insert({p->position().x, p->position().y, p->position().z});
        return points;
    }
    // Two people qualify in round 0 and `out` does not: out of the room at the round's end, it goes
    // to the lobby without loading the next course, and the next round starts with its full count.
    void OneEliminatedInRoundZero(size_t out) {
        ThreeOnTheCourse();
        std::vector<std::vector<std::string>> scenes(3);
        std::vector<std::vector<RoundStarted>> started(3);
        for (size_t i = 0; i < 3; ++i) {
            H(i).scenes().sceneLoaded.Add([&scenes, i](const std::string& name) { scenes[i].push_back(name); });
            H(i).System<GameEvents>().roundStarted.Add(
                [&started, i](const RoundStarted& e) { started[i].push_back(e); });
        }
        ASSERT_TRUE(RunUntil([&] { return RoundOf(out)->gameState == RoundOf(out)->GameInProgress; }, 10));
        for (size_t i = 0; i < 3; ++i)
            if (i != out)
                for (Player* p : H(i).FindObjectsOfType<Player>())
                    if (p->IsMinePlayer()) IntoTheFinish(i, *p, static_cast<float>(i));
        ASSERT_TRUE(RunUntil([&] { return RoundOf(0)->qualified == 2; }, 3));
        BotsFinish(0, 13);
        ASSERT_TRUE(RunUntil([&] { return RoundOf(out)->gameState == RoundOf(out)->GameEnd; }, 3));
        const size_t master = out == 0 ? 1 : 0;
        if (out != 0) {
            EXPECT_TRUE(RunUntil([&] { return !Client(out).InRoom(); }, 0.5)) << "out of the room at once";
        }
        ASSERT_TRUE(RunUntil([&] { return Scene(out) == "Lobby"; }, 5));
        ASSERT_TRUE(RunUntil(
            [&] {
                return RoundOf(master) && Scene(master) != kCourse && !started[master].empty() &&
                       started[master].size() == 2;
            },
            20))
            << "the room never went on";
        Step(30);
        EXPECT_EQ(scenes[out], std::vector<std::string>{"Lobby"}) << "the next course was loaded";
        for (size_t i = 0; i < 3; ++i) {
            if (i == out) continue;
            ASSERT_EQ(started[i].size(), 2u) << "host " << i;
            const RoundStarted& next = started[i][1];
            EXPECT_EQ(next.runners, 15) << "host " << i;
            EXPECT_EQ(next.people, 2) << "host " << i;
            EXPECT_EQ(next.bots, 13) << "host " << i;
            EXPECT_EQ(Count<Player>(i) + Count<BotMovement>(i), 15) << "host " << i;
        }
    }
};

// Three people in round 0: the master client makes its own character and 17 bots; each other
// client's request is answered by both clients that did not send it; one character per person.
TEST_F(OnlineRound, TheMasterClientMakesItsCharacterAndSeventeenBotsAndEveryRequestIsAnswered) {
    ThreeOnTheCourse();
    ASSERT_TRUE(RunUntil([&] { return AllCharactersEverywhere(3); }, 5));
    Step(30);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Count<Player>(i), 3) << "host " << i;
        EXPECT_EQ(Count<BotMovement>(i), 17) << "host " << i;
        int mine = 0;
        for (Player* p : H(i).FindObjectsOfType<Player>()) mine += p->IsMinePlayer();
        EXPECT_EQ(mine, 1) << "host " << i;
        for (BotMovement* bot : H(i).FindObjectsOfType<BotMovement>())
            EXPECT_EQ(bot->IsMinePlayer(), i == 0) << "bots are driven by the master client only";
    }
    // 18 points for the master client, two answers to each of the two requests: 30 - 22, and
    // every client took the very same points.
    EXPECT_EQ(RoundOf(0)->freeSpawnPoints.size(), 8u);
    EXPECT_EQ(FreePoints(1), FreePoints(0));
    EXPECT_EQ(FreePoints(2), FreePoints(0));
    // Everyone stands on a point of their own.
    std::set<std::pair<int, int>> at;
    for (Player* p : H(0).FindObjectsOfType<Player>())
        at.insert({static_cast<int>(std::lround(p->transform().position().x)),
                   static_cast<int>(std::lround(p->transform().position().z))});
    EXPECT_EQ(at.size(), 3u);
    // The room is closed to newcomers now.
    EXPECT_FALSE(Client(1).CurrentRoom()->isOpen);
    EXPECT_FALSE(Client(1).CurrentRoom()->isVisible);
}

// "StartTheGame" reaches every client, the master client included, 2 s after the last
// character appeared on the master client.
TEST_F(OnlineRound, TheStartReachesEveryClientTwoSecondsAfterTheLastCharacterAppearedOnTheMaster) {
    ThreeOnTheCourse();
    ASSERT_TRUE(RunUntil([&] { return Count<Player>(0) == 3; }, 5));
    const double allThere = H(0).clock().realtimeSinceStartup;
    ASSERT_TRUE(RunUntil(
        [&] { return !games[0]->countdowns.empty() && !games[1]->countdowns.empty() && !games[2]->countdowns.empty(); },
        4));
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(games[i]->countdowns.size(), 1u);
        EXPECT_NEAR(games[i]->countdowns[0] - allThere, 2.0, 0.1) << "host " << i;
    }
    ASSERT_TRUE(RunUntil([&] { return RoundOf(2)->gameState == RoundOf(2)->GameInProgress; }, 5));
}

// The master client leaves in the middle of the race: the new master client drives the bots on
// from where they are, nobody's race starts again, and the round ends by the quota on every
// remaining client.
TEST_F(OnlineRound, WhenTheMasterLeavesMidRaceTheNewMasterTakesTheRaceOverAsItStands) {
    ThreeOnTheCourse();
    ASSERT_TRUE(RunUntil([&] { return RoundOf(1)->gameState == RoundOf(1)->GameInProgress; }, 10));
    Step(60);
    games[0]->running = false;
    Client(0).Disconnect();
    ASSERT_TRUE(RunUntil([&] { return Client(1).IsMasterClient() || Client(2).IsMasterClient(); }, 5));
    const size_t master = Client(1).IsMasterClient() ? 1 : 2;
    const size_t other = 3 - master;
    // The bots go on from where they stand: each has moved a second later, on both clients.
    std::vector<std::pair<Ref<BotMovement>, Vec3>> before;
    for (BotMovement* bot : H(other).FindObjectsOfType<BotMovement>())
        before.emplace_back(bot, bot->transform().position());
    ASSERT_EQ(before.size(), 17u);
    Step(60);
    for (auto& [bot, at] : before) {
        ASSERT_TRUE(bot);
        EXPECT_GT((bot->transform().position() - at).Magnitude(), 0.5f) << bot->gameObject().name << " stands still";
    }
    {
        Host::Scope scope(H(master));
        for (BotMovement* bot : H(master).FindObjectsOfType<BotMovement>()) EXPECT_TRUE(bot->IsLocallyControlled());
    }
    // No new start: no second countdown, and nobody was held still for one.
    for (size_t i : {master, other}) {
        EXPECT_EQ(games[i]->countdowns.size(), 1u) << "host " << i;
        EXPECT_EQ(RoundOf(i)->gameState, RoundOf(i)->GameInProgress) << "host " << i;
    }

    BotsFinish(master, 15);
    ASSERT_TRUE(RunUntil([&] { return !games[1]->roundsEnded.empty() && !games[2]->roundsEnded.empty(); }, 5));
    for (size_t i : {size_t{1}, size_t{2}}) {
        EXPECT_EQ(games[i]->roundsEnded[0].qualified, 15) << "host " << i;
        EXPECT_FALSE(games[i]->roundsEnded[0].playerQualified);
        EXPECT_EQ(games[i]->countdowns.size(), 1u) << "host " << i;
    }
}

// The master client counts a bot and is gone in the same moment, leaving or killed: the new
// master client counts on from the room's count, every bot once, and the round ends by the quota
// on both clients that are left, each having announced every runner once.
TEST_F(OnlineRound, AfterATakeoverTheNewMasterCountsOnFromTheRoomsCountEveryBotOnce) {
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "left");
        games.clear();
        ThreeOnTheCourse();
        HearQualifications();
        ASSERT_TRUE(AllThreeRacing());
        BotsFinish(0, 4);
        ASSERT_TRUE(RunUntil([&] { return RoundOf(1)->qualified == 4 && RoundOf(2)->qualified == 4; }, 2));
        // One more into the finish; the master client counts it and is gone in that frame.
        BotMovement* next = nullptr;
        for (BotMovement* bot : H(0).FindObjectsOfType<BotMovement>())
            if (!bot->finished()) next = bot;
        ASSERT_TRUE(next);
        IntoTheFinish(0, *next, 0);
        for (int f = 0; f < 30 && RoundOf(0)->qualified < 5; ++f) H(0).Frame(kFrame);
        ASSERT_EQ(RoundOf(0)->qualified, 5);
        games[0]->running = false;
        if (killed) games[0]->host.reset();
        else Client(0).Disconnect();
        ASSERT_TRUE(RunUntil([&] { return Client(1).IsMasterClient() || Client(2).IsMasterClient(); }, 12));
        const size_t master = Client(1).IsMasterClient() ? 1 : 2;
        const size_t other = 3 - master;
        Step(10);
        for (size_t i : {master, other}) EXPECT_EQ(RoundOf(i)->qualified, 5) << "host " << i;

        BotsFinish(master, 17);
        ASSERT_TRUE(RunUntil([&] { return !games[1]->roundsEnded.empty() && !games[2]->roundsEnded.empty(); }, 8));
        for (size_t i : {master, other}) {
            EXPECT_EQ(games[i]->roundsEnded[0].qualified, 15) << "host " << i;
            EXPECT_EQ(heard[i].size(), 15u) << "host " << i;
            std::vector<const GameObject*> once;
            for (const CharacterQualified& e : heard[i]) once.push_back(e.runner);
            std::sort(once.begin(), once.end());
            EXPECT_EQ(std::unique(once.begin(), once.end()), once.end()) << "a runner announced twice, host " << i;
        }
    }
}

// A person and some bots qualify: their characters go from every client as they go from the one
// that drives them (the person's at once, a bot 2 s after it was counted), every client counts and
// announces each of them, and the qualified person spectates only runners still racing.
TEST_F(OnlineRound, QualifiedRunnersLeaveEveryClientAndEveryClientAnnouncesThem) {
    ThreeOnTheCourse();
    HearQualifications();
    ASSERT_TRUE(AllThreeRacing());
    // Bob, not the master client, qualifies.
    for (Player* p : H(1).FindObjectsOfType<Player>())
        if (p->IsMinePlayer()) IntoTheFinish(1, *p, 0);
    ASSERT_TRUE(RunUntil([&] { return Count<Player>(1) == 2; }, 1));
    EXPECT_TRUE(RunUntil([&] { return Count<Player>(0) == 2 && Count<Player>(2) == 2; }, 1)) << "Bob's copies stay";
    // Three bots, gone 2 s later; then two more, just before Bob's celebration is over.
    BotsFinish(0, 3);
    auto botsEverywhere = [&](int bots) {
        EXPECT_TRUE(RunUntil([&] { return Count<BotMovement>(0) == bots; }, 2.5f));
        EXPECT_TRUE(RunUntil([&] { return Count<BotMovement>(1) == bots && Count<BotMovement>(2) == bots; }, 1))
            << "the counted bots stay on the other clients";
    };
    botsEverywhere(14);
    BotsFinish(0, 2);

    // Bob watches: never someone who has finished.
    CameraController* camera = H(1).FindObjectOfType<CameraController>();
    ASSERT_TRUE(camera);
    ASSERT_TRUE(RunUntil([&] { return camera->isSpectating; }, 3));
    {
        Host::Scope scope(H(1));
        camera->SpectateNext();
    }
    EXPECT_EQ(camera->spectateObjects.size(), 14u) << "2 people and 14 bots race, less the 2 just counted";
    for (const Ref<Transform>& runner : camera->spectateObjects) {
        ASSERT_TRUE(runner);
        const CharacterMovement* c = runner->GetComponent<CharacterMovement>();
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->finished());
    }
    botsEverywhere(12);

    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(heard[i].size(), 6u) << "host " << i;
        for (size_t n = 0; n < 6; ++n) EXPECT_EQ(heard[i][n].place, static_cast<int>(n) + 1) << "host " << i;
        EXPECT_EQ(heard[i][0].localPlayer, i == 1) << "host " << i;
        EXPECT_EQ(RoundOf(i)->qualified, 6) << "host " << i;
    }
}

TEST_F(OnlineRound, AnEliminatedClientGoesStraightToTheLobbyAndTheNextRoundIsFull) { OneEliminatedInRoundZero(2); }

// The master client eliminated: it leaves for the lobby, and the next master client takes the room on.
TEST_F(OnlineRound, AnEliminatedMasterClientGoesStraightToTheLobbyAndTheRoomGoesOn) { OneEliminatedInRoundZero(0); }

// Only the master client's count is taken: a forged "QualifiedRPC" from another client changes
// no count anywhere.
TEST_F(OnlineRound, AForgedQualifiedCountFromAnotherClientChangesNoCount) {
    ThreeOnTheCourse();
    ASSERT_TRUE(RunUntil([&] { return RoundOf(2)->gameState == RoundOf(2)->GameInProgress; }, 10));
    {
        Host::Scope scope(H(1));
        GameManagerPUN::Instance->GetComponent<NetworkView>()->RPC(GameManagerPUN::qualifiedRPC, RpcTarget::Others, 15);
    }
    Step(10);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(RoundOf(i)->qualified, 0) << "host " << i;
        EXPECT_NE(RoundOf(i)->gameState, RoundOf(i)->GameEnd) << "host " << i;
    }
    // The master client's own count goes through.
    BotsFinish(0, 2);
    ASSERT_TRUE(RunUntil([&] { return RoundOf(1)->qualified == 1; }, 2));
    EXPECT_EQ(RoundOf(0)->qualified, 2);
}

// A spawn position off the course's spawn points, or an answer to another client's request,
// places nothing; a point the room gave someone else is refused and the client asks again.
TEST_F(OnlineRound, OnlyAFreeSpawnPointOfferedToThisClientPlacesItsCharacter) {
    ThreeOnTheCourse();
    ASSERT_TRUE(RunUntil([&] { return AllCharactersEverywhere(3); }, 5));
    Player* bobs = OwnPlayer(1);
    ASSERT_TRUE(bobs);
    {
        Host::Scope scope(H(1));
        Client(1).Destroy(bobs->gameObject());
    }
    ASSERT_TRUE(RunUntil([&] { return Count<Player>(0) == 2 && Count<Player>(1) == 2; }, 2));

    Host::Scope scope(H(1));
    auto* view = GameManagerPUN::Instance->GetComponent<NetworkView>();
    const int ann = Client(0).LocalActorNumber();
    const int bob = Client(1).LocalActorNumber();
    const Vec3 free = RoundOf(1)->freeSpawnPoints.front()->position();
    auto offer = [&](Vec3 at, int asker) {
        view->Receive(ann, GameManagerPUN::receiveSpawnPositionRPC,
                      {NetValue(at.x), NetValue(at.y), NetValue(at.z), NetValue(int32_t{asker})});
    };
    offer({1e6f, 0, 0}, bob);                   // off the course
    offer(free, Client(2).LocalActorNumber());  // for someone else
    EXPECT_EQ(Count<Player>(1), 2);
    offer(free, bob);  // free here, but Ann never reserved it: Bob asks again
    EXPECT_EQ(Count<Player>(1), 2);
    ASSERT_TRUE(RunUntil([&] { return Count<Player>(0) == 3 && Count<Player>(1) == 3 && Count<Player>(2) == 3; }, 2));
    int mine = 0;
    for (Player* p : H(1).FindObjectsOfType<Player>()) mine += p->IsMinePlayer();
    EXPECT_EQ(mine, 1);
}


// A booster item is used up on every client when a person's character runs through it, but only
// that person's own client fills its bar: the copies elsewhere start nothing on their switched-off
// bars.
TEST_F(OnlineRound, ABoosterTakenByAPersonFillsOnlyTheirOwnBarAndIsGoneEverywhere) {
    ThreeOnTheCourse();
    ASSERT_TRUE(RunUntil([&] { return RoundOf(1)->gameState == RoundOf(1)->GameInProgress; }, 10));
    Player* bobs = OwnPlayer(1);
    ASSERT_TRUE(bobs);
    auto boosters = [&](size_t i) { return H(i).FindObjectsOfType<PowerBooster>().size(); };
    const size_t before = boosters(0);
    ASSERT_GT(before, 0u);
    ASSERT_EQ(boosters(1), before);
    {
        Host::Scope scope(H(1));
        PowerBooster* item = H(1).FindObjectOfType<PowerBooster>();
        bobs->transform().SetPosition(item->transform().position());
        bobs->body()->SetVelocity(Vec3::Zero());
    }
    ASSERT_TRUE(RunUntil([&] { return boosters(0) < before && boosters(1) < before && boosters(2) < before; }, 3))
        << "the item must go on every client as Bob's character and its copies pass through it";
    EXPECT_TRUE(bobs->allowBoost()) << "Bob's own bar is full";
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(H(i).log().Contains("couldn't be started")) << "host " << i;
        if (i == 1) continue;
        for (Player* p : H(i).FindObjectsOfType<Player>())
            EXPECT_FALSE(p->allowBoost()) << "host " << i << ": a copy's bar stays as it was";
    }
}
}  // namespace
}  // namespace online_test

namespace online_test {
namespace {

// The barrels of a course are the room's: the master client steers them, the others show where
// the master's are.
TEST_F(OnlineRound, TheMasterClientSteersTheBarrelsAndTheOthersFollowTheirPlacement) {
    ThreeOnTheCourse();
    {
        Host::Scope scope(H(0));
        Client(0).LoadLevel("Level_5_hex");
    }
    ASSERT_TRUE(RunUntil([&] { return Scene(1) == "Level_5_hex" && Scene(2) == "Level_5_hex"; }, 10));
    auto barrel = [&](size_t i) -> Transform& { return H(i).FindObjectOfType<Barrels>()->transform(); };
    ASSERT_TRUE(H(0).FindObjectOfType<Barrels>());
    Step(120);
    const float startX = barrel(0).position().x;
    Step(120);
    EXPECT_GT(std::abs(barrel(0).position().x - startX), 1.0f) << "the master client's barrel runs";
    for (size_t i : {size_t{1}, size_t{2}}) {
        EXPECT_LT((barrel(i).position() - barrel(0).position()).Magnitude(), 1.5f) << "host " << i;
        auto* agent = H(i).FindObjectOfType<Barrels>()->GetComponent<NavMeshAgent>();
        ASSERT_TRUE(agent);
        EXPECT_FALSE(agent->hasPath()) << "a copy is not steered here";
    }
}

}  // namespace
}  // namespace online_test

#include "game/economy/IronSourceManager.h"

namespace online_test {
namespace {

// An interstitial pauses a client (the app stops while the advert is on screen) while its master
// client quits, having taken the room on to the next course or before it could. Once the advert
// is over the client follows the room there, as do the others, and the round there starts; the
// finished round is never started again.
TEST_F(OnlineRound, AClientPausedByAnAdvertFollowsTheRoomOnWhenTheMasterClientQuitsMeanwhile) {
    for (bool masterTookTheRoomOn : {true, false}) {
        SCOPED_TRACE(masterTookTheRoomOn ? "the master client loaded the next course" : "it quit before");
        games.clear();
        ThreeOnTheCourse();
        // Only Bob's game shows adverts.
        {
            Host::Scope scope(H(1));
            H(1).FindObjectOfType<GameValuesManager>()->gameObject().AddComponent<IronSourceManager>();
        }
        ASSERT_TRUE(AllThreeRacing());
        // Everyone qualifies: each person's own character, then twelve of the master client's bots.
        for (size_t i = 0; i < 3; ++i)
            for (Player* p : H(i).FindObjectsOfType<Player>())
                if (p->IsMinePlayer()) IntoTheFinish(i, *p, static_cast<float>(i) - 1);
        Step(10);
        BotsFinish(0, 12);
        ASSERT_TRUE(EveryRoundEnded(5));
        for (auto& g : games) ASSERT_TRUE(g->roundsEnded[0].playerQualified);
        // A master client that dies now never takes the room on.
        if (!masterTookTheRoomOn) games[0]->running = false;

        // Bob's advert goes up after the round's banner, before the way on (3.5 s after the end), and
        // lasts 5 s.
        Step(60);
        {
            Host::Scope scope(H(1));
            IronSourceManager::Instance->ShowInterstitial();
        }
        Step(1);
        ASSERT_TRUE(H(1).paused());
        if (masterTookTheRoomOn) {
            // It loads the next course and quits as soon as it is there.
            ASSERT_TRUE(RunUntil([&] { return Scene(0) != kCourse; }, 5));
        } else {
            Step(180);  // the others' way on is behind them: they wait for a level load
            ASSERT_EQ(Scene(2), kCourse);
        }
        games[0]->running = false;
        games[0]->host.reset();
        ASSERT_TRUE(H(1).paused()) << "the advert must span the master client's leave";

        ASSERT_TRUE(RunUntil([&] { return !H(1).paused(); }, 10));
        ASSERT_TRUE(RunUntil([&] { return Scene(1) != kCourse && Scene(1) == Scene(2); }, 5))
            << "Bob is on " << Scene(1) << ", Cy on " << Scene(2);
        EXPECT_TRUE(RunUntil([&] { return Client(1).IsMasterClient() || Client(2).IsMasterClient(); }, 2));
        // The round there starts for both, run by the new master client.
        ASSERT_TRUE(RunUntil(
            [&] {
                return RoundOf(1) && RoundOf(2) && RoundOf(1)->gameState == RoundOf(1)->GameInProgress &&
                       RoundOf(2)->gameState == RoundOf(2)->GameInProgress;
            },
            20));
        for (size_t i : {size_t{1}, size_t{2}})
            EXPECT_EQ(games[i]->countdowns.size(), 2u) << "host " << i << ": one countdown on each course";
    }
}

}  // namespace
}  // namespace online_test

namespace online_test {
namespace {

// A client that hears of the round's end and of the room's next course in one go (it was slow, or
// the two came close together) still takes its own way on: qualified, it plays the next round
// there; eliminated, it passes through and leaves for the lobby without playing a round again.
TEST_F(OnlineRound, AClientThatHearsTheNextCourseBeforeItsWayOnStillGoesItsOwnWay) {
    ThreeOnTheCourse();
    ASSERT_TRUE(AllThreeRacing());
    // Ann (the master client) and Bob qualify, Cy does not.
    for (size_t i : {size_t{0}, size_t{1}})
        for (Player* p : H(i).FindObjectsOfType<Player>())
            if (p->IsMinePlayer()) IntoTheFinish(i, *p, static_cast<float>(i));
    ASSERT_TRUE(RunUntil([&] { return RoundOf(1)->qualified == 2 && RoundOf(2)->qualified == 2; }, 3));
    // Bob and Cy stall while Ann's bots fill the quota and Ann takes the room on.
    games[1]->running = games[2]->running = false;
    BotsFinish(0, 13);
    ASSERT_TRUE(RunUntil([&] { return Scene(0) != kCourse; }, 5));
    const std::string next = Scene(0);
    games[1]->running = games[2]->running = true;

    ASSERT_TRUE(RunUntil([&] { return Scene(1) == next && RoundOf(1) && Scene(2) == "Lobby"; }, 10))
        << "Bob is on " << Scene(1) << ", Cy on " << Scene(2);
    ASSERT_EQ(games[1]->roundsEnded.size(), 1u);
    EXPECT_TRUE(games[1]->roundsEnded[0].playerQualified);
    ASSERT_EQ(games[2]->roundsEnded.size(), 1u);
    EXPECT_FALSE(games[2]->roundsEnded[0].playerQualified);
    // Bob plays round 2 (15 start, 10 qualify) with Ann; Cy never started another round.
    ASSERT_TRUE(RunUntil([&] { return RoundOf(1)->gameState == RoundOf(1)->GameInProgress; }, 20));
    for (size_t i : {size_t{0}, size_t{1}}) {
        Host::Scope scope(H(i));
        EXPECT_EQ(RoundOf(i)->QualifyingPlaces(), 10) << "host " << i;
    }
    EXPECT_EQ(games[2]->countdowns.size(), 1u);
    EXPECT_FALSE(Client(2).InRoom());
}

}  // namespace
}  // namespace online_test

namespace online_test {
namespace {

// Each client looks through the course's loading camera until its own character exists, and only then.
TEST_F(OnlineRound, EachClientWaitsBehindTheLoadingCameraUntilItsOwnCharacterExists) {
    ThreeOnTheCourse();
    bool waited = false;
    auto check = [&] {
        bool allOwn = true;
        for (size_t i = 0; i < 3; ++i) {
            auto* cover = H(i).FindObjectOfType<LoadingCamera>(true);
            if (!cover) {
                ADD_FAILURE() << "no loading camera on host " << i;
                return true;
            }
            bool own = false;
            for (Player* p : H(i).FindObjectsOfType<Player>()) own = own || p->IsMinePlayer();
            if (!own) {
                waited = true;
                EXPECT_TRUE(cover->gameObject().activeSelf()) << "host " << i << " has no character yet";
            }
            allOwn = allOwn && own && !cover->gameObject().activeSelf();
        }
        return allOwn;
    };
    EXPECT_TRUE(RunUntil(check, 5));
    EXPECT_TRUE(waited) << "some client waited for its character";
}

}  // namespace
}  // namespace online_test
