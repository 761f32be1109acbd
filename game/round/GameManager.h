#pragma once

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "game/characters/Race.h"

class BotMovement;
class CameraController;
class Player;

// The course's round controller: one in every course scene. It places the local player and the
// bots on spawn points, counts down, times the race, counts who reaches the finish against the
// round's quota, ends the round and sends the local player on. Characters, obstacles and cameras
// read gameState (of the Race it is): they act only while it equals GameInProgress; they announce
// their stumbles, respawns and finishes on it, and it counts them. The round's start, each counted
// character and the round's end are announced on GameEvents.
//
// What a course scene gives it:
//   - spawnPoints: at least 20 objects (the start count of round 0), paths like "SpawnPoints/SpawnPoint (0)";
//   - playerTemplate "PlayerCharacter" and botTemplate "BotCharacter";
//   - countdownText and qualifiedText (Text), QualifiedCelebration and EliminatedCelebration
//     (objects shown at the round end), and an object named "TimerText" with a Text;
//     the RoundHud template holds all five: "RoundHud/CountdownText", "RoundHud/QualifiedText",
//     "RoundHud/QualifiedCelebration", "RoundHud/EliminatedCelebration";
//   - allowBots: whether bots race offline;
//   - a Finish volume, a GameManagerPUN on an object of its own (it removes that object offline),
//     and a TutorialManager in the training course only.
// The countdown text's authored content is what shows in the first second of the count.
class GameManager : public Race {
public:
    // --- set in the course scene, then the round's own state
    bool allowBots = false;  // offline only: whether bots race
    float botPace = 1;       // the bots' running speeds are scaled by this
    float elapsedTime = 0;   // seconds of race on this client
    int qualified = 0;       // characters counted as qualified this round
    // By round index 0 to 3; the last row is the final round.
    const std::array<int, 4> maxQualified = {15, 10, 5, 3};
    const std::array<int, 4> maxRoundBeforeQualified = {20, 15, 10, 5};
    std::vector<Ref<Player>> playersQualified;
    std::vector<Ref<BotMovement>> botsQualified;
    // The very same list as spawnPoints: taking a free point takes it out of spawnPoints too, so
    // every client of a room removes the same indices from the same list.
    std::vector<Ref<Transform>>& freeSpawnPoints = spawnPoints;
    std::vector<Ref<Transform>> spawnPoints;
    std::chrono::milliseconds timePlaying{0};  // elapsedTime, as the timer shows it
    Ref<Player> localPlayer;
    bool timerIsGoing = false;
    Ref<Text> countdownText;
    Ref<Text> qualifiedText;
    Ref<Text> timerText;  // the scene object named "TimerText"
    Ref<GameObject> QualifiedCelebration;
    Template playerTemplate;
    Template botTemplate;
    Ref<GameObject> EliminatedCelebration;

    // --- fixed in code
    static constexpr float kRaceTimeLimit = 600;     // seconds of racing before the round ends anyway
    static constexpr float kCountdownStep = 1;       // seconds between the countdown texts
    static constexpr float kGoSeconds = 1;           // "Go!" stays this long after the start
    static constexpr float kCelebrationSeconds = 4;  // the local player's celebration before spectating
    static constexpr float kBotHideDelay = 2;        // a counted bot stays visible this long
    static constexpr float kBannerSeconds = 1.2f;    // the round-end banner alone, before an advert
    static constexpr float kWayOnDelay = 3.5f;       // from the round end to the next scene, an advert aside
    static constexpr float kRestartDelay = 3;
    static constexpr int kTargetFrameRate = 60;
    static constexpr const char* kTimerTextName = "TimerText";

    // The finish reports every entry; a character counts once and only up to the quota.
    void PlayerHasQualified(Player& player);
    void BotHasQualified(BotMovement& bot);
    // On a client that is not the master client: the master client counted this bot.
    void BotCountedByMaster(BotMovement& bot);
    // The countdown: the race starts 4 s later.
    void StartTheGame();
    void SpawnAPlayer(bool spawnAtPosition, Vec3 position);
    // Creates bots until the round's start count is reached; playerCount characters are there already.
    void SpawnBots(int playerCount);
    // A random free spawn point's position; with reserveSpawnPoint the point is taken out.
    Vec3 GetFreeSpawnPosition(bool reserveSpawnPoint);
    void RemoveAFreeSpawnPoint(int index);
    // A room's reservation of the spawn point of that number (its place in the course's spawn
    // list as authored, which no removal shifts); every client applies them in the server's order.
    void RemoveReservedSpawnPoint(int number, int byActor = 0);
    // The actor whose reservation took the spawn point at the position first; -1 for none.
    int ReservedBy(Vec3 position) const;
    bool HasFreeSpawnPoint() const;
    // Whether a position is one of the course's spawn points: a room's spawn position must be.
    bool IsSpawnPosition(Vec3 position) const;
    // Takes over a qualified count and checks for the round end.
    void SetQualified(int newQualified);
    // Characters at the start of the current round.
    int GetMaxQualified() const;
    // This client's character has reached the finish. The game values hold it, as they carry it
    // to the next course.
    bool localPlayerIsQualified() const;
    const std::string& CheckGameStatus() const { return gameState; }
    // This client became the room's master client. Once the way on was taken, a qualified client
    // was only waiting for the old master client's level load: unless the room went on already,
    // it takes the room on itself.
    void BecameMasterClient();
    void Restart();
    int GetRandomNumber(int min, int max);
    // The first Player that is this client's own character, or null.
    Player* FindLocalPlayer() const;
    // The qualifying places of the current round.
    int QualifyingPlaces() const;
    bool IsFinalRound() const;
    // A character went down, or came back from a dead line, for the round's figures.
    void CountStumble(bool byLocalPlayer);
    void CountRespawn(bool byLocalPlayer);
    // "mm:ss.ff", as the race timer shows a time.
    static std::string FormatRaceTime(std::chrono::milliseconds time);
    // "1st", "2nd", "3rd", "11th" …
    static std::string Ordinal(int place);

    static void Fields(FieldSet<GameManager>& f) {
        f.Field("allowBots", &GameManager::allowBots);
        f.Field("botPace", &GameManager::botPace, {0.25f, 2});
        f.Field("spawnPoints", &GameManager::spawnPoints);
        f.Field("countdownText", &GameManager::countdownText);
        f.Field("qualifiedText", &GameManager::qualifiedText);
        f.Field("QualifiedCelebration", &GameManager::QualifiedCelebration);
        f.Field("playerTemplate", &GameManager::playerTemplate);
        f.Field("botTemplate", &GameManager::botTemplate);
        f.Field("EliminatedCelebration", &GameManager::EliminatedCelebration);
        f.Method("Restart", &GameManager::Restart);
    }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct RoundFigures {
        int stumbles = 0, respawns = 0, playerStumbles = 0, playerRespawns = 0;
        float firstFinish = -1, lastQualifier = -1;
    };
    RoundFigures _figures;
    // The round index of the game values, and that index held to the table's rows.
    int RoundIndex() const;
    size_t RoundRow() const;
    void AnnounceQualified(bool mine, const GameObject& runner);
    // Seconds since the race began ("Go!"), for the round's figures; 0 before it.
    float RaceClock() const;
    bool IsOffline() const;
    // A random index of the free list, leaving out points this client has asked the room to
    // reserve and not yet seen taken; -1 when none is left.
    int RandomFreeIndex();
    int SpawnPointNumber(int freeIndex) const;
    // Online: reserves the free point for the room; offline: takes it out at once.
    void TakeFreeSpawnPoint(int freeIndex);
    void SetPace(GameObject& bot) const;
    // The characters of people in the room, or 1 offline.
    int PeopleInRound() const;
    void CheckQualifiers();
    // Counts a bot up to the quota, once; false when it did not count.
    bool CountBot(BotMovement& bot);
    void EndTheGame();
    void WayOn();
    // Online: the room has gone on from this course (the master client's level load came).
    bool RoomMovedOn() const;
    static void Show(const Ref<GameObject>& object, bool shown);
    // Shows a round-end banner with its title popping in.
    static void ShowBanner(const Ref<GameObject>& banner, const std::string& title);

    Routine Countdown();
    Routine UpdateTimer();
    Routine Celebrate(Ref<CameraController> camera);
    Routine HideBotLater(Ref<BotMovement> bot);
    Routine EndingRoutine();
    void ShowInterstitialBetweenRounds();
    Routine RestartRoutine();

    std::vector<Ref<Transform>> _authoredSpawnPoints;  // the course's list before any point was taken
    std::vector<int> _pendingReservations;             // numbers asked for and not yet taken
    std::vector<int> _takenBy;                         // by number: the actor that took it first, or -1
    RoutineHandle _countdown;
    double _raceStartedAt = -1;  // game time of "Go!"
    bool _started = false;       // the round's start was announced: a repeated start signal is not a new round
    bool _ending = false;        // EndTheGame has run: one ending per round
    bool _wentOn = false;        // WayOn has run
};
