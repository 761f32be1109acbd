/*
 * Builds a row of room hosts that share one content catalogue, then steps them in turn on a single
 * thread until a signal sets the stop flag. Prepare does everything that can fail and reports the
 * first error; only after it succeeds does Run install the signal handlers and enter Loop. Each
 * game has its own seed, client transport and log listener, while the log file is shared by all of
 * them. On the way out Run disconnects each client before the destructor frees the games.
 */
#include "RoomHostApp.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fmt/core.h>

#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "engine/net/protocol/RoomHostSecret.h"
#include "engine/net/transport/EnetClientTransport.h"
#include "engine/net/transport/NetworkSettings.h"
#include "game/GameComponents.h"
#include "game/online/RoomHostGame.h"

namespace fs = std::filesystem;

namespace {

std::atomic<bool> g_stop{false};
// The handler only sets the flag; Loop tests it once per frame, so a frame under way is finished
// for every game first.
void OnSignal(int) { g_stop = true; }

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr double kLongestFrame = 0.1;

}  // namespace

RoomHostApp::RoomHostApp(RoomHostOptions options) : _options(std::move(options)) {}

RoomHostApp::~RoomHostApp() {
    // The games' log listeners write through _logFile, so the games must be gone before it is
    // closed.
    _games.clear();
    if (_logFile) std::fclose(_logFile);
}

int RoomHostApp::Run() {
    if (Result<void> prepared = Prepare(); !prepared) {
        std::fprintf(stderr, "tumblerun-roomhost: %s\n", prepared.ErrorMessage().c_str());
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    Loop();
    // Each host says goodbye, so the server ends their rooms at once rather than after a timeout.
    for (auto& game : _games) {
        Host::Scope scope(game->host());
        game->client().Disconnect();
    }
    std::printf("stopped\n");
    return 0;
}

Result<void> RoomHostApp::Prepare() {
    Result<RoomHostSecret> secret = RoomHostSecret::LoadFile(_options.secretFile);
    if (!secret) return Error{"--secret-file: " + secret.ErrorMessage()};
    RegisterGameComponents();
    std::vector<fs::path> roots{ContentCatalogue::BuiltInFolder()};
    if (!_options.contentDir.empty()) roots.emplace_back(_options.contentDir);
    auto content = ContentLoader::Load(roots);
    if (!content) return Error{"content error: " + content.ErrorMessage()};
    // A missing network.json means default settings, but one that is found and fails to load ends
    // the start. SetServer runs afterwards, so --server replaces whatever address the file gave.
    const auto file = content.Value()->ResolveFile("network.json");
    auto network = file ? NetworkSettings::LoadFile(*file) : Result<NetworkSettings>(NetworkSettings{});
    if (!network) return Error{"content error: " + network.ErrorMessage()};
    if (auto set = network.Value().SetServer(_options.server); !set) return Error{"--server: " + set.ErrorMessage()};
    // With no --log-file the test stops before fopen and _logFile stays null, which is why each
    // later use checks it. Mode "w" empties a file left from an earlier run.
    if (!_options.logFile.empty() && !(_logFile = std::fopen(_options.logFile.c_str(), "w")))
        return Error{fmt::format("can't write the log file {}", _options.logFile)};

    for (int i = 0; i < _options.rooms; ++i) {
        // Seeds count up from the given one: --seed 5 with three rooms gives 5, 6 and 7, so no two
        // hosts in this process share a seed.
        RoomHostGame::Settings settings{secret.Value().text(), _options.seed + static_cast<uint64_t>(i),
                                        network.Value()};
        auto game = std::make_unique<RoomHostGame>(
            content.Value(), [](const NetworkSettings& s) { return std::make_unique<EnetClientTransport>(s); },
            std::move(settings));
        if (Result<void> started = game->Start(); !started)
            return Error{fmt::format("host {}: {}", i + 1, started.ErrorMessage())};
        // Its warnings and errors on the output, all of it in the log file, marked with the host.
        game->host().log().AddListener([this, i](const LogLine& line) {
            // The listener captures this, so the app must outlive its games. Hosts are numbered
            // from 1 in the output, though i starts at 0.
            if (_logFile) std::fprintf(_logFile, "[host %d %9.3f] %s\n", i + 1, line.time, line.text.c_str());
            if (line.level >= LogLevel::Warning) std::printf("host %d: %s\n", i + 1, line.text.c_str());
        });
        _games.push_back(std::move(game));
    }
    std::printf("%d room hosts for %s\n", _options.rooms, _options.server.c_str());
    std::fflush(stdout);
    return {};
}

void RoomHostApp::Loop() {
    using Wall = std::chrono::steady_clock;
    // The clock counts in whole ticks, so the frame length is converted once here; with nanosecond
    // ticks 1/60 s is cut to 16666666.
    const auto frame = std::chrono::duration_cast<Wall::duration>(std::chrono::duration<double>(kFrameSeconds));
    const auto start = Wall::now();
    auto last = start;
    double nextStatus = _options.statusSeconds;
    while (!g_stop) {
        std::this_thread::sleep_until(last + frame);
        const auto now = Wall::now();
        // A stall counts as a few frames' time, as a player's long frame does.
        const float dt = static_cast<float>(std::min(std::chrono::duration<double>(now - last).count(), kLongestFrame));
        // last takes the real time even when dt was capped: after a stall of 0.5 s the games
        // advance 0.1 s and the other 0.4 s is dropped, not made up in later frames.
        last = now;
        for (auto& game : _games) game->Frame(dt);
        const double seconds = std::chrono::duration<double>(now - start).count();
        if (seconds >= nextStatus) {
            Status(seconds);
            // Stepping from the planned time rather than from now keeps the lines on multiples of
            // the interval: with 10, at the first frames past 10, 20 and 30 seconds.
            nextStatus += _options.statusSeconds;
        }
    }
}

void RoomHostApp::Status(double seconds) {
    int connected = 0, running = 0, run = 0;
    for (auto& game : _games) {
        connected += game->client().IsConnected() ? 1 : 0;
        running += game->InRoom() ? 1 : 0;
        run += game->roomsRun();
    }
    std::printf("[%9.3f] status: %d of %zu hosts connected, %d running rooms, %d rooms run\n", seconds, connected,
                _games.size(), running, run);
    std::fflush(stdout);
    if (_logFile) std::fflush(_logFile);
}
