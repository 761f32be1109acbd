#pragma once

#include <functional>

// The advert mediation service: the app's pause hook and rewarded videos.
class AdvertisingSdk {
public:
    virtual ~AdvertisingSdk() = default;
    virtual void OnApplicationPause(bool paused) = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    // Shows a rewarded video; onRewarded runs on the main loop once it has been watched. False
    // when no video is ready (onRewarded is then never called).
    virtual bool ShowRewardedVideo(std::function<void()> onRewarded) = 0;
    // Called once a frame with the host's real time, for the provider's own timing.
    virtual void Tick(double /*realSeconds*/) {}
};
