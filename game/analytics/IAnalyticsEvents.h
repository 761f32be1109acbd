#pragma once

#include "engine/services/Product.h"

// The game's analytics vocabulary: one operation per event. Each back-end says what its service
// receives for it; call sites name the event once, through the fan-out.
class IAnalyticsEvents {
public:
    virtual ~IAnalyticsEvents() = default;
    virtual void LogEventLogin() = 0;
    virtual void LogEventPurchase() = 0;
    virtual void LogLevelEndEvent(int id) = 0;
    virtual void LogLevelLoadEvent(int id) = 0;
    virtual void LogLevelStartEvent(int id) = 0;
    virtual void LogLevelUpEvent() = 0;
    virtual void LogTutorialStart() = 0;
    virtual void LogTutorialEnd() = 0;
    virtual void LogRateUsClick() = 0;
    virtual void LogClickAddCoins() = 0;
    // `id`: the skin index.
    virtual void LogBuySkin(int id) = 0;
    // The product as the purchase service completed it.
    virtual void LogBuyPurshase(const Product& product) = 0;
};
