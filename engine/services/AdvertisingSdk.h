#pragma once

// The advert mediation service. For now only its pause hook: the service is told when the app is
// paused and resumed.
class AdvertisingSdk {
public:
    virtual ~AdvertisingSdk() = default;
    virtual void OnApplicationPause(bool paused) = 0;
};
