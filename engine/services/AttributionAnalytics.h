#pragma once

#include <string_view>

#include "engine/core/Result.h"
#include "engine/services/ParameterMap.h"

// The install-attribution service: named in-app events, with or without a map of texts.
class AttributionAnalytics {
public:
    virtual ~AttributionAnalytics() = default;
    virtual void SendEvent(std::string_view eventName) = 0;
    virtual void SendEvent(std::string_view eventName, const TextParameters& parameters) = 0;
    // Called once a frame with the host's real time: a provider that buffers sends on its own beat.
    virtual Result<void> Tick(double /*realSeconds*/) { return {}; }
    // Sends what is buffered now (at exit).
    virtual Result<void> Flush() { return {}; }
};
