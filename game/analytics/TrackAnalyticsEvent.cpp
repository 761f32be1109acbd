/*
 * Every operation looks up the current AnalyticsEventsManager and passes the call, with its
 * arguments unchanged, to the manager's method of the same name; when there is no manager the
 * event is dropped without a log line.
 */
#include "game/analytics/TrackAnalyticsEvent.h"

#include "game/analytics/AnalyticsEventsManager.h"

namespace {
// Looked up afresh for each event and never kept, so a manager that appears or goes away between
// two events is noticed. Callers must test the result, as it is null while no manager exists.
AnalyticsEventsManager* FanOut() { return AnalyticsEventsManager::Instance.Get(); }
}  // namespace

void TrackAnalyticsEvent::LogEventLogin() {
    if (auto* fanOut = FanOut()) fanOut->LogEventLogin();
}
void TrackAnalyticsEvent::LogEventPurchase() {
    if (auto* fanOut = FanOut()) fanOut->LogEventPurchase();
}
void TrackAnalyticsEvent::LogLevelEndEvent(int id) {
    if (auto* fanOut = FanOut()) fanOut->LogLevelEndEvent(id);
}
void TrackAnalyticsEvent::LogLevelLoadEvent(int id) {
    if (auto* fanOut = FanOut()) fanOut->LogLevelLoadEvent(id);
}
void TrackAnalyticsEvent::LogLevelStartEvent(int id) {
    if (auto* fanOut = FanOut()) fanOut->LogLevelStartEvent(id);
}
void TrackAnalyticsEvent::LogLevelUpEvent() {
    if (auto* fanOut = FanOut()) fanOut->LogLevelUpEvent();
}
void TrackAnalyticsEvent::LogTutorialStart() {
    if (auto* fanOut = FanOut()) fanOut->LogTutorialStart();
}
void TrackAnalyticsEvent::LogTutorialEnd() {
    if (auto* fanOut = FanOut()) fanOut->LogTutorialEnd();
}
void TrackAnalyticsEvent::LogRateUsClick() {
    if (auto* fanOut = FanOut()) fanOut->LogRateUsClick();
}
void TrackAnalyticsEvent::LogClickAddCoins() {
    if (auto* fanOut = FanOut()) fanOut->LogClickAddCoins();
}
void TrackAnalyticsEvent::LogBuySkin(int id) {
    if (auto* fanOut = FanOut()) fanOut->LogBuySkin(id);
}
// The product is only passed through by reference; this class keeps neither a copy nor a pointer
// to it.
void TrackAnalyticsEvent::LogBuyPurshase(const Product& product) {
    if (auto* fanOut = FanOut()) fanOut->LogBuyPurshase(product);
}
