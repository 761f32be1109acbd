#pragma once

#include <string>
#include <string_view>

#include "engine/services/ParameterMap.h"
#include "game/analytics/BaseAnalyticsManager.h"

// Reports the game's events to the install-attribution service, every value as text. It sends
// without a readiness check: the service queues what it gets.
class AppsFlyerManager : public BaseAnalyticsManager {
public:
    static TextParameters CreateSingleParameterDictionary(const std::string& key, const std::string& obj);

    void LogBuySkin(int id) override;
    void LogBuyPurshase(const Product& product) override;
    void LogClickAddCoins() override;
    void LogEventLogin() override;
    void LogEventPurchase() override;
    void LogLevelEndEvent(int id) override;
    void LogLevelLoadEvent(int id) override;
    void LogLevelStartEvent(int id) override;
    void LogLevelUpEvent() override;
    void LogRateUsClick() override;
    void LogTutorialEnd() override;
    void LogTutorialStart() override;


private:
    static void Send(std::string_view eventName, const TextParameters* parameters = nullptr);
    static void SendWithId(std::string_view eventName, const char* key, int id);
};
