#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/HostSystem.h"
#include "engine/core/Vec3.h"

class GameObject;

// What just happened in the game, announced once by the component that decided it, so that the
// app's report and progress lines, and tests, follow the game without working its facts out again.
// One set per host (a host system): GameEvents::Current() while a host runs.

// A round's countdown began.
struct RoundStarted {
    std::string course;  // the course scene
    int round = 0;       // 0 for the first round, as GameValuesManager counts
    int runners = 0;     // characters at the start
    int quota = 0;       // characters that qualify
    bool training = false;
    int people = 1;  // characters of people, this client's included (1 offline)
    int bots = 0;    // the bots among the runners
};

// A character reached the finish and counted, in this place (1 = first).
struct CharacterQualified {
    std::string course;
    int round = 0;
    int place = 0;
    bool localPlayer = false;            // this client's own character
    const GameObject* runner = nullptr;  // the character, for the listeners of this call only
};

// This client's camera, spectating, watches another runner: which, and how many were still racing
// to choose from.
struct Spectating {
    const GameObject* runner = nullptr;  // for the listeners of this call only
    int racing = 0;
};

// A character was knocked down, or fell into a dead line and was put back on a checkpoint.
struct CharacterMishap {
    Vec3 position;             // where it went down, or where it was put back
    bool localPlayer = false;  // this client's own character
};

// A round ended: its quota was reached or its race time ran out.
struct RoundEnded {
    std::string course;
    int round = 0;
    int quota = 0;
    int qualified = 0;   // characters counted
    float raceTime = 0;  // seconds of racing
    bool playerQualified = false;
    int place = 0;             // the local player's place; 0 when eliminated
    int stumbles = 0;          // knock-downs of any character on this client
    int respawns = 0;          // returns from a dead line
    float firstFinish = -1;    // race time of the first qualifier; -1 with none
    float lastQualifier = -1;  // race time of the last qualifier counted; -1 with none
    int playerStumbles = 0;    // the local player's own knock-downs
    int playerRespawns = 0;    // and dead-line returns
};

// This client joined a room of the multiplayer service (or created it).
struct RoomJoined {
    std::string room;
    int actor = 0;   // this client's number in the room
    int master = 0;  // the master client's
};

// A run (from leaving the lobby to the return to it) ended, and its reward was paid.
struct RunEnded {
    int place = 0;         // the final round's place; 0 when the run ended without one
    int reward = 0;        // coins paid for it
    bool doubled = false;  // by a rewarded video
    int coins = 0;         // the balance as saved afterwards
};

// The placement screen came up at the end of a won run.
struct PlacementShown {
    int place = 0;
    int reward = 0;
    bool doublingOffered = false;  // a rewarded video was ready to double it
};

// A locked skin was bought with coins.
struct SkinBought {
    int index = 0;
    int price = 0;
    double coins = 0;  // the balance after paying
};

// A completed in-app purchase was granted.
struct PurchaseGranted {
    std::string product;
    std::string transaction;
    double coins = 0;  // coins it granted; 0 for a product that is no coin pack
};

// What flow asks of the folders above it, which hear it and answer in place: flow announces, it
// never calls up. A field left as it was means nobody answered.

// Back in the lobby: the run's reward (0 when there is none) is due. The bank pays it and says
// the balance it saved.
struct RewardDue {
    double amount = 0;
    bool banked = false;
    int32_t balance = 0;
};

// The placement screen is up with this reward; the adverts say whether a video can double it.
struct PlacementOffer {
    GameObject* screen = nullptr;
    double reward = 0;
    bool doublingOffered = false;
};

// On a room's host: another client's character is about to be counted as qualified. The room's
// referee refuses a finish it did not see that character reach.
struct QualificationClaim {
    GameObject* character = nullptr;
    bool refused = false;
};

// The boot sends a first-time player to the training course; the launcher starts it.
struct TrainingRequest {
    bool started = false;
};

class GameEvents final : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Game;
    explicit GameEvents(Host& /*host*/) {}
    static GameEvents& Current();

    Event<const RoundStarted&> roundStarted;
    Event<const CharacterQualified&> characterQualified;
    Event<const Spectating&> spectating;
    Event<const CharacterMishap&> characterKnockedDown;
    Event<const CharacterMishap&> characterRespawned;
    Event<const RoundEnded&> roundEnded;
    // The round's banner and the advert after it are over: the standings are due.
    Event<> roundSummaryDue;
    Event<const RunEnded&> runEnded;
    Event<const PlacementShown&> placementShown;
    Event<const SkinBought&> skinBought;
    Event<const PurchaseGranted&> purchaseGranted;
    Event<const RoomJoined&> roomJoined;
    // This client's own character came into a course (true) or went from it (false).
    Event<bool> localPlayerPresent;
    // The lobby's count of taken places changed: its text ("8/20").
    Event<const std::string&> playersText;

    Event<RewardDue&> rewardDue;
    Event<PlacementOffer&> placementOffered;
    Event<TrainingRequest&> trainingRequested;
    Event<QualificationClaim&> qualificationClaimed;
    // The boot is done: the lobby is reached; true when the training course was played in it.
    Event<bool> bootEnded;
    // The next round's course is asked for, from the course being left.
    Event<> nextRoundRequested;
};
