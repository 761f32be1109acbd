/*
 * Runs jobs against one SQLite connection in the order posted. Post queues a job and wakes the
 * thread; Run opens the store, then takes jobs one at a time, and WaitUntilIdle sleeps until none
 * is queued or running. The thread shares the queue, _busy, _stopping and the warnings under the
 * mutex, but uses the connection without it. Where kOwnThread is false, RunQueued does the same
 * work on the caller.
 */
#include "engine/services/CloudWorker.h"

#include <sqlite3.h>

#include <system_error>
#include <utility>

#include <fmt/core.h>

namespace fs = std::filesystem;

namespace {

// Runs at every open, so the file's tables are made only if absent; the attached memory database
// is new to each connection and needs no such check.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS auth_user(slot INTEGER PRIMARY KEY CHECK (slot = 0), user_id TEXT NOT NULL,"
    " display_name TEXT NOT NULL, anonymous INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS db_nodes(path TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS db_write_queue(id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL, value TEXT);"
    // The database's copy when its persistence is off: the same tables, gone with the process.
    "ATTACH DATABASE ':memory:' AS volatile;"
    "CREATE TABLE volatile.db_nodes(path TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE volatile.db_write_queue(id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL, value TEXT);";

// Another process on the same data folder may hold the lock for a moment.
constexpr int kBusyTimeoutMs = 2000;

int OpenWithSchema(const std::string& location, sqlite3** db, std::string& error) {
    int rc = sqlite3_open_v2(location.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(*db, kBusyTimeoutMs);
        // SQLite reads the file lazily, so a damaged one usually shows up here and not at the
        // open.
        rc = sqlite3_exec(*db, kSchema, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle, which holds the message, so the text is copied
        // before the close.
        error = *db ? sqlite3_errmsg(*db) : sqlite3_errstr(rc);
        sqlite3_close(*db);
        *db = nullptr;
    }
    return rc;
}

// A free name beside the damaged file, so that nothing in it is lost.
fs::path AsideName(const fs::path& file) {
    for (int n = 1;; ++n) {
        fs::path aside = file;
        aside += n == 1 ? ".damaged" : fmt::format(".damaged-{}", n);
        std::error_code ec;
        if (!fs::exists(aside, ec)) return aside;
    }
}

}  // namespace

CloudWorker::~CloudWorker() {
    if constexpr (!kOwnThread) RunQueued();
    {
        std::lock_guard lock(_mutex);
        // Set under the lock so that the thread can't miss it between testing its condition and
        // going to sleep.
        _stopping = true;
    }
    _wake.notify_all();
    // The thread finishes the queue before it ends, so the connection must stay open until the
    // join.
    if (_thread.joinable()) _thread.join();
    if (_db) sqlite3_close(_db);
}

void CloudWorker::Post(Job job) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
        if (!kOwnThread) return;
        if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
    }
    _wake.notify_one();
}

void CloudWorker::WaitUntilIdle() {
    if constexpr (!kOwnThread) return RunQueued();
    std::unique_lock lock(_mutex);
    // A running job has already left the queue, so an empty queue alone doesn't mean idle.
    _idle.wait(lock, [this] { return _jobs.empty() && !_busy; });
}

std::vector<std::string> CloudWorker::TakeWarnings() {
    std::lock_guard lock(_mutex);
    return std::exchange(_warnings, {});
}

void CloudWorker::Open() {
    if (_file.empty()) {
        OpenWithSchema(":memory:", &_db, _openError);
        return;
    }
    std::error_code ec;
    if (_file.has_parent_path()) fs::create_directories(_file.parent_path(), ec);
    std::string error;
    const int rc = OpenWithSchema(_file.string(), &_db, error);
    // The low byte is the primary code: SQLITE_CORRUPT_INDEX, 779, gives 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        const fs::path aside = AsideName(_file);
        fs::rename(_file, aside, ec);
        if (!ec && OpenWithSchema(_file.string(), &_db, error) == SQLITE_OK) {
            std::lock_guard lock(_mutex);
            _warnings.push_back(
                fmt::format("The cloud store {} could not be read ({}); it was moved to {} and a new "
                            "one started",
                            _file.string(), sqlite3_errstr(rc), aside.string()));
            return;
        }
    }
    // Jobs still run without a store; each is handed the null connection and this text.
    if (!_db) _openError = fmt::format("can't open the cloud store {}: {}", _file.string(), error);
}

void CloudWorker::Run() {
    Open();
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
        // Stopping ends the loop only once the queue is empty.
        if (_jobs.empty()) return;
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        _busy = true;
        // Released so that Post can queue during a job, and because RunJob takes this mutex to
        // record a warning.
        lock.unlock();
        RunJob(job);
        lock.lock();
        _busy = false;
        if (_jobs.empty()) _idle.notify_all();
    }
}

void CloudWorker::RunJob(const Job& job) {
    try {
        job(_db, _openError);
    } catch (const std::exception& e) {
        // Jobs answer their own tasks; one that throws must not take the thread down.
        std::lock_guard lock(_mutex);
        _warnings.push_back(fmt::format("A cloud request failed unexpectedly: {}", e.what()));
    }
}

void CloudWorker::RunQueued() {
    if (_jobs.empty()) return;
    if (!_opened) {
        // Set before opening, so a failed open isn't tried again.
        _opened = true;
        Open();
    }
    while (!_jobs.empty()) {
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        RunJob(job);
    }
}
