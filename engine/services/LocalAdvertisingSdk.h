#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/RandomGenerator.h"
#include "engine/services/AdvertisingSdk.h"

// Adverts that work with no network. Each load takes loadSeconds of real time and is filled with
// probability fillRate (drawn from its own seeded sequence, so the game's random sequence is left
// alone); an advert stays on screen for advertSeconds, then closes by itself. A rewarded video is
// loaded at Init and again after each one shown; an unfilled one is asked for again after
// loadSeconds.
class LocalAdvertisingSdk : public AdvertisingSdk {
public:
    struct Settings {
        double fillRate = 1;
        double loadSeconds = 1;
        double advertSeconds = 5;
        uint64_t seed = 0;
    };

    LocalAdvertisingSdk(Log& log, Settings settings);

    void Init(std::string_view appKey, const std::vector<AdKind>& kinds) override;
    void ValidateIntegration() override;
    void OnApplicationPause(bool paused) override { _paused = paused; }
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return _interstitial.state == Slot::Ready; }
    void ShowInterstitial(std::string_view placement) override;
    bool IsRewardedVideoAvailable() const override { return _rewarded.state == Slot::Ready; }
    void ShowRewardedVideo(std::string_view placement) override;
    bool IsShowing() const override { return _showingUntil >= 0; }
    Showing showing() const override;
    void Tick(double realSeconds) override;

    const Settings& settings() const { return _settings; }
    bool initialized() const { return _initialized; }
    bool paused() const { return _paused; }
    int loadsStarted(AdKind kind) const { return kind == AdKind::Interstitial ? _interstitial.loads : _rewarded.loads; }

private:
    struct Slot {
        enum State { Empty, Loading, Ready } state = Empty;
        double loadedAt = 0;  // when a load in progress is answered
        int loads = 0;
    };

    void StartLoad(Slot& slot);
    void Show(AdKind kind, Slot& slot, std::string_view placement);
    // True when the load was filled.
    bool Answer(Slot& slot);
    void Write(LogLevel level, const std::string& text);

    Log& _log;
    Settings _settings;
    RandomGenerator _random;
    bool _initialized = false;
    bool _rewardedWanted = false;
    bool _paused = false;
    std::string _appKey;
    double _now = 0;
    Slot _interstitial;
    Slot _rewarded;
    AdKind _showingKind = AdKind::Interstitial;
    std::string _showingPlacement;
    double _showingUntil = -1;
};
