/*
 * Connects the advert service's events to the game. Awake claims the single instance, subscribes,
 * starts the service and asks for the first interstitial. From then on a close or a failed load
 * starts a timed routine that loads the next one, so the cycle sustains itself. A rewarded video
 * is separate: its caller's action is stored when the video is shown and run when the service
 * reports the reward.
 */
#include "game/economy/IronSourceManager.h"

#include <fmt/core.h>

#include "engine/services/Services.h"
#include "game/economy/UIReward.h"
#include "game/flow/GameEvents.h"

namespace {
AdvertisingSdk& Adverts() { return Services::Current().advertising(); }
}  // namespace

void IronSourceManager::Awake() {
    // A second copy leaves before _live is set, so its OnDestroy does not touch the advert service
    // or the listener list, which is empty in that copy.
    if (Instance && Instance.Get() != this) {
        Destroy(gameObject());
        return;
    }
    DontDestroyOnLoad(gameObject());
    Instance = this;
    _live = true;

    Debug::Log(fmt::format("IronSource: initialising with app key \"{}\"", appKey));
    AdvertisingSdk& adverts = Adverts();
    Ref<IronSourceManager> self = this;
    // The order matters: OnDestroy removes these ids by position, 0 for the failed load up to 3
    // for the reward. A listener added here needs the matching index there.
    _listeners = {
        adverts.interstitialLoadFailed.Add([self](const std::string& d) {
            if (self) self->OnInterstitialLoadFailed(d);
        }),
        adverts.interstitialReady.Add([self] {
            if (self) self->OnInterstitialReady();
        }),
        adverts.interstitialClosed.Add([self] {
            if (self) self->OnInterstitialClosed();
        }),
        adverts.rewardedVideoRewarded.Add([self](const AdPlacement& p) {
            if (self) self->OnRewardedVideoRewarded(p);
        }),
    };
    _placementListener = GameEvents::Current().placementOffered.Add([self](PlacementOffer& offer) {
        if (self) self->OfferDoubling(offer);
    });
    // Runs after the subscriptions, so an event raised during initialisation already finds its
    // listener.
    adverts.Init(appKey, {AdKind::Interstitial, AdKind::RewardedVideo});
    adverts.ValidateIntegration();
    LoadInterstitial();
}

void IronSourceManager::OnDestroy() {
    if (!_live) return;
    AdvertisingSdk& adverts = Adverts();
    adverts.interstitialLoadFailed.Remove(_listeners[0]);
    adverts.interstitialReady.Remove(_listeners[1]);
    adverts.interstitialClosed.Remove(_listeners[2]);
    adverts.rewardedVideoRewarded.Remove(_listeners[3]);
    GameEvents::Current().placementOffered.Remove(_placementListener);
}

void IronSourceManager::OfferDoubling(PlacementOffer& offer) {
    // Doubling needs a reward above 0 as well as a ready video. The answer is written into the
    // offer even when there is no screen to show it on.
    offer.doublingOffered = offer.reward > 0 && IsRewardedVideoAvailable();
    if (!offer.screen) return;
    if (auto* panel = offer.screen->GetComponent<UIReward>()) panel->SetDoublingReward(offer.doublingOffered);
}

void IronSourceManager::OnApplicationPause(bool paused) {
    if (_live) Adverts().OnApplicationPause(paused);
}

bool IronSourceManager::IsInterstitialAvailable() const { return Adverts().IsInterstitialReady(); }

bool IronSourceManager::IsRewardedVideoAvailable() const { return Adverts().IsRewardedVideoAvailable(); }

void IronSourceManager::LoadInterstitial() {
    if (IsInterstitialAvailable()) return;
    Debug::Log("Interstitial loading started");
    Adverts().LoadInterstitial();
}

void IronSourceManager::ShowInterstitial() {
    Debug::Log("Try show ads");
    if (!IsInterstitialAvailable()) return;
    Debug::Log("Showing ads");
    Adverts().ShowInterstitial();
}

void IronSourceManager::ShowInterstitial(float delay) { StartRoutine(ShowInterstitialLater(delay)); }

void IronSourceManager::ShowRewardedVideo(std::function<void()> callback) {
    if (!IsRewardedVideoAvailable()) return;
    // Stored before the video starts, so the action is in place whenever the reward event comes.
    // It replaces an action still waiting from an earlier video.
    rewardCallback = std::move(callback);
    Adverts().ShowRewardedVideo();
}

void IronSourceManager::OnInterstitialLoadFailed(const std::string& description) {
    Debug::Log("Interstitial loading failed - " + description);
    // Each failure schedules one more attempt, so loading is retried every few seconds for as long
    // as it keeps failing.
    StartRoutine(LoadInterstitialLater(kReloadDelay));
}

void IronSourceManager::OnInterstitialReady() { Debug::Log("Interstitial ad is ready"); }

void IronSourceManager::OnInterstitialClosed() { StartRoutine(LoadInterstitialLater(kReloadDelay)); }

void IronSourceManager::OnRewardedVideoRewarded(const AdPlacement&) {
    if (!rewardCallback) return;
    // Cleared first: the action may ask for another video.
    auto callback = std::move(rewardCallback);
    // A moved-from std::function has no guaranteed content, so it is emptied explicitly; otherwise
    // the check above could pass for a reward nobody waits for.
    rewardCallback = nullptr;
    callback();
}

Routine IronSourceManager::LoadInterstitialLater(float delay) {
    co_await Wait(delay);
    LoadInterstitial();
}

Routine IronSourceManager::ShowInterstitialLater(float delay) {
    // Availability is checked after the wait, not when the call was made, so an advert that
    // becomes ready meanwhile is still shown.
    co_await Wait(delay);
    ShowInterstitial();
}
