#pragma once

#include <functional>
#include <vector>

#include "engine/Engine.h"
#include "game/analytics/BaseAnalyticsManager.h"
#include "game/analytics/IAnalyticsEvents.h"

// The one way the game reports an event: each report goes to every back-end of the list, in
// list order. A back-end that fails on an event is logged and the ones after it still get it.
class AnalyticsEventsManager : public Component, public IAnalyticsEvents {
public:
    static inline InstanceSlot<AnalyticsEventsManager> Instance;

    std::vector<Ref<BaseAnalyticsManager>> analyticsManagers;

    void LogEventLogin() override;
    void LogEventPurchase() override;
    void LogLevelEndEvent(int id) override;
    void LogLevelLoadEvent(int id) override;
    void LogLevelStartEvent(int id) override;
    void LogLevelUpEvent() override;
    void LogTutorialStart() override;
    void LogTutorialEnd() override;
    void LogRateUsClick() override;
    void LogClickAddCoins() override;
    void LogBuySkin(int id) override;
    void LogBuyPurshase(const Product& product) override;

    // The game flow's level events: the training course reports tutorial events instead, and a
    // scene that is not a course reports nothing.
    void LogLevelStartEvent();
    void LogLevelEndEvent();
    void LogLevelLoadEvent();
    // Calls `action` with the active course's level id, when there is an action and the id is 0 or more.
    void LogLevelEvent(const std::function<void(int)>& action);

    static void Fields(FieldSet<AnalyticsEventsManager>& f) {
        f.Field("analyticsManagers", &AnalyticsEventsManager::analyticsManagers);
    }

    void Awake() override;
    void OnDestroy() override;

private:
    template <typename Report>
    void ToEveryBackEnd(const char* event, Report report);

    uint64_t _levelLoadListener = 0;  // hears the flow ask for the next round
};
