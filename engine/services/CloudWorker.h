#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

// The local cloud's one thread, and the only user of its SQLite connection: every read and write
// of cloud.sqlite is a job run here, in the order posted. The thread starts with the first job
// and opens the store before running it; the destructor runs what is queued, then closes.
// The browser has no thread for it: there the jobs wait in the queue and WaitUntilIdle runs them
// on the frame that asks (Services settles the cloud at the end of every frame).
class CloudWorker {
public:
#ifdef __EMSCRIPTEN__
    static constexpr bool kOwnThread = false;
#else
    static constexpr bool kOwnThread = true;
#endif

    // `db` is null when the store could not be opened; `openError` then says why.
    using Job = std::function<void(sqlite3* db, const std::string& openError)>;

    // An empty path keeps the store in memory.
    explicit CloudWorker(std::filesystem::path file) : _file(std::move(file)) {}
    ~CloudWorker();
    CloudWorker(const CloudWorker&) = delete;
    CloudWorker& operator=(const CloudWorker&) = delete;

    void Post(Job job);
    // Blocks until every job posted so far has run.
    void WaitUntilIdle();
    // What opening the store had to do (a damaged file moved aside), once; for the main loop to log.
    std::vector<std::string> TakeWarnings();

private:
    void Run();
    void Open();
    // Runs one job; what it throws is kept as a warning.
    void RunJob(const Job& job);
    // The browser's form of the thread: every queued job, in order, on the caller's frame.
    void RunQueued();

    std::filesystem::path _file;
    sqlite3* _db = nullptr;
    std::string _openError;

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Job> _jobs;
    std::vector<std::string> _warnings;
    bool _busy = false;
    bool _stopping = false;
    bool _opened = false;  // the browser's form opens the store with its first job
    std::thread _thread;
};
