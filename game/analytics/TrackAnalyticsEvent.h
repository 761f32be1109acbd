#pragma once

#include "engine/Engine.h"
#include "game/analytics/IAnalyticsEvents.h"

// Reports an event from a button or another scene event, through the fan-out when there is one.
// The level operations take their id as given: no tutorial substitution, no id filter.
class TrackAnalyticsEvent : public Component, public IAnalyticsEvents {
public:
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

    // Every operation but the purchase, whose product no scene event carries.
    static void Fields(FieldSet<TrackAnalyticsEvent>& f) {
        f.Method("LogEventLogin", &TrackAnalyticsEvent::LogEventLogin);
        f.Method("LogEventPurchase", &TrackAnalyticsEvent::LogEventPurchase);
        f.Method("LogLevelEndEvent", &TrackAnalyticsEvent::LogLevelEndEvent);
        f.Method("LogLevelLoadEvent", &TrackAnalyticsEvent::LogLevelLoadEvent);
        f.Method("LogLevelStartEvent", &TrackAnalyticsEvent::LogLevelStartEvent);
        f.Method("LogLevelUpEvent", &TrackAnalyticsEvent::LogLevelUpEvent);
        f.Method("LogTutorialStart", &TrackAnalyticsEvent::LogTutorialStart);
        f.Method("LogTutorialEnd", &TrackAnalyticsEvent::LogTutorialEnd);
        f.Method("LogRateUsClick", &TrackAnalyticsEvent::LogRateUsClick);
        f.Method("LogClickAddCoins", &TrackAnalyticsEvent::LogClickAddCoins);
        f.Method("LogBuySkin", &TrackAnalyticsEvent::LogBuySkin);
    }
};
