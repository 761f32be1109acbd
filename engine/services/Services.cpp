#include "engine/services/Services.h"

#include "engine/core/Host.h"
#include "engine/services/LocalAdvertisingSdk.h"
#include "engine/services/LocalSocialSdk.h"

Services::Services(Host& host)
    : _host(host),
      _social(std::make_unique<LocalSocialSdk>(host.log())),
      _links(std::make_unique<LinkHandler>(host.log())),
      _advertising(std::make_unique<LocalAdvertisingSdk>()) {}

Services::~Services() = default;

void Services::EndOfFrame() { _advertising->Tick(_host.clock().realtimeSinceStartup); }

Services& Services::Current() { return Host::Current().System<Services>(); }
