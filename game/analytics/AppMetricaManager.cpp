/*
 * Translates each game event into a named report with at most one parameter. The paths meet in
 * ReportEvent, which looks up the service's client and drops the report when there is none; level
 * events get there through ReportLevel, which attaches the id.
 */
#include "game/analytics/AppMetricaManager.h"

#include "engine/services/Services.h"

bool AppMetricaManager::IsAppMetricaAvailable() const { return Services::Current().appAnalytics() != nullptr; }

AnalyticsParameters AppMetricaManager::CreateSingleParameterDictionary(const std::string& key, AnalyticsValue obj) {
    AnalyticsParameters parameters;
    parameters.Set(key, std::move(obj));
    return parameters;
}

// The client is looked up anew on each call, so nothing is cached between reports. `parameters` is
// borrowed: callers pass the address of a local map that lives until this call returns.
void AppMetricaManager::ReportEvent(std::string_view eventName, const AnalyticsParameters* parameters) {
    if (!IsAppMetricaAvailable()) return;
    AppAnalytics& service = *Services::Current().appAnalytics();
    if (parameters) service.ReportEvent(eventName, *parameters);
    else service.ReportEvent(eventName);
}

// LogLevelEndEvent(7) arrives here as "level_end" and leaves with level_id = 7. The int is widened
// to int64_t so that the value goes out as an integer, not as text.
void AppMetricaManager::ReportLevel(std::string_view eventName, int id) {
    const AnalyticsParameters parameters = CreateSingleParameterDictionary("level_id", int64_t{id});
    ReportEvent(eventName, &parameters);
}

void AppMetricaManager::LogBuySkin(int id) {
    const AnalyticsParameters parameters = CreateSingleParameterDictionary("skin_id", int64_t{id});
    ReportEvent("skin_buy", &parameters);
}

// The service is told only that a purchase happened: its one parameter has no value.
void AppMetricaManager::LogBuyPurshase(const Product&) {
    const AnalyticsParameters parameters = CreateSingleParameterDictionary("purchase_buy", std::monostate{});
    ReportEvent("purchase_buy", &parameters);
}

// These strings are the names the service receives. AppsFlyerManager uses the same ones for the
// same events, so renaming one here alone would make the two services' reports differ.
void AppMetricaManager::LogClickAddCoins() { ReportEvent("click_addcoins"); }
void AppMetricaManager::LogEventLogin() { ReportEvent("login"); }
void AppMetricaManager::LogEventPurchase() { ReportEvent("purchase"); }
void AppMetricaManager::LogLevelEndEvent(int id) { ReportLevel("level_end", id); }
void AppMetricaManager::LogLevelLoadEvent(int id) { ReportLevel("level_load", id); }
void AppMetricaManager::LogLevelStartEvent(int id) { ReportLevel("level_start", id); }
void AppMetricaManager::LogLevelUpEvent() { ReportEvent("level_up"); }
void AppMetricaManager::LogRateUsClick() { ReportEvent("click_rateus"); }
void AppMetricaManager::LogTutorialEnd() { ReportEvent("tutorial_end"); }
void AppMetricaManager::LogTutorialStart() { ReportEvent("tutorial_start"); }
