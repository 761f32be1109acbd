#include "LoadRun.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "engine/core/Result.h"

#include "LatencyHistogram.h"
#include "LoadClient.h"
#include "SharedEnetHost.h"
#include "SharedWsContext.h"
#include "engine/net/transport/EnetLibrary.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr double kPassSeconds = 0.001;

// ENet numbers a host's peers in 12 bits.
constexpr size_t kMaxConnectionsPerHost = 4095;

// Resident memory of a process in bytes; 0 when it cannot be read.
uint64_t ResidentBytes(int pid) {
    std::ifstream status(fmt::format("/proc/{}/status", pid));
    std::string key;
    uint64_t kb = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// CPU seconds a process has used, user and system.
double CpuSeconds(int pid) {
    std::ifstream stat(fmt::format("/proc/{}/stat", pid));
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // After the name: state is field 3, utime 14 and stime 15.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One thread's clients on their shared ENet host, and what they measured since the main thread
// last collected it.
struct Worker {
    Worker(const LoadOptions& options, size_t connections)
        : pool(options.transport == "ws" ? std::unique_ptr<ConnectionPool>(std::make_unique<SharedWsContext>())
                                         : std::make_unique<SharedEnetHost>(connections)),
          host(*pool) {}
    std::unique_ptr<ConnectionPool> pool;
    ConnectionPool& host;
    std::vector<std::unique_ptr<LoadClient>> clients;
    std::mutex mutex;
    LatencyHistogram window;
    LoadClient::Counters counters;
    std::map<std::string, int> rooms;  // room -> people, as its members last saw it
    int inRoom = 0;
    double loopSeconds = 0;  // the longest pass over its clients since last collected
    std::thread thread;
};

// What a run measured: totals since the start, and after the ramp. Histograms are large: these
// live on the heap.
struct Measured {
    LatencyHistogram total;
    LoadClient::Counters all, afterRamp;
    double seconds = 0;  // measured after the ramp
    double due = 0;      // placement deliveries owed after the ramp
    double cpuAtStart = 0, start = 0;
    int inRoom = 0;
    size_t rooms = 0, full = 0;
};

// One second as the workers saw it.
struct Second {
    LatencyHistogram latencies;
    LoadClient::Counters counters;
    std::map<std::string, int> rooms;
    int inRoom = 0;
    double loop = 0;
};

// A thread's host holds its players and, for a moment, the connections they leave on a
// redirect: half as many again, within ENet's limit of peers a host holds.
Result<size_t> ConnectionsPerThread(const LoadOptions& options) {
    const size_t perThread = (static_cast<size_t>(options.clients) + options.threads - 1) / options.threads;
    const size_t connections = perThread + perThread / 2 + 16;
    if (connections > kMaxConnectionsPerHost && options.transport != "ws")
        return Error{
            fmt::format("{} players a thread is more than one ENet host holds; use more --threads", perThread)};
    return connections;
}

// The threads' hosts, each with its share of the players (the servers taken in turn).
Result<std::vector<std::unique_ptr<Worker>>> MakeWorkers(const LoadOptions& options, size_t connections) {
    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < options.threads; ++t) {
        workers.push_back(std::make_unique<Worker>(options, connections));
        if (!workers.back()->host.Open())
            return Error{fmt::format("cannot make an ENet host for {} connections", connections)};
    }
    for (int i = 0; i < options.clients; ++i) {
        const std::string& server = options.servers[static_cast<size_t>(i) % options.servers.size()];
        const double startAt = options.rampSeconds * i / std::max(1, options.clients);
        Worker& worker = *workers[static_cast<size_t>(i % options.threads)];
        worker.clients.push_back(
            std::make_unique<LoadClient>(options, worker.host, server, static_cast<uint32_t>(i + 1), startAt));
    }
    return workers;
}

// Hands what a thread measured to the main thread.
void Hand(Worker& worker, LatencyHistogram& local, LoadClient::Counters& counters, double& longest) {
    std::map<std::string, int> rooms;
    int inRoom = 0;
    for (auto& c : worker.clients)
        if (c->InRoom()) ++inRoom, rooms[c->RoomKey()] = c->people();
    {
        std::lock_guard lock(worker.mutex);
        worker.window.Merge(local);
        worker.counters.Add(counters);
        worker.rooms.swap(rooms);
        worker.inRoom = inRoom;
        worker.loopSeconds = std::max(worker.loopSeconds, longest);
    }
    local = LatencyHistogram();
    counters = {};
    longest = 0;
}

// A worker thread: steps its players until told to stop.
void Work(Worker& worker, const std::function<double()>& now, const std::atomic<bool>& stop,
          const std::atomic<bool>& measuring) {
    LatencyHistogram local;
    LoadClient::Counters counters;
    double nextReport = 0, longest = 0, lastPass = 0;
    while (!stop) {
        const bool measure = measuring;
        // A pass a millisecond at most: each pass steps every player and flushes every
        // peer of the host, so passes run back to back under traffic cost more than the
        // traffic. Waits up to a millisecond for traffic, so an idle thread does not spin.
        if (const double early = lastPass + kPassSeconds - now(); early > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(early));
            worker.host.Service(0);
        } else {
            worker.host.Service(1);
        }
        // One clock reading a pass: every player steps at the time its traffic was taken in.
        const double began = now();
        lastPass = began;
        for (auto& c : worker.clients) c->Step(began, measure ? &local : nullptr, counters);
        worker.host.Flush();
        longest = std::max(longest, now() - began);
        // Handed to the main thread ten times a second: merging a histogram costs more than a pass.
        if (began < nextReport) continue;
        nextReport = began + 0.1;
        Hand(worker, local, counters, longest);
    }
    for (auto& c : worker.clients) c->Stop();
    worker.host.Flush();
}

void Collect(std::vector<std::unique_ptr<Worker>>& workers, Second& second) {
    second.latencies = LatencyHistogram();
    second.counters = {};
    second.rooms.clear();
    second.inRoom = 0;
    second.loop = 0;
    for (auto& w : workers) {
        std::lock_guard lock(w->mutex);
        second.loop = std::max(second.loop, w->loopSeconds);
        w->loopSeconds = 0;
        second.latencies.Merge(w->window);
        w->window = LatencyHistogram();
        second.counters.Add(w->counters);
        w->counters = {};
        for (auto& [k, v] : w->rooms) second.rooms[k] = std::max(second.rooms[k], v);
        second.inRoom += w->inRoom;
    }
}

// Adds the second to the run and prints its line.
void Record(const LoadOptions& options, const Second& second, double t, double span, Measured& run) {
    size_t full = 0;
    double due = 0;  // placement deliveries the rooms' people owe each other per second
    for (auto& [k, v] : second.rooms) {
        if (v >= options.roomSize) ++full;
        due += static_cast<double>(v) * (v - 1) * options.sendRate;
    }
    const LoadClient::Counters& counters = second.counters;
    const double delivered = due > 0 ? 100 * counters.placements / span / due : 0;
    run.all.Add(counters);
    if (second.latencies.count() > 0) {
        run.total.Merge(second.latencies);
        run.afterRamp.Add(counters);
        run.due += due * span;
        run.seconds += span;
    }
    run.inRoom = second.inRoom, run.rooms = second.rooms.size(), run.full = full;
    std::printf(
        "t=%5.1fs in rooms %d/%d, rooms %zu (full %zu), sent %.0f msg/s, received %.0f msg/s %.0f B/s, "
        "placement p50 %.2f ms p99 %.2f ms, delivered %.0f%%, longest pass of a load thread %.1f ms\n",
        t, second.inRoom, options.clients, second.rooms.size(), full, counters.sent / span, counters.received / span,
        counters.bytesReceived / span, second.latencies.Quantile(0.5) * 1e3, second.latencies.Quantile(0.99) * 1e3,
        delivered, second.loop * 1e3);
    std::fflush(stdout);
}

void PrintSummary(const LoadOptions& options, const Measured& run, uint64_t rssBefore, uint64_t rssLoaded,
                  double cpuAtEnd, double measureEnd) {
    std::printf("summary: %d clients, %d in %zu rooms (%zu full of %d) at the end\n", options.clients, run.inRoom,
                run.rooms, run.full, options.roomSize);
    std::printf(
        "placement delivery after the ramp: p50 %.2f ms, p99 %.2f ms over %llu deliveries, %.0f%% of those due\n",
        run.total.Quantile(0.5) * 1e3, run.total.Quantile(0.99) * 1e3,
        static_cast<unsigned long long>(run.total.count()),
        run.due > 0 ? 100 * static_cast<double>(run.afterRamp.placements) / run.due : 0.0);
    if (run.seconds > 0)
        std::printf("throughput after the ramp: sent %.0f msg/s %.0f B/s, received %.0f msg/s %.0f B/s\n",
                    run.afterRamp.sent / run.seconds, run.afterRamp.bytesSent / run.seconds,
                    run.afterRamp.received / run.seconds, run.afterRamp.bytesReceived / run.seconds);
    std::printf("joins %llu, redirects %llu, rejoins %llu, refused %llu, disconnects %llu\n",
                static_cast<unsigned long long>(run.all.joins), static_cast<unsigned long long>(run.all.redirects),
                static_cast<unsigned long long>(run.all.rejoins), static_cast<unsigned long long>(run.all.refusals),
                static_cast<unsigned long long>(run.all.disconnects));
    if (options.serverPids.empty()) return;
    std::printf("server memory: %.1f MB before, %.1f MB with %d players, %.0f bytes per player\n", rssBefore / 1e6,
                rssLoaded / 1e6, run.inRoom,
                run.inRoom > 0 ? (static_cast<double>(rssLoaded) - static_cast<double>(rssBefore)) / run.inRoom : 0.0);
    if (measureEnd > run.start && run.start > 0)
        std::printf("server CPU after the ramp: %.0f%% of one core (the servers given, together)\n",
                    100 * (cpuAtEnd - run.cpuAtStart) / (measureEnd - run.start));
}

// Runs the players for the options' time, a line a second, then the summary.
std::unique_ptr<Measured> Measure(const LoadOptions& options, std::vector<std::unique_ptr<Worker>>& workers,
                                  uint64_t rssBefore) {
    const auto start = SteadyClock::now();
    const std::function<double()> now = [start] {
        return std::chrono::duration<double>(SteadyClock::now() - start).count();
    };
    std::atomic<bool> stop{false}, measuring{false};
    for (auto& w : workers) w->thread = std::thread([&, worker = w.get()] { Work(*worker, now, stop, measuring); });

    auto run = std::make_unique<Measured>();
    auto second = std::make_unique<Second>();
    double last = now();
    while (now() < options.seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const double t = now();
        if (!measuring && t >= options.rampSeconds) {
            measuring = true;
            run->start = t;
            for (int pid : options.serverPids) run->cpuAtStart += CpuSeconds(pid);
        }
        Collect(workers, *second);
        Record(options, *second, t, t - last, *run);
        last = t;
    }
    // Memory is read while everyone is still connected.
    uint64_t rssLoaded = 0;
    double cpuAtEnd = 0;
    const double measureEnd = now();
    for (int pid : options.serverPids) rssLoaded += ResidentBytes(pid), cpuAtEnd += CpuSeconds(pid);
    stop = true;
    for (auto& w : workers) w->thread.join();
    PrintSummary(options, *run, rssBefore, rssLoaded, cpuAtEnd, measureEnd);
    return run;
}

}  // namespace

int LoadRun::Run() {
    if (!EnetLibrary::Use()) return 2;
    Result<size_t> connections = ConnectionsPerThread(_options);
    Result<std::vector<std::unique_ptr<Worker>>> workers = connections ? MakeWorkers(_options, *connections)
                                                                       : Result<std::vector<std::unique_ptr<Worker>>>(
                                                                             Error{connections.ErrorMessage()});
    if (!workers) {
        std::fprintf(stderr, "tumblerun-load: %s\n", workers.ErrorMessage().c_str());
        return 2;
    }
    uint64_t rssBefore = 0;
    for (int pid : _options.serverPids) rssBefore += ResidentBytes(pid);
    return Measure(_options, *workers, rssBefore)->inRoom > 0 ? 0 : 1;
}
