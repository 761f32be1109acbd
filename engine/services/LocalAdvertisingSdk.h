#pragma once

#include "engine/services/AdvertisingSdk.h"

// Simulated adverts that work with no network.
class LocalAdvertisingSdk : public AdvertisingSdk {
public:
    void OnApplicationPause(bool paused) override { _paused = paused; }
    bool paused() const { return _paused; }

private:
    bool _paused = false;
};
