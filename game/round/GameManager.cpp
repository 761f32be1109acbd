#include "game/round/GameManager.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "engine/audio/Sound.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/ui/TextPop.h"
#include "game/analytics/AnalyticsEventsManager.h"
#include "game/camera/CameraController.h"
#include "game/characters/BotMovement.h"
#include "game/characters/Player.h"
#include "game/economy/IronSourceManager.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameSceneManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/SoundNames.h"
#include "game/flow/TutorialManager.h"
#include "game/round/RoundRoom.h"
#include "game/ui/TutorialRewardPopup.h"


namespace {

template <typename T>
bool Contains(const std::vector<Ref<T>>& list, const T& item) {
    return std::any_of(list.begin(), list.end(), [&](const Ref<T>& entry) { return entry.Get() == &item; });
}

RoundRoom* RoundSync() { return RoundRoom::Find(); }

}  // namespace

// --- course start

void GameManager::Awake() {
    stumbled.Add([this](bool mine) { CountStumble(mine); });
    respawned.Add([this](bool mine) { CountRespawn(mine); });
    playerFinished.Add([this](Player& player) { PlayerHasQualified(player); });
    botFinished.Add([this](BotMovement& bot) { BotHasQualified(bot); });
    botFinishedElsewhere.Add([this](BotMovement& bot) { BotCountedByMaster(bot); });
}

void GameManager::Start() {
    if (_authoredSpawnPoints.empty()) _authoredSpawnPoints = spawnPoints;
    GameObject* timerObject = GameObject::Find(kTimerTextName);
    timerText = timerObject ? timerObject->GetComponent<Text>() : nullptr;
    if (!timerText) Debug::Log("No timer text found");

    GameValuesManager* values = GameValuesManager::Instance.Get();
    if (!values) {
        Debug::LogError("GameManager: there is no GameValuesManager, so no round is started");
    } else {
        if (values->round < 0 || values->round >= static_cast<int>(maxQualified.size()))
            Debug::LogError(
                fmt::format("GameManager: round {} has no row in the round tables; the final "
                            "round's row is used",
                            values->round));
        if (values->round > 0) {
            // A room's host has no character to qualify: it carries the room on to its end.
            if (values->isOffline || values->CheckIfQualified() || NetworkClient::Current().IsRoomHost()) {
                values->ResetValues(values->round);
            } else if (RoundRoom* sync = RoundSync()) {
                sync->LeaveRoom();
            } else {
                Debug::LogError("GameManager: there is no GameManagerPUN to leave the room with");
            }
        }
    }

    if (timerText) timerText->text = FormatRaceTime(std::chrono::milliseconds(0));

    if (values && values->isOffline) {
        // The local player counts as one.
        if (allowBots) SpawnBots(1);
        SpawnAPlayer(false, Vec3::Zero());
        StartTheGame();
    }

    Show(QualifiedCelebration, false);
    Show(EliminatedCelebration, false);
    Time::SetTargetFrameRate(kTargetFrameRate);
    if (qualifiedText) qualifiedText->text = fmt::format("0/{}", QualifyingPlaces());
    else Debug::LogWarning("GameManager: qualifiedText is not set");
    if (countdownText) countdownText->gameObject().SetActive(false);
    else Debug::LogWarning("GameManager: countdownText is not set");
}

// --- countdown and timer

void GameManager::StartTheGame() {
    gameState = GameCountdown;
    // A repeated start signal restarts only the countdown; the round is recorded and announced
    // once.
    if (!_started) {
        _started = true;
        const bool training = FindObjectOfType<TutorialManager>() != nullptr;
        if (GameValuesManager::Instance) GameValuesManager::Instance->RoundStarted(training);
        const int people = PeopleInRound();
        GameEvents::Current().roundStarted.Invoke({SceneManager::GetActiveSceneName(), RoundIndex(), GetMaxQualified(),
                                                   QualifyingPlaces(), training, people,
                                                   static_cast<int>(FindObjectsOfType<BotMovement>().size())});
    }
    // Started again (a new master client sends the signal once more): one count at a time.
    if (_countdown) StopRoutine(_countdown);
    _countdown = StartRoutine(Countdown());
    if (Player* player = FindLocalPlayer()) localPlayer = player;
}

Routine GameManager::Countdown() {
    co_await Wait(kCountdownStep);
    TextPop* pop = countdownText ? countdownText->GetComponent<TextPop>() : nullptr;
    // The first second shows the text as the scene wrote it.
    if (countdownText) countdownText->gameObject().SetActive(true);
    if (pop) pop->Pop(countdownText->text);
    Sound::Play(SoundNames::CountdownTick);
    for (const char* step : {"2", "1", "Go!"}) {
        co_await Wait(kCountdownStep);
        Sound::Play(std::string_view(step) == "Go!" ? SoundNames::CountdownGo : SoundNames::CountdownTick);
        if (pop) pop->Pop(step);
        else if (countdownText) countdownText->text = step;
    }
    if (gameState == GameCountdown) gameState = GameInProgress;
    // A start signal sent again restarts no race.
    if (gameState == GameInProgress && _raceStartedAt < 0) _raceStartedAt = host().clock().time;
    if (AnalyticsEventsManager::Instance) AnalyticsEventsManager::Instance->LogLevelStartEvent();
    // "Go!" leaves a second after the start (a popping text fades itself out).
    co_await Wait(kGoSeconds);
    if (countdownText && !pop && countdownText->text == "Go!") countdownText->gameObject().SetActive(false);
}

void GameManager::Update() {
    // The clock runs only while the local player is still racing. timerIsGoing keeps a second
    // routine from starting each frame, and clearing it ends the loop in UpdateTimer.
    if (gameState == GameInProgress && !localPlayerIsQualified()) {
        if (!timerIsGoing) {
            timerIsGoing = true;
            StartRoutine(UpdateTimer());
        }
    } else {
        timerIsGoing = false;
    }
}

Routine GameManager::UpdateTimer() {
    while (timerIsGoing) {
        // Held at the limit, so a timed-out race reads exactly ten minutes.
        elapsedTime = std::min(elapsedTime + Time::deltaTime(), kRaceTimeLimit);
        timePlaying = std::chrono::milliseconds(std::llround(static_cast<double>(elapsedTime) * 1000.0));
        if (timerText) timerText->text = FormatRaceTime(timePlaying);
        if (elapsedTime >= kRaceTimeLimit) EndTheGame();
        co_await NextFrame();
    }
}

// Cuts to hundredths without rounding: 83456 ms gives 1 minute, 23 seconds and 456 / 10 = 45, so
// "01:23.45". Negative times read as zero, and minutes start again at 00 after an hour.
std::string GameManager::FormatRaceTime(std::chrono::milliseconds time) {
    const long long total = std::max<long long>(time.count(), 0);
    const long long minutes = total / 60000 % 60;
    const long long seconds = total / 1000 % 60;
    const long long hundredths = total % 1000 / 10;
    return fmt::format("{:02}:{:02}.{:02}", minutes, seconds, hundredths);
}

// --- the finish

void GameManager::PlayerHasQualified(Player& player) {
    // A room's host counts another client's finish only when its referee saw it.
    if (!player.isMinePlayer && !IsOffline() && NetworkClient::Current().IsRoomHost()) {
        QualificationClaim claim{&player.gameObject()};
        GameEvents::Current().qualificationClaimed.Invoke(claim);
        if (claim.refused) return;
    }
    // Once the round is over nobody qualifies any more, however the round ended.
    if (gameState != GameEnd && qualified < QualifyingPlaces() && !Contains(playersQualified, player)) {
        const bool mine = player.isMinePlayer;
        if (mine) {
            if (GameValuesManager::Instance) GameValuesManager::Instance->Qualified(qualified + 1);
            else Debug::LogError("GameManager: there is no GameValuesManager to record the place in");
            // The camera outlives the character: it left the character when it started.
            StartRoutine(Celebrate(dynamic_cast<CameraController*>(player.GetPlayerCamera())));
            for (BotMovement* bot : FindObjectsOfType<BotMovement>()) bot->Finish();
        }
        playersQualified.emplace_back(&player);
        qualified += 1;
        AnnounceQualified(mine, player.gameObject());
        // Gone from every client: its last steps may never reach the others, so it says it finished.
        player.Finished(mine);
        if (mine) player.Destroy();
    }
    CheckQualifiers();
}

void GameManager::BotHasQualified(BotMovement& bot) {
    // In a room only the master client counts bots, and passes its count on.
    if (!IsOffline()) {
        if (!NetworkClient::Current().IsMasterClient()) return;
        if (RoundRoom* sync = RoundSync()) sync->Qualified(qualified);
    }
    if (CountBot(bot)) bot.Finished(true);
    CheckQualifiers();
}

void GameManager::BotCountedByMaster(BotMovement& bot) {
    // The master client's count came just before, as it comes before each bot it counts.
    CountBot(bot);
    CheckQualifiers();
}

bool GameManager::CountBot(BotMovement& bot) {
    if (gameState == GameEnd || qualified >= QualifyingPlaces() || Contains(botsQualified, bot)) return false;
    botsQualified.emplace_back(&bot);
    StartRoutine(HideBotLater(&bot));
    qualified += 1;
    AnnounceQualified(false, bot.gameObject());
    return true;
}

// The received count replaces this client's own. GameManagerPUN has already checked that it lies
// between 0 and the number of places.
void GameManager::SetQualified(int newQualified) {
    qualified = newQualified;
    CheckQualifiers();
}

void GameManager::CheckQualifiers() {
    // The round's count stands once it ended: the round number moves on during the way on, and a
    // runner still arriving would show the count over the next round's quota.
    if (gameState == GameEnd) return;
    const int places = QualifyingPlaces();
    if (qualifiedText) qualifiedText->text = fmt::format("{}/{}", qualified, places);
    if (qualified == places && gameState != GameEnd) EndTheGame();
}

Routine GameManager::Celebrate(Ref<CameraController> camera) {
    const int place = GameValuesManager::Instance ? GameValuesManager::Instance->place : 0;
    ShowBanner(QualifiedCelebration, place > 0 ? fmt::format("Qualified \u2014 {}!", Ordinal(place)) : "Qualified!");
    co_await Wait(kCelebrationSeconds);
    if (camera) camera->StartSpectating();
    else Debug::LogWarning("GameManager: the qualified player had no camera to spectate with");
    Show(QualifiedCelebration, false);
}

std::string GameManager::Ordinal(int place) {
    const int tens = place % 100;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                         : place % 10 == 1          ? "st"
                         : place % 10 == 2          ? "nd"
                         : place % 10 == 3          ? "rd"
                                                    : "th";
    return fmt::format("{}{}", place, suffix);
}

Routine GameManager::HideBotLater(Ref<BotMovement> bot) {
    co_await Wait(kBotHideDelay);
    if (!bot) co_return;
    // A room's bot goes from every client as it goes from the one driving it (the master client
    // then); the others wait for that.
    if (IsOffline()) bot->gameObject().SetActive(false);
    else if (bot->IsLocallyControlled()) NetworkClient::Current().Destroy(bot->gameObject());
}

// --- round end

void GameManager::CountStumble(bool byLocalPlayer) {
    // The local player's stumbles are part of the total: two by bots and one by the player give 3
    // and 1. Respawns are counted the same way.
    ++_figures.stumbles;
    if (byLocalPlayer) ++_figures.playerStumbles;
}

void GameManager::CountRespawn(bool byLocalPlayer) {
    ++_figures.respawns;
    if (byLocalPlayer) ++_figures.playerRespawns;
}

float GameManager::RaceClock() const {
    // The HUD's timer stops when the local player qualifies; the race goes on for the others. The
    // frame's clock, also in a physics step (where the finish sees a runner): the report's.
    if (_raceStartedAt < 0) return 0;
    return std::min(static_cast<float>(host().clock().time - _raceStartedAt), kRaceTimeLimit);
}

void GameManager::AnnounceQualified(bool mine, const GameObject& runner) {
    const float now = RaceClock();
    if (_figures.firstFinish < 0) _figures.firstFinish = now;
    _figures.lastQualifier = now;
    GameEvents::Current().characterQualified.Invoke(
        {SceneManager::GetActiveSceneName(), RoundIndex(), qualified, mine, &runner});
}

void GameManager::EndTheGame() {
    if (_ending) return;
    _ending = true;
    GameValuesManager* values = GameValuesManager::Instance.Get();
    if (values) values->AddCountFinishLevels(1);
    const bool through = localPlayerIsQualified();
    RoundEnded ended{
        SceneManager::GetActiveSceneName(),   RoundIndex(), QualifyingPlaces(), qualified, RaceClock(), through,
        through && values ? values->place : 0};
    ended.stumbles = _figures.stumbles;
    ended.respawns = _figures.respawns;
    ended.firstFinish = _figures.firstFinish;
    ended.lastQualifier = _figures.lastQualifier;
    ended.playerStumbles = _figures.playerStumbles;
    ended.playerRespawns = _figures.playerRespawns;
    GameEvents::Current().roundEnded.Invoke(ended);
    StartRoutine(EndingRoutine());
}

void GameManager::OnDestroy() {
    // The course went before the way on was taken: the room's master client took everyone on to
    // its next course during the end-of-round pause. The round is behind this client all the
    // same: the next course starts the next round, where an eliminated client leaves the room.
    if (_ending && !_wentOn && !IsOffline()) {
        // These are the steps EndingRoutine takes after WayOn. WayOn sets the same flag, so a
        // client that went on normally does not advance the round again here.
        _wentOn = true;
        if (GameValuesManager::Instance) GameValuesManager::Instance->NextRound();
        if (AnalyticsEventsManager::Instance) AnalyticsEventsManager::Instance->LogLevelEndEvent();
    }
}

Routine GameManager::EndingRoutine() {
    // The master client's count is the room's last word on the round.
    if (!IsOffline() && NetworkClient::Current().IsMasterClient())
        if (RoundRoom* sync = RoundSync()) sync->Qualified(qualified);
    gameState = GameEnd;
    if (!localPlayerIsQualified()) ShowBanner(EliminatedCelebration, "Eliminated!");
    // Out of the room at once: the room's next course is not for an eliminated client, and its
    // place is free when the master client fills that course. The lobby comes after the pause.
    if (!IsOffline() && !localPlayerIsQualified() && !NetworkClient::Current().IsMasterClient())
        if (RoundRoom* sync = RoundSync()) sync->LeaveRoomBeforeTheLobby();
    // In the order a player takes it in: how the round went, an advert, the standings and what
    // comes next, then the next course. The app stands still while an advert is on screen, so the
    // next frame is the first after it.
    co_await Wait(kBannerSeconds);
    ShowInterstitialBetweenRounds();
    co_await NextFrame();
    GameEvents::Current().roundSummaryDue.Invoke();
    co_await Wait(kWayOnDelay - kBannerSeconds);
    WayOn();
    if (GameValuesManager::Instance) GameValuesManager::Instance->NextRound();
    if (AnalyticsEventsManager::Instance) AnalyticsEventsManager::Instance->LogLevelEndEvent();
}

void GameManager::ShowInterstitialBetweenRounds() {
    if (!IronSourceManager::Instance) return;
    // The training course is known by its scene name, or by its tutorial where a test course plays it.
    const bool tutorial = (GameSceneManager::Instance && GameSceneManager::Instance->IsTutorial()) ||
                          FindObjectOfType<TutorialManager>() != nullptr;
    // A won final offers a rewarded video to double its reward on the placement screen: no
    // interstitial beside it.
    const bool doublingAhead = IsFinalRound() && localPlayerIsQualified() &&
                               IronSourceManager::Instance->IsRewardedVideoAvailable();
    if (!tutorial && !doublingAhead) IronSourceManager::Instance->ShowInterstitial();
}

void GameManager::WayOn() {
    _wentOn = true;
    GameValuesManager* values = GameValuesManager::Instance.Get();
    GameSceneManager* scenes = GameSceneManager::Instance.Get();
    const bool wentThrough = localPlayerIsQualified();

    if (wentThrough && IsFinalRound()) {
        if (values) values->GameEnded();
        else Debug::LogError("GameManager: there is no GameValuesManager to show the placement with");
        return;
    }
    if (!scenes) {
        Debug::LogError("GameManager: there is no GameSceneManager to go on with");
        return;
    }

    if (IsOffline()) {
        if (!wentThrough) {
            scenes->LoadLobby();
        } else if (FindObjectOfType<TutorialManager>()) {
            // The training course ends with its reward; claiming it leads to the lobby.
            if (UI::Popups::TutorialRewardPopup::Instance) {
                UI::Popups::TutorialRewardPopup::Instance->Show();
            } else {
                Debug::LogError("GameManager: there is no tutorial reward popup; going back to the lobby");
                scenes->LoadLobby();
            }
        } else {
            scenes->LoadNextRound();
        }
        return;
    }

    // A room's host takes the room on after every round but the last; after the last it stays
    // until the room's people have left it, and the server ends the room.
    if (NetworkClient::Current().IsRoomHost()) {
        if (!IsFinalRound()) scenes->LoadNextRound();
        return;
    }
    // After the final round there is no next course: the room ends as everyone leaves it.
    if (IsFinalRound()) {
        if (RoundRoom* sync = RoundSync()) sync->LeaveRoom();
        else scenes->LoadLobby();
        return;
    }
    // A qualified master client takes the whole room on; the others follow its level load. An
    // eliminated one leaves instead: the next master client takes the room on (BecameMasterClient).
    // A client that became master client after the old one had already sent the room on follows too.
    if (wentThrough && NetworkClient::Current().IsMasterClient() && !RoomMovedOn()) {
        scenes->LoadNextRound();
    } else if (!wentThrough) {
        if (RoundRoom* sync = RoundSync()) sync->LeaveRoom();
        else Debug::LogError("GameManager: there is no GameManagerPUN to leave the room with");
    }
}

// True when the room already names a level other than the scene running here, so the next course
// has been chosen and this client only has to follow. An empty level means none has been named.
bool GameManager::RoomMovedOn() const {
    const NetRoom* room = NetworkClient::Current().CurrentRoom();
    return room && !room->level.empty() && room->level != SceneManager::GetActiveSceneName();
}

// Covers the case where the old master client left after this client's WayOn but before sending
// the room on; the qualified clients would otherwise wait for a load that never comes. An
// eliminated client is leaving and must not load anything.
void GameManager::BecameMasterClient() {
    // Before the way on, WayOn itself asks who the master client is.
    if (!_wentOn || IsOffline() || IsFinalRound() || !localPlayerIsQualified() || RoomMovedOn()) return;
    Debug::Log("GameManager: master client after the way on; taking the room on");
    if (GameSceneManager::Instance) GameSceneManager::Instance->LoadNextRound();
    else Debug::LogError("GameManager: there is no GameSceneManager to go on with");
}

// --- restart

void GameManager::Restart() { StartRoutine(RestartRoutine()); }

Routine GameManager::RestartRoutine() {
    if (countdownText) {
        countdownText->gameObject().SetActive(false);
        countdownText->gameObject().SetActive(true);
        countdownText->text = "Restarting...";
    }
    co_await Wait(kRestartDelay);
    // Loading the scene afresh resets the course; the round number in GameValuesManager is not
    // touched here.
    SceneManager::LoadScene(SceneManager::GetActiveSceneName());
}

// --- lookups

int GameManager::GetRandomNumber(int min, int max) { return Random::Range(min, max); }

int GameManager::RoundIndex() const { return GameValuesManager::Instance ? GameValuesManager::Instance->round : 0; }

// Keeps the round inside the tables: with five rows, say, round 7 reads row 4 and round -1 reads
// row 0.
size_t GameManager::RoundRow() const {
    return static_cast<size_t>(std::clamp(RoundIndex(), 0, static_cast<int>(maxQualified.size()) - 1));
}

// Despite the name, this is the size of the field that starts the round, which SpawnBots fills up
// to. The number that go through comes from QualifyingPlaces.
int GameManager::GetMaxQualified() const { return maxRoundBeforeQualified[RoundRow()]; }

int GameManager::QualifyingPlaces() const { return maxQualified[RoundRow()]; }

// Compares places, not row numbers, so the last value of maxQualified must not occur in an earlier
// row, or that round would count as final too.
bool GameManager::IsFinalRound() const { return QualifyingPlaces() == maxQualified.back(); }

bool GameManager::IsOffline() const {
    // Without the game values there is no room either.
    return !GameValuesManager::Instance || GameValuesManager::Instance->isOffline;
}

// Asks the recorded result and not localPlayer, because the character is destroyed as soon as it
// finishes.
bool GameManager::localPlayerIsQualified() const {
    return GameValuesManager::Instance && GameValuesManager::Instance->CheckIfQualified();
}

void GameManager::ShowBanner(const Ref<GameObject>& banner, const std::string& title) {
    if (!banner) return;
    Show(banner, true);
    if (auto* pop = banner->GetComponentInChildren<TextPop>()) pop->Pop(title);
    else if (auto* text = banner->GetComponentInChildren<Text>()) text->text = title;
}

// An unset object is skipped, and one already in the wanted state is left alone.
void GameManager::Show(const Ref<GameObject>& object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}
