#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/HostSystem.h"
#include "engine/core/Result.h"
#include "engine/services/AdvertisingSdk.h"
#include "engine/services/AppAnalytics.h"
#include "engine/services/AttributionAnalytics.h"
#include "engine/services/CloudPlatform.h"
#include "engine/services/LinkHandler.h"
#include "engine/services/LocalCloudPlatform.h"
#include "engine/services/PurchaseService.h"
#include "engine/services/SocialSdk.h"

class Host;

// The outside services of one host. Each starts with its local provider; tests and the app may
// put another in its place.
class Services : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Services;
    explicit Services(Host& host);
    ~Services() override;

    // The current host's services.
    static Services& Current();

    SocialSdk& social() { return *_social; }
    LinkHandler& links() { return *_links; }
    AdvertisingSdk& advertising() { return *_advertising; }
    // The local store over the built-in catalogue with a ledger in memory, until one is set.
    PurchaseService& purchases();
    // Null when the service's client is not there (the game then drops its reports).
    AppAnalytics* appAnalytics() { return _appAnalytics.get(); }
    AttributionAnalytics& attribution() { return *_attribution; }
    CloudPlatform& cloud() { return *_cloud; }

    void SetSocial(std::unique_ptr<SocialSdk> social) { _social = std::move(social); }
    void SetAdvertising(std::unique_ptr<AdvertisingSdk> advertising);
    void SetPurchases(std::unique_ptr<PurchaseService> purchases) { _purchases = std::move(purchases); }
    void SetAppAnalytics(std::unique_ptr<AppAnalytics> analytics) { _appAnalytics = std::move(analytics); }
    void SetAttribution(std::unique_ptr<AttributionAnalytics> attribution) { _attribution = std::move(attribution); }
    void SetCloud(std::unique_ptr<CloudPlatform> cloud) { _cloud = std::move(cloud); }

    // Puts the analytics and cloud providers on the data folder: analytics/<service>.jsonl and
    // cloud.sqlite. Until then events wait in memory and the cloud keeps its store in memory.
    // Meant for start-up, before the cloud is first asked anything.
    Result<void> UseDataFolder(const std::filesystem::path& folder,
                               LocalCloudPlatform::Failure cloudFailure = LocalCloudPlatform::Failure::None);
    // Waits each frame for the cloud's answers, so a headless run answers at the same frame every
    // time. A host driven by the wall clock turns it off.
    bool settleCloudEachFrame = true;
    // Writes every analytics event still buffered (the app calls it at exit; so do the destructors).
    void FlushAnalytics();

    void EndOfFrame() override;
    // Adverts go on while the app is paused; they are what paused it.
    void PausedFrame() override;

private:
    Host& _host;
    std::unique_ptr<SocialSdk> _social;
    std::unique_ptr<LinkHandler> _links;
    std::unique_ptr<AdvertisingSdk> _advertising;
    std::unique_ptr<PurchaseService> _purchases;
    bool _advertPausePending = false;
    bool _pausedForAdvert = false;
    std::unique_ptr<AppAnalytics> _appAnalytics;
    std::unique_ptr<AttributionAnalytics> _attribution;
    std::unique_ptr<CloudPlatform> _cloud;
    std::string _lastAnalyticsError;

    void Report(const Result<void>& flushed);
};
