#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"

struct AdPlacement;
struct PlacementOffer;

// The advert component: starts the advert service, keeps one interstitial loaded (a failed or
// closed one is loaded again 3 s later), shows adverts on request and hands a rewarded video's
// reward to the caller waiting for it. One instance for the app's run.
class IronSourceManager : public Component {
public:
    static inline InstanceSlot<IronSourceManager> Instance;
    static constexpr float kReloadDelay = 3;

    std::string appKey;
    // The completion action of the rewarded video on screen; cleared once it has run.
    std::function<void()> rewardCallback;

    bool IsInterstitialAvailable() const;
    bool IsRewardedVideoAvailable() const;
    void LoadInterstitial();
    void ShowInterstitial();
    void ShowInterstitial(float delay);
    // Without a video ready the action is dropped and never runs.
    void ShowRewardedVideo(std::function<void()> callback);

    static void Fields(FieldSet<IronSourceManager>& f) {
        f.Field("appKey", &IronSourceManager::appKey);
        f.Method("LoadInterstitial", &IronSourceManager::LoadInterstitial);
        f.Method("ShowInterstitial", static_cast<void (IronSourceManager::*)()>(&IronSourceManager::ShowInterstitial));
    }

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void OnInterstitialLoadFailed(const std::string& description);
    void OnInterstitialReady();
    void OnInterstitialClosed();
    void OnRewardedVideoRewarded(const AdPlacement& placement);
    Routine LoadInterstitialLater(float delay);
    Routine ShowInterstitialLater(float delay);

    // The placement screen's doubling offer: whether a video is ready, shown on its panel.
    void OfferDoubling(PlacementOffer& offer);

    bool _live = false;
    std::vector<uint64_t> _listeners;
    uint64_t _placementListener = 0;
};
