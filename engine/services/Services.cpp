/*
 * Holds the outside services of a host, starts them with local providers and drives them once a
 * frame. EndOfFrame ticks the providers, passes analytics results to Report, and pauses the host
 * when an advert has come on screen. The handlers added in SetAdvertising and the end of
 * EndOfFrame share two flags: one asks for a pause, the other remembers that the pause was made
 * here. While the host is paused, PausedFrame ticks only the adverts.
 */
#include "engine/services/Services.h"

#include "engine/core/Host.h"
#include "engine/services/LocalAdvertisingSdk.h"
#include "engine/services/LocalAppAnalytics.h"
#include "engine/services/LocalAttributionAnalytics.h"
#include "engine/services/LocalCloudPlatform.h"
#include "engine/services/LocalPurchaseService.h"
#include "engine/services/LocalSocialSdk.h"

Services::Services(Host& host)
    : _host(host),
      _social(std::make_unique<LocalSocialSdk>(host.log())),
      _links(std::make_unique<LinkHandler>(host.log())) {
    // Goes through the setter, not the initialiser list, so that the pause handlers are attached
    // to the first provider too.
    SetAdvertising(std::make_unique<LocalAdvertisingSdk>(host.log(), LocalAdvertisingSdk::Settings{}));
    auto clock = [&host] { return host.clock().realtimeSinceStartup; };
    _appAnalytics = std::make_unique<LocalAppAnalytics>(clock);
    _attribution = std::make_unique<LocalAttributionAnalytics>(clock);
    _cloud = std::make_unique<LocalCloudPlatform>("", host.log(), clock);
}

Services::~Services() = default;

void Services::SetAdvertising(std::unique_ptr<AdvertisingSdk> advertising) {
    _advertising = std::move(advertising);
    // A pause asked for by the previous provider's advert must not be applied to the new one.
    _advertPausePending = false;
    // The app pauses at the end of the frame that put an advert on screen, and runs again before
    // the advert's notifications reach the game.
    _advertising->advertOpened.Add([this](AdKind, const std::string&) { _advertPausePending = true; });
    _advertising->advertFinished.Add([this](AdKind) {
        _advertPausePending = false;
        // Only a pause made by EndOfFrame is lifted here. If the host was already paused when the
        // advert opened, the flag is still false and that pause stays.
        if (!_pausedForAdvert) return;
        _pausedForAdvert = false;
        _host.SetApplicationPaused(false);
    });
}

PurchaseService& Services::purchases() {
    // Created on first use, so store.json is not read when SetPurchases was called earlier. If the
    // catalogue fails to load, the error is logged and the store runs with an empty one.
    if (!_purchases) {
        auto catalogue = StoreCatalogue::LoadFile(std::filesystem::path(TUMBLERUN_SOURCE_DIR) / "content" /
                                                  "store.json");
        if (!catalogue)
            _host.log().Write(LogLevel::Error, "Store: " + catalogue.ErrorMessage(),
                              _host.clock().realtimeSinceStartup);
        _purchases = std::make_unique<LocalPurchaseService>(_host.log(),
                                                            catalogue ? catalogue.Value() : StoreCatalogue{}, nullptr);
    }
    return *_purchases;
}

void Services::EndOfFrame() {
    const double now = _host.clock().realtimeSinceStartup;
    // Adverts tick first, so one that opens during this call is seen by the pause check at the end
    // of the same frame.
    _advertising->Tick(now);
    // Null until purchases() is first called or a service is set, so the local store's wait for
    // initialisation starts no earlier than that.
    if (_purchases) _purchases->Tick(now);
    if (_appAnalytics) Report(_appAnalytics->Tick(now));
    Report(_attribution->Tick(now));
    if (settleCloudEachFrame) _cloud->Settle();
    Report(_cloud->Tick(now));
    if (_advertPausePending) {
        _advertPausePending = false;
        if (_advertising->IsShowing() && !_host.paused()) {
            _pausedForAdvert = true;
            _host.SetApplicationPaused(true);
        }
    }
}

void Services::PausedFrame() { _advertising->Tick(_host.clock().realtimeSinceStartup); }

// An analytics file that can't be written says so once, not every second.
void Services::Report(const Result<void>& flushed) {
    // A success does not clear the remembered text: the same error before and after a successful
    // flush is logged once.
    if (flushed || flushed.ErrorMessage() == _lastAnalyticsError) return;
    _lastAnalyticsError = flushed.ErrorMessage();
    _host.log().Write(LogLevel::Error, _lastAnalyticsError, _host.clock().realtimeSinceStartup);
}

void Services::FlushAnalytics() {
    if (_appAnalytics) Report(_appAnalytics->Flush());
    Report(_attribution->Flush());
    Report(_cloud->Flush());
}

Result<void> Services::UseDataFolder(const std::filesystem::path& folder, LocalCloudPlatform::Failure cloudFailure) {
    auto clock = [host = &_host] { return host->clock().realtimeSinceStartup; };
    // The new providers are built aside and put in place only after all three files have opened,
    // so a failure leaves the current ones working. After a success, references taken earlier from
    // attribution() or cloud() are no longer valid.
    auto app = std::make_unique<LocalAppAnalytics>(clock);
    auto attribution = std::make_unique<LocalAttributionAnalytics>(clock);
    auto cloud = std::make_unique<LocalCloudPlatform>(folder / "cloud.sqlite", _host.log(), clock, cloudFailure);
    for (auto* file : {&app->file(), &attribution->file(), &cloud->events()})
        if (auto opened = file->Open(folder); !opened) return opened;
    _appAnalytics = std::move(app);
    _attribution = std::move(attribution);
    _cloud = std::move(cloud);
    return {};
}

Services& Services::Current() { return Host::Current().System<Services>(); }
