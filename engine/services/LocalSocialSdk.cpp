/*
 * Both calls act at once and log with time 0, since the class holds no clock.
 */
#include "engine/services/LocalSocialSdk.h"

#include "engine/core/Log.h"

void LocalSocialSdk::Initialize() {
    _initialized = true;
    _log.Write(LogLevel::Info, "[social] initialised (local provider)", 0);
}

void LocalSocialSdk::FetchDeferredAppLink() {
    ++_deferredLinkRequests;
    _log.Write(LogLevel::Info, "[social] deferred app link requested; the local provider has none", 0);
}
