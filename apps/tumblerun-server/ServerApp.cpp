#include "ServerApp.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>

#include <fmt/core.h>

#include "engine/core/Log.h"
#include "engine/net/EnetServerTransport.h"
#include "engine/net/RoomServer.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

std::string Rate(uint64_t count, double seconds) { return fmt::format("{:.0f}", seconds > 0 ? count / seconds : 0.0); }

// "stats: peers 3, rooms 1, in 120 msg/s 4096 B/s, out 240 msg/s 8192 B/s, dropped rate-limited 1"
std::string StatsLine(const RoomServer& server, const RoomServer::Stats& now, const RoomServer::Stats& before,
                      double seconds) {
    std::string line = fmt::format("stats: peers {}, rooms {}, in {} msg/s {} B/s, out {} msg/s {} B/s, dropped",
                                   server.peerCount(), server.roomCount(), Rate(now.messagesIn - before.messagesIn, seconds),
                                   Rate(now.bytesIn - before.bytesIn, seconds),
                                   Rate(now.messagesOut - before.messagesOut, seconds),
                                   Rate(now.bytesOut - before.bytesOut, seconds));
    bool any = false;
    for (uint32_t i = 0; i < kDropReasonCount; ++i) {
        if (now.dropped[i] == 0) continue;
        line += fmt::format("{} {} {}", any ? "," : "", DropReasonName(static_cast<DropReason>(i)), now.dropped[i]);
        any = true;
    }
    if (!any) line += " none";
    return line;
}

}  // namespace

int ServerApp::Run() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

    Log log;
    log.SetCapture(false);
    log.AddListener([&](const LogLine& line) {
        std::fprintf(stdout, "[%9.3f] %s\n", line.time, line.text.c_str());
        std::fflush(stdout);
    });
    if (!_options.logFile.empty() && !log.OpenFile(_options.logFile)) {
        std::fprintf(stderr, "tumblerun-server: cannot open the log file %s\n", _options.logFile.c_str());
        return 2;
    }

    EnetServerTransport::Settings settings;
    settings.bind = _options.bind;
    settings.port = _options.port;
    settings.maxPeers = _options.maxPeers;
    auto opened = EnetServerTransport::Open(settings);
    if (!opened) {
        std::fprintf(stderr, "tumblerun-server: %s\n", opened.ErrorMessage().c_str());
        return 2;
    }
    EnetServerTransport& transport = **opened;
    RoomServer::Settings roomSettings;
    roomSettings.maxPeers = _options.maxPeers;
    RoomServer server(transport, log, roomSettings);

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    log.Write(LogLevel::Info, fmt::format("listening on {}:{}", _options.bind, transport.port()), seconds());

    RoomServer::Stats before = server.stats();
    double lastStats = seconds();
    while (!g_stop) {
        transport.Wait(5);
        server.Service(seconds());
        double now = seconds();
        if (now - lastStats >= _options.statsIntervalSeconds) {
            log.Write(LogLevel::Info, StatsLine(server, server.stats(), before, now - lastStats), now);
            before = server.stats();
            lastStats = now;
        }
    }
    log.Write(LogLevel::Info, fmt::format("stopping: telling {} peers", server.peerCount()), seconds());
    server.Shutdown();
    transport.Drain(500);
    log.Write(LogLevel::Info, "stopped", seconds());
    return 0;
}
