#include "engine/services/LocalAdvertisingSdk.h"

bool LocalAdvertisingSdk::ShowRewardedVideo(std::function<void()> onRewarded) {
    if (!IsRewardedVideoAvailable()) return false;
    _onRewarded = std::move(onRewarded);
    _endsAt = _now + videoSeconds;
    return true;
}

void LocalAdvertisingSdk::Tick(double realSeconds) {
    _now = realSeconds;
    if (!_onRewarded || _now + 1e-9 < _endsAt) return;
    auto done = std::move(_onRewarded);
    _onRewarded = nullptr;
    done();
}
