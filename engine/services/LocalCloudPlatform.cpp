/*
 * Joins the account and database services to one shared worker and sends analytics events to their
 * own file. Warnings from the worker reach the log only when Tick or Settle collects them.
 */
#include "engine/services/LocalCloudPlatform.h"

#include "engine/core/Log.h"
#include "engine/services/CloudWorker.h"

// The worker must be initialised before _auth, whose constructor already posts a job to it.
LocalCloudPlatform::LocalCloudPlatform(std::filesystem::path store, Log& log, std::function<double()> clock,
                                       Failure failure)
    : _worker(std::make_shared<CloudWorker>(std::move(store))),
      _log(log),
      _clock(std::move(clock)),
      _failure(failure),
      _auth(_worker),
      _database(_worker) {
    _auth.refuseSignIn = failure == Failure::SignIn;
}

// Jobs still queued run before the worker's thread ends; they hold their own shares of what they use.
LocalCloudPlatform::~LocalCloudPlatform() = default;

CloudTask<DependencyStatus> LocalCloudPlatform::CheckAndFixDependenciesAsync() {
    CloudTask<DependencyStatus>::Completer completer;
    auto task = completer.task();
    if (_failure == Failure::NoAnswer) {
        // No job is posted and the completer is only kept, so the task stays pending.
        _unanswered.push_back(completer);
        return task;
    }
    const bool refuse = _failure == Failure::Dependencies;
    _worker->Post([refuse, completer](sqlite3* db, const std::string&) mutable {
        // The task succeeds either way and the status carries the outcome; a store that could not
        // be opened counts as unavailable.
        completer.Succeed(refuse || !db ? DependencyStatus::UnavailableOther : DependencyStatus::Available);
    });
    return task;
}

void LocalCloudPlatform::LogEvent(std::string_view name) { _events.Write(_clock(), name, {}); }

void LocalCloudPlatform::LogEvent(std::string_view name, const TextParameters& parameters) {
    _events.Write(_clock(), name, ToJson(parameters));
}

void LocalCloudPlatform::Settle() {
    // Waiting comes first, so that warnings from the jobs just finished are logged too.
    _worker->WaitUntilIdle();
    LogWarnings();
}

Result<void> LocalCloudPlatform::Tick(double realSeconds) {
    LogWarnings();
    return _events.Tick(realSeconds);
}

void LocalCloudPlatform::LogWarnings() {
    for (const std::string& warning : _worker->TakeWarnings()) _log.Write(LogLevel::Warning, warning, _clock());
}
