#pragma once

#include "engine/services/SocialSdk.h"

class Log;

// Works with no network: it initialises at once, logs each request and answers nothing.
class LocalSocialSdk : public SocialSdk {
public:
    explicit LocalSocialSdk(Log& log) : _log(log) {}
    void Initialize() override;
    bool IsInitialized() const override { return _initialized; }
    void FetchDeferredAppLink() override;
    int deferredLinkRequests() const { return _deferredLinkRequests; }

private:
    Log& _log;
    bool _initialized = false;
    int _deferredLinkRequests = 0;
};
