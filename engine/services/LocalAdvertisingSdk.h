#pragma once

#include <functional>

#include "engine/services/AdvertisingSdk.h"

// Simulated adverts that work with no network: a rewarded video is ready when `available` says
// so and is "watched" in `videoSeconds` of real time.
class LocalAdvertisingSdk : public AdvertisingSdk {
public:
    bool available = true;
    double videoSeconds = 5;

    void OnApplicationPause(bool paused) override { _paused = paused; }
    bool paused() const { return _paused; }
    bool IsRewardedVideoAvailable() const override { return available && !_onRewarded; }
    bool ShowRewardedVideo(std::function<void()> onRewarded) override;
    void Tick(double realSeconds) override;
    bool showingVideo() const { return static_cast<bool>(_onRewarded); }

private:
    bool _paused = false;
    std::function<void()> _onRewarded;
    double _endsAt = -1;  // set on the first tick after the video starts
    double _now = 0;
};
