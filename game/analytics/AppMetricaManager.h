#pragma once

#include <string>
#include <string_view>

#include "engine/services/ParameterMap.h"
#include "game/analytics/BaseAnalyticsManager.h"

// Reports the game's events to the mobile app analytics service, ids as numbers.
class AppMetricaManager : public BaseAnalyticsManager {
public:
    // The service's client is there; without it every report is dropped.
    bool IsAppMetricaAvailable() const;

    static AnalyticsParameters CreateSingleParameterDictionary(const std::string& key, AnalyticsValue obj);
    // Without parameters when `parameters` is null.
    void ReportEvent(std::string_view eventName, const AnalyticsParameters* parameters = nullptr);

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
    void ReportLevel(std::string_view eventName, int id);
};
