#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/services/AdPlacement.h"

enum class AdKind { Interstitial, RewardedVideo };

// The advert mediation service: interstitials that the game loads and shows, and rewarded videos
// that the service keeps ready by itself. Every notification is sent on the main loop, from Tick.
// While an advert is on screen the app is paused, as a full-screen advert pauses a phone game.
class AdvertisingSdk {
public:
    virtual ~AdvertisingSdk() = default;

    virtual void Init(std::string_view appKey, const std::vector<AdKind>& kinds) = 0;
    // Writes to the log whether the integration is complete.
    virtual void ValidateIntegration() = 0;
    virtual void OnApplicationPause(bool paused) = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial(std::string_view placement = "DefaultInterstitial") = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo(std::string_view placement = "DefaultRewardedVideo") = 0;

    // An advert on screen, for the window view's card and its countdown.
    struct Showing {
        AdKind kind;
        std::string placement;
        double secondsLeft;
    };
    virtual bool IsShowing() const = 0;
    virtual Showing showing() const = 0;

    // Called once a frame, also while the app is paused, with the host's real time.
    virtual void Tick(double realSeconds) = 0;

    Event<const std::string&> interstitialLoadFailed;  // the error's description
    Event<> interstitialReady;
    Event<> interstitialClosed;
    Event<const AdPlacement&> rewardedVideoRewarded;
    Event<> rewardedVideoClosed;
    // An advert has gone on screen / has left it. The second comes before the advert's own
    // notifications, so the app is running again when the game hears of the close or the reward.
    Event<AdKind, const std::string&> advertOpened;
    Event<AdKind> advertFinished;
};

inline const char* AdKindName(AdKind kind) { return kind == AdKind::Interstitial ? "interstitial" : "rewarded_video"; }
