#pragma once

#include <string_view>

#include "engine/core/Result.h"
#include "engine/services/CloudAuth.h"
#include "engine/services/CloudDatabase.h"
#include "engine/services/CloudTask.h"
#include "engine/services/DependencyStatus.h"
#include "engine/services/ParameterMap.h"

// The cloud platform: a dependency check, an analytics service, anonymous authentication and a
// realtime database. Its requests answer through CloudTasks completed off the main thread.
class CloudPlatform {
public:
    static constexpr const char* AppOpenEvent = "app_open";

    virtual ~CloudPlatform() = default;
    // Checks, and where it can fixes, what the platform's services need.
    virtual CloudTask<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
    virtual void LogEvent(std::string_view name) = 0;
    virtual void LogEvent(std::string_view name, const TextParameters& parameters) = 0;
    virtual CloudAuth& auth() = 0;
    virtual CloudDatabase& database() = 0;
    // Waits until every request made so far has its answer. Headless hosts call it once a frame,
    // so that a run answers at the same frame every time; a remote provider need not.
    virtual void Settle() {}
    // Called once a frame with the host's real time, for the provider's own timing.
    virtual Result<void> Tick(double /*realSeconds*/) { return {}; }
    // Sends what is buffered now (at exit).
    virtual Result<void> Flush() { return {}; }
};
