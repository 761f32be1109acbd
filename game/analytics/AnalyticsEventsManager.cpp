/*
 * Fans each analytics report out to a list of back-ends and decides what the game flow's level
 * events turn into. Reports that name their level go straight to the fan-out. Those without an id
 * first ask GameSceneManager: a tutorial becomes a tutorial event, or nothing for a load, and a
 * course supplies its id to the overload that takes one. The surviving instance persists across
 * scenes and also reports a load whenever the next round is requested.
 */
#include "game/analytics/AnalyticsEventsManager.h"

#include <exception>

#include <fmt/core.h>

#include "game/flow/GameEvents.h"
#include "game/flow/GameSceneManager.h"

void AnalyticsEventsManager::Awake() {
    // A duplicate leaves before subscribing, so one round request is not reported by two
    // instances.
    if (Instance && Instance.Get() != this) {
        Destroy(gameObject());
        return;
    }
    DontDestroyOnLoad(gameObject());
    Instance = this;
    // The listener tests a Ref instead of using a raw this, so a request arriving after the
    // component is gone does nothing.
    Ref<AnalyticsEventsManager> self = this;
    _levelLoadListener = GameEvents::Current().nextRoundRequested.Add([self] {
        if (self) self->LogLevelLoadEvent();
    });
}

// In a discarded duplicate the id is still 0, because Awake returned before Add.
void AnalyticsEventsManager::OnDestroy() { GameEvents::Current().nextRoundRequested.Remove(_levelLoadListener); }

template <typename Report>
void AnalyticsEventsManager::ToEveryBackEnd(const char* event, Report report) {
    for (const Ref<BaseAnalyticsManager>& ref : analyticsManagers) {
        BaseAnalyticsManager* backEnd = ref.Get();
        if (!backEnd) continue;
        // Inside the loop, so a throw costs one back-end its report and the next still gets its
        // turn.
        try {
            report(*backEnd);
        } catch (const std::exception& e) {
            Debug::LogError(fmt::format("{} on {} failed: {}", event, backEnd->gameObject().name, e.what()));
        }
    }
}

void AnalyticsEventsManager::LogEventLogin() {
    ToEveryBackEnd("LogEventLogin", [](BaseAnalyticsManager& b) { b.LogEventLogin(); });
}
void AnalyticsEventsManager::LogEventPurchase() {
    ToEveryBackEnd("LogEventPurchase", [](BaseAnalyticsManager& b) { b.LogEventPurchase(); });
}
void AnalyticsEventsManager::LogLevelEndEvent(int id) {
    ToEveryBackEnd("LogLevelEndEvent", [id](BaseAnalyticsManager& b) { b.LogLevelEndEvent(id); });
}
void AnalyticsEventsManager::LogLevelLoadEvent(int id) {
    ToEveryBackEnd("LogLevelLoadEvent", [id](BaseAnalyticsManager& b) { b.LogLevelLoadEvent(id); });
}
void AnalyticsEventsManager::LogLevelStartEvent(int id) {
    ToEveryBackEnd("LogLevelStartEvent", [id](BaseAnalyticsManager& b) { b.LogLevelStartEvent(id); });
}
void AnalyticsEventsManager::LogLevelUpEvent() {
    ToEveryBackEnd("LogLevelUpEvent", [](BaseAnalyticsManager& b) { b.LogLevelUpEvent(); });
}
void AnalyticsEventsManager::LogTutorialStart() {
    ToEveryBackEnd("LogTutorialStart", [](BaseAnalyticsManager& b) { b.LogTutorialStart(); });
}
void AnalyticsEventsManager::LogTutorialEnd() {
    ToEveryBackEnd("LogTutorialEnd", [](BaseAnalyticsManager& b) { b.LogTutorialEnd(); });
}
void AnalyticsEventsManager::LogRateUsClick() {
    ToEveryBackEnd("LogRateUsClick", [](BaseAnalyticsManager& b) { b.LogRateUsClick(); });
}
void AnalyticsEventsManager::LogClickAddCoins() {
    ToEveryBackEnd("LogClickAddCoins", [](BaseAnalyticsManager& b) { b.LogClickAddCoins(); });
}
void AnalyticsEventsManager::LogBuySkin(int id) {
    ToEveryBackEnd("LogBuySkin", [id](BaseAnalyticsManager& b) { b.LogBuySkin(id); });
}
void AnalyticsEventsManager::LogBuyPurshase(const Product& product) {
    ToEveryBackEnd("LogBuyPurshase", [&product](BaseAnalyticsManager& b) { b.LogBuyPurshase(product); });
}

namespace {
// A missing manager counts as no tutorial, which sends the caller on to LogLevelEvent, where the
// absence is logged.
bool InTutorial() { return GameSceneManager::Instance && GameSceneManager::Instance->IsTutorial(); }
}  // namespace

void AnalyticsEventsManager::LogLevelStartEvent() {
    if (InTutorial()) LogTutorialStart();
    else LogLevelEvent([this](int id) { LogLevelStartEvent(id); });
}

void AnalyticsEventsManager::LogLevelEndEvent() {
    if (InTutorial()) LogTutorialEnd();
    else LogLevelEvent([this](int id) { LogLevelEndEvent(id); });
}

void AnalyticsEventsManager::LogLevelLoadEvent() {
    if (!InTutorial()) LogLevelEvent([this](int id) { LogLevelLoadEvent(id); });
}

void AnalyticsEventsManager::LogLevelEvent(const std::function<void(int)>& action) {
    if (!GameSceneManager::Instance) {
        Debug::LogError("AnalyticsEventsManager: there is no GameSceneManager to read the level id from");
        return;
    }
    const int id = GameSceneManager::Instance->LevelID();
    // Id 0 is a valid level and is reported; -1 is dropped without a log line.
    if (action && id >= 0) action(id);
}
