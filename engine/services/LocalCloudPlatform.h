#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/services/AnalyticsEventFile.h"
#include "engine/services/CloudPlatform.h"
#include "engine/services/LocalCloudAuth.h"
#include "engine/services/LocalCloudDatabase.h"

class CloudWorker;
class Log;

// The cloud platform with no network. Accounts and the database live in cloud.sqlite, reached
// only from the platform's own worker thread (CloudWorker); analytics events go to
// analytics/cloud.jsonl. The dependency check answers "available" when the store can be used.
class LocalCloudPlatform : public CloudPlatform {
public:
    // Failures to try by hand or in tests.
    enum class Failure {
        None,
        Dependencies,  // the dependency check answers "unavailable"
        SignIn,        // every anonymous sign-in fails
        NoAnswer,      // the dependency check never answers
    };

    // `store` empty: everything in memory. `clock`: the host's real time, for event times.
    LocalCloudPlatform(std::filesystem::path store, Log& log, std::function<double()> clock,
                       Failure failure = Failure::None);
    ~LocalCloudPlatform() override;

    CloudTask<DependencyStatus> CheckAndFixDependenciesAsync() override;
    void LogEvent(std::string_view name) override;
    void LogEvent(std::string_view name, const TextParameters& parameters) override;
    CloudAuth& auth() override { return _auth; }
    CloudDatabase& database() override { return _database; }
    void Settle() override;
    Result<void> Tick(double realSeconds) override;
    Result<void> Flush() override { return _events.Flush(); }

    // Opens analytics/cloud.jsonl in the data folder.
    Result<void> OpenAnalytics(const std::filesystem::path& dataFolder) { return _events.Open(dataFolder); }
    AnalyticsEventFile& events() { return _events; }

private:
    void LogWarnings();

    std::shared_ptr<CloudWorker> _worker;
    Log& _log;
    std::function<double()> _clock;
    Failure _failure;
    LocalCloudAuth _auth;
    LocalCloudDatabase _database;
    AnalyticsEventFile _events{"cloud"};
    std::vector<CloudTask<DependencyStatus>::Completer> _unanswered;
};
