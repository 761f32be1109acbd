#include "engine/services/Services.h"

#include "engine/core/Host.h"
#include "engine/services/LocalAdvertisingSdk.h"
#include "engine/services/LocalPurchaseService.h"
#include "engine/services/LocalSocialSdk.h"

Services::Services(Host& host)
    : _host(host),
      _social(std::make_unique<LocalSocialSdk>(host.log())),
      _links(std::make_unique<LinkHandler>(host.log())) {
    SetAdvertising(std::make_unique<LocalAdvertisingSdk>(host.log(), LocalAdvertisingSdk::Settings{}));
}

Services::~Services() = default;

void Services::SetAdvertising(std::unique_ptr<AdvertisingSdk> advertising) {
    _advertising = std::move(advertising);
    _advertPausePending = false;
    // The app pauses at the end of the frame that put an advert on screen, and runs again before
    // the advert's notifications reach the game.
    _advertising->advertOpened.Add([this](AdKind, const std::string&) { _advertPausePending = true; });
    _advertising->advertFinished.Add([this](AdKind) {
        _advertPausePending = false;
        if (!_pausedForAdvert) return;
        _pausedForAdvert = false;
        _host.SetApplicationPaused(false);
    });
}

PurchaseService& Services::purchases() {
    if (!_purchases) {
        auto catalogue = StoreCatalogue::LoadFile(std::filesystem::path(TUMBLERUN_SOURCE_DIR) / "content" / "store.json");
        if (!catalogue)
            _host.log().Write(LogLevel::Error, "Store: " + catalogue.ErrorMessage(), _host.clock().realtimeSinceStartup);
        _purchases = std::make_unique<LocalPurchaseService>(_host.log(), catalogue ? catalogue.Value() : StoreCatalogue{},
                                                            nullptr);
    }
    return *_purchases;
}

void Services::EndOfFrame() {
    const double now = _host.clock().realtimeSinceStartup;
    _advertising->Tick(now);
    if (_purchases) _purchases->Tick(now);
    if (_advertPausePending) {
        _advertPausePending = false;
        if (_advertising->IsShowing() && !_host.paused()) {
            _pausedForAdvert = true;
            _host.SetApplicationPaused(true);
        }
    }
}

void Services::PausedFrame() { _advertising->Tick(_host.clock().realtimeSinceStartup); }

Services& Services::Current() { return Host::Current().System<Services>(); }
