#pragma once

#include <string_view>

#include "engine/core/Result.h"
#include "engine/services/ParameterMap.h"

// The mobile app analytics service: named events, with or without a parameter map.
class AppAnalytics {
public:
    virtual ~AppAnalytics() = default;
    virtual void ReportEvent(std::string_view eventName) = 0;
    virtual void ReportEvent(std::string_view eventName, const AnalyticsParameters& parameters) = 0;
    // Called once a frame with the host's real time: a provider that buffers sends on its own beat.
    virtual Result<void> Tick(double /*realSeconds*/) { return {}; }
    // Sends what is buffered now (at exit).
    virtual Result<void> Flush() { return {}; }
};
