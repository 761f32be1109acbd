#include "LoadRun.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "LatencyHistogram.h"
#include "LoadClient.h"
#include "SharedEnetHost.h"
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
    explicit Worker(size_t connections) : host(connections) {}
    SharedEnetHost host;
    std::vector<std::unique_ptr<LoadClient>> clients;
    std::mutex mutex;
    LatencyHistogram window;
    LoadClient::Counters counters;
    std::map<std::string, int> rooms;  // room -> people, as its members last saw it
    int inRoom = 0;
    double loopSeconds = 0;  // the longest pass over its clients since last collected
    std::thread thread;
};

}  // namespace

int LoadRun::Run() {
    if (!EnetLibrary::Use()) return 2;
    // A thread's host holds its players and, for a moment, the connections they leave on a
    // redirect: half as many again, within ENet's limit of peers a host holds.
    const size_t perThread = (static_cast<size_t>(_options.clients) + _options.threads - 1) / _options.threads;
    const size_t connections = perThread + perThread / 2 + 16;
    if (connections > kMaxConnectionsPerHost) {
        std::fprintf(stderr, "tumblerun-load: %zu players a thread is more than one ENet host holds; use more --threads\n",
                     perThread);
        return 2;
    }

    std::vector<uint64_t> rssBefore;
    for (int pid : _options.serverPids) rssBefore.push_back(ResidentBytes(pid));

    const auto start = SteadyClock::now();
    auto now = [&] { return std::chrono::duration<double>(SteadyClock::now() - start).count(); };
    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < _options.threads; ++t) {
        workers.push_back(std::make_unique<Worker>(connections));
        if (!workers.back()->host.Open()) {
            std::fprintf(stderr, "tumblerun-load: cannot make an ENet host for %zu connections\n", connections);
            return 2;
        }
    }
    for (int i = 0; i < _options.clients; ++i) {
        const std::string& server = _options.servers[static_cast<size_t>(i) % _options.servers.size()];
        const double startAt = _options.rampSeconds * i / std::max(1, _options.clients);
        Worker& worker = *workers[static_cast<size_t>(i % _options.threads)];
        worker.clients.push_back(std::make_unique<LoadClient>(_options, worker.host, server, static_cast<uint32_t>(i + 1), startAt));
    }

    std::atomic<bool> stop{false};
    std::atomic<bool> measuring{false};
    for (auto& w : workers) {
        Worker* worker = w.get();
        worker->thread = std::thread([&, worker] {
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
                    worker->host.Service(0);
                } else {
                    worker->host.Service(1);
                }
                // One clock reading a pass: every player steps at the time its traffic was taken in.
                const double began = now();
                lastPass = began;
                for (auto& c : worker->clients) c->Step(began, measure ? &local : nullptr, counters);
                worker->host.Flush();
                longest = std::max(longest, now() - began);
                // Handed to the main thread ten times a second: merging a histogram costs more than a pass.
                if (began < nextReport) continue;
                nextReport = began + 0.1;
                std::map<std::string, int> rooms;
                int inRoom = 0;
                for (auto& c : worker->clients)
                    if (c->InRoom()) ++inRoom, rooms[c->RoomKey()] = c->people();
                {
                    std::lock_guard lock(worker->mutex);
                    worker->window.Merge(local);
                    worker->counters.Add(counters);
                    worker->rooms.swap(rooms);
                    worker->inRoom = inRoom;
                    worker->loopSeconds = std::max(worker->loopSeconds, longest);
                }
                local = LatencyHistogram();
                counters = {};
                longest = 0;
            }
            for (auto& c : worker->clients) c->Stop();
            worker->host.Flush();
        });
    }

    auto total = std::make_unique<LatencyHistogram>();
    auto second = std::make_unique<LatencyHistogram>();
    LoadClient::Counters all, measured;
    double measuredSeconds = 0;
    double last = now();
    double cpuAtMeasure = 0, measureStart = 0, measuredDue = 0;
    int lastInRoom = 0;
    size_t lastRooms = 0, lastFull = 0;
    while (now() < _options.seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const double t = now();
        if (!measuring && t >= _options.rampSeconds) {
            measuring = true;
            measureStart = t;
            for (int pid : _options.serverPids) cpuAtMeasure += CpuSeconds(pid);
        }
        *second = LatencyHistogram();
        LoadClient::Counters counters;
        std::map<std::string, int> rooms;
        int inRoom = 0;
        double loop = 0;
        for (auto& w : workers) {
            std::lock_guard lock(w->mutex);
            loop = std::max(loop, w->loopSeconds);
            w->loopSeconds = 0;
            second->Merge(w->window);
            w->window = LatencyHistogram();
            counters.Add(w->counters);
            w->counters = {};
            for (auto& [k, v] : w->rooms) rooms[k] = std::max(rooms[k], v);
            inRoom += w->inRoom;
        }
        size_t full = 0;
        double due = 0;  // placement deliveries the rooms' people owe each other per second
        for (auto& [k, v] : rooms) {
            if (v >= _options.roomSize) ++full;
            due += static_cast<double>(v) * (v - 1) * _options.sendRate;
        }
        const double span = t - last;
        const double delivered = due > 0 ? 100 * counters.placements / span / due : 0;
        last = t;
        all.Add(counters);
        if (second->count() > 0) {
            total->Merge(*second);
            measured.Add(counters);
            measuredDue += due * span;
            measuredSeconds += span;
        }
        lastInRoom = inRoom, lastRooms = rooms.size(), lastFull = full;
        std::printf("t=%5.1fs in rooms %d/%d, rooms %zu (full %zu), sent %.0f msg/s, received %.0f msg/s %.0f B/s, "
                    "placement p50 %.2f ms p99 %.2f ms, delivered %.0f%%, longest pass of a load thread %.1f ms\n",
                    t, inRoom, _options.clients, rooms.size(), full, counters.sent / span, counters.received / span,
                    counters.bytesReceived / span, second->Quantile(0.5) * 1e3, second->Quantile(0.99) * 1e3, delivered, loop * 1e3);
        std::fflush(stdout);
    }
    // Memory is read while everyone is still connected.
    uint64_t rssLoaded = 0;
    double cpuAtEnd = 0;
    const double measureEnd = now();
    for (int pid : _options.serverPids) rssLoaded += ResidentBytes(pid), cpuAtEnd += CpuSeconds(pid);
    stop = true;
    for (auto& w : workers) w->thread.join();

    std::printf("summary: %d clients, %d in %zu rooms (%zu full of %d) at the end\n", _options.clients, lastInRoom, lastRooms,
                lastFull, _options.roomSize);
    std::printf("placement delivery after the ramp: p50 %.2f ms, p99 %.2f ms over %llu deliveries, %.0f%% of those due\n",
                total->Quantile(0.5) * 1e3, total->Quantile(0.99) * 1e3, static_cast<unsigned long long>(total->count()),
                measuredDue > 0 ? 100 * static_cast<double>(measured.placements) / measuredDue : 0.0);
    if (measuredSeconds > 0)
        std::printf("throughput after the ramp: sent %.0f msg/s %.0f B/s, received %.0f msg/s %.0f B/s\n",
                    measured.sent / measuredSeconds, measured.bytesSent / measuredSeconds,
                    measured.received / measuredSeconds, measured.bytesReceived / measuredSeconds);
    std::printf("joins %llu, redirects %llu, rejoins %llu, refused %llu, disconnects %llu\n",
                static_cast<unsigned long long>(all.joins), static_cast<unsigned long long>(all.redirects),
                static_cast<unsigned long long>(all.rejoins), static_cast<unsigned long long>(all.refusals),
                static_cast<unsigned long long>(all.disconnects));
    if (!_options.serverPids.empty()) {
        uint64_t before = 0;
        for (uint64_t b : rssBefore) before += b;
        std::printf("server memory: %.1f MB before, %.1f MB with %d players, %.0f bytes per player\n", before / 1e6,
                    rssLoaded / 1e6, lastInRoom,
                    lastInRoom > 0 ? (static_cast<double>(rssLoaded) - static_cast<double>(before)) / lastInRoom : 0.0);
        if (measureEnd > measureStart && measureStart > 0)
            std::printf("server CPU after the ramp: %.0f%% of one core (the servers given, together)\n",
                        100 * (cpuAtEnd - cpuAtMeasure) / (measureEnd - measureStart));
    }
    return lastInRoom > 0 ? 0 : 1;
}
