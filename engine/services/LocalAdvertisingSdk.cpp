/*
 * Simulates an advert service on a clock that only Tick moves. A slot goes from Empty to Loading
 * to Ready, and back to Empty when its advert is shown or its load is not filled. Show raises the
 * opening event; Tick answers loads that are due, ends the advert on screen and raises the events
 * for both. One advert is on screen at a time, whichever slot it came from.
 */
#include "engine/services/LocalAdvertisingSdk.h"

#include <algorithm>

#include <fmt/core.h>

LocalAdvertisingSdk::LocalAdvertisingSdk(Log& log, Settings settings)
    : _log(log), _settings(settings), _random(settings.seed) {
    _settings.fillRate = std::clamp(_settings.fillRate, 0.0, 1.0);
    _settings.loadSeconds = std::max(0.0, _settings.loadSeconds);
    _settings.advertSeconds = std::max(0.0, _settings.advertSeconds);
}

void LocalAdvertisingSdk::Write(LogLevel level, const std::string& text) { _log.Write(level, text, _now); }

void LocalAdvertisingSdk::Init(std::string_view appKey, const std::vector<AdKind>& kinds) {
    _appKey = appKey;
    _initialized = true;
    _rewardedWanted = std::find(kinds.begin(), kinds.end(), AdKind::RewardedVideo) != kinds.end();
    if (_rewardedWanted) StartLoad(_rewarded);
}

void LocalAdvertisingSdk::ValidateIntegration() {
    if (!_initialized) Write(LogLevel::Warning, "Adverts: the integration is not initialised");
    else if (_appKey.empty()) Write(LogLevel::Warning, "Adverts: the app key is empty");
    else
        Write(LogLevel::Info,
              fmt::format("Adverts: integration valid (local provider, fill rate {}, load {} s, advert {} s)",
                          _settings.fillRate, _settings.loadSeconds, _settings.advertSeconds));
}

void LocalAdvertisingSdk::StartLoad(Slot& slot) {
    slot.state = Slot::Loading;
    // Counted from the last Tick: with _now at 3 and loadSeconds at 1, the first Tick at 4 or
    // later answers the load.
    slot.loadedAt = _now + _settings.loadSeconds;
    ++slot.loads;
}

void LocalAdvertisingSdk::LoadInterstitial() {
    if (_interstitial.state != Slot::Empty) return;  // one is loading or ready already
    StartLoad(_interstitial);
}

// The random draw comes second in the test, so a load answered before Init does not advance the
// seeded sequence. A fill rate of 0 never fills, whatever is drawn.
bool LocalAdvertisingSdk::Answer(Slot& slot) {
    // A load asked for before Init is answered as a real service does: unfilled.
    const bool filled = _initialized && _random.Value() < _settings.fillRate && _settings.fillRate > 0;
    slot.state = filled ? Slot::Ready : Slot::Empty;
    return filled;
}

void LocalAdvertisingSdk::Show(AdKind kind, Slot& slot, std::string_view placement) {
    if (IsShowing() || slot.state != Slot::Ready) return;
    // Emptied as the advert opens, so the slot no longer counts as ready and another interstitial
    // can load meanwhile.
    slot.state = Slot::Empty;
    _showingKind = kind;
    _showingPlacement = placement;
    _showingUntil = _now + _settings.advertSeconds;
    advertOpened.Invoke(_showingKind, _showingPlacement);
}

void LocalAdvertisingSdk::ShowInterstitial(std::string_view placement) {
    Show(AdKind::Interstitial, _interstitial, placement);
}

void LocalAdvertisingSdk::ShowRewardedVideo(std::string_view placement) {
    Show(AdKind::RewardedVideo, _rewarded, placement);
}

AdvertisingSdk::Showing LocalAdvertisingSdk::showing() const {
    // Kind and placement keep the last advert's values after it ends; only the time left drops to
    // 0.
    return {_showingKind, _showingPlacement, IsShowing() ? std::max(0.0, _showingUntil - _now) : 0.0};
}

void LocalAdvertisingSdk::Tick(double realSeconds) {
    _now = realSeconds;
    // The small margin absorbs rounding: 0.1 + 0.2 is slightly above 0.3, yet a Tick at 0.3 must
    // count as due.
    if (_interstitial.state == Slot::Loading && _now + 1e-9 >= _interstitial.loadedAt) {
        if (Answer(_interstitial)) interstitialReady.Invoke();
        else interstitialLoadFailed.Invoke(_initialized ? "No fill" : "The advert service is not initialised");
    }
    if (_rewarded.state == Slot::Loading && _now + 1e-9 >= _rewarded.loadedAt && !Answer(_rewarded))
        StartLoad(_rewarded);  // the service keeps asking for a video by itself
    if (IsShowing() && _now + 1e-9 >= _showingUntil) {
        // Cleared before the events, so their handlers find IsShowing() false.
        _showingUntil = -1;
        advertFinished.Invoke(_showingKind);
        if (_showingKind == AdKind::Interstitial) {
            // Nothing reloads an interstitial here; the next one needs a LoadInterstitial call.
            interstitialClosed.Invoke();
        } else {
            // Watched to the end: the reward comes first, as the service reports it.
            rewardedVideoRewarded.Invoke(AdPlacement{_showingPlacement, "DoubleReward", 1});
            rewardedVideoClosed.Invoke();
            if (_rewardedWanted) StartLoad(_rewarded);
        }
    }
}
