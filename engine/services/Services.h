#pragma once

#include <memory>

#include "engine/core/HostSystem.h"
#include "engine/services/AdvertisingSdk.h"
#include "engine/services/LinkHandler.h"
#include "engine/services/PurchaseService.h"
#include "engine/services/SocialSdk.h"

class Host;

// The outside services of one host. Each starts with its local provider; tests and the app may
// put another in its place.
class Services : public HostSystem {
public:
    explicit Services(Host& host);
    ~Services() override;

    // The current host's services.
    static Services& Current();

    SocialSdk& social() { return *_social; }
    LinkHandler& links() { return *_links; }
    AdvertisingSdk& advertising() { return *_advertising; }
    // The local store over the built-in catalogue with a ledger in memory, until one is set.
    PurchaseService& purchases();

    void SetSocial(std::unique_ptr<SocialSdk> social) { _social = std::move(social); }
    void SetAdvertising(std::unique_ptr<AdvertisingSdk> advertising);
    void SetPurchases(std::unique_ptr<PurchaseService> purchases) { _purchases = std::move(purchases); }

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
};
