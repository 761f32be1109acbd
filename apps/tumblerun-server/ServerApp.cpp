/*
 * Assembles the room server from its options, runs it on one thread and winds it down on a signal.
 * Serve opens the log, the listeners, the optional directory and the optional metrics page in that
 * order, since later parts need the log and the ports actually bound; the first failure is
 * returned and Run turns it into exit code 2. Loop then alternates waiting for traffic with one
 * service tick, and uses snapshots of the server's running counters to produce the log's stats
 * lines and the metrics pages. Stop tells the peers and gives the goodbyes time to leave.
 */
#include "ServerApp.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include <fmt/core.h>

#include "MetricsEndpoint.h"
#include "engine/core/Log.h"
#include "engine/net/protocol/NetLimits.h"
#include "engine/net/server/RedisRoomDirectory.h"
#include "engine/net/server/RoomServer.h"
#include "engine/net/transport/CombinedServerTransport.h"
#include "engine/net/transport/EnetServerTransport.h"
#include "engine/net/transport/NetworkSettings.h"
#include "engine/net/transport/WsServerTransport.h"

namespace {

std::atomic<bool> g_stop{false};

// Loop tests the flag once per pass, so the tick under way completes and Stop still runs.
void OnSignal(int) { g_stop = true; }

// 300 messages in 2 seconds give "150"; an interval of zero gives "0" instead of a division by
// zero.
std::string Rate(uint64_t count, double seconds) { return fmt::format("{:.0f}", seconds > 0 ? count / seconds : 0.0); }

// "stats: peers 3, rooms 1, in 120 msg/s 4096 B/s, out 240 msg/s 8192 B/s, dropped rate-limited 1"
std::string StatsLine(const RoomServer& server, const RoomServer::Stats& now, const RoomServer::Stats& before,
                      double seconds) {
    std::string line = fmt::format("stats: peers {}, rooms {}, in {} msg/s {} B/s, out {} msg/s {} B/s, dropped",
                                   server.peerCount(), server.roomCount(),
                                   Rate(now.messagesIn - before.messagesIn, seconds),
                                   Rate(now.bytesIn - before.bytesIn, seconds),
                                   Rate(now.messagesOut - before.messagesOut, seconds),
                                   Rate(now.bytesOut - before.bytesOut, seconds));
    bool any = false;
    for (uint32_t i = 0; i < kDropReasonCount; ++i) {
        // Unlike the rates, which are differences between two snapshots, these are totals since
        // the start, so a reason that has occurred once appears in each later line.
        if (now.dropped[i] == 0) continue;
        line += fmt::format("{} {} {}", any ? "," : "", DropReasonName(static_cast<DropReason>(i)), now.dropped[i]);
        any = true;
    }
    if (!any) line += " none";
    // Left out until a room host connects or a room goes without one, so servers that use no hosts
    // keep the short line.
    if (server.roomHostCount() > 0 || now.roomsWithoutHost > 0)
        line += fmt::format(", room hosts {} ({} free), rooms without a host {}", server.roomHostCount(),
                            server.freeRoomHostCount(), now.roomsWithoutHost);
    return line;
}


// The last second's service ticks.
struct TickTimes {
    // With 200 ticks of 1 ms each in one second, total is 0.2 and count 200: the mean is 0.001 and
    // the busy ratio 0.2.
    double total = 0, longest = 0;
    uint64_t count = 0;
    void Add(double seconds) {
        total += seconds;
        longest = std::max(longest, seconds);
        ++count;
    }
};

// Appends the help line, the type line and one sample without labels. A metric with several
// labelled samples writes its two header lines once by hand instead, as the players removed and
// the drops do.
void Metric(std::string& page, const char* name, const char* type, const char* help, double value) {
    page += fmt::format("# HELP {0} {1}\n# TYPE {0} {2}\n{0} {3}\n", name, help, type, value);
}

// The trusted room hosts: how many, how many rooms went to one or to none, hosts lost with
// people in their rooms, and the players they took out of rounds, by reason.
void RoomHostMetrics(std::string& page, const RoomServer& server, const RoomServer::Stats& now) {
    Metric(page, "tumblerun_room_hosts", "gauge", "Connected room hosts.", static_cast<double>(server.roomHostCount()));
    Metric(page, "tumblerun_room_hosts_free", "gauge", "Room hosts running no room.",
           static_cast<double>(server.freeRoomHostCount()));
    Metric(page, "tumblerun_rooms_hosted_total", "counter", "Rooms handed to a room host.",
           static_cast<double>(now.roomsHosted));
    Metric(page, "tumblerun_rooms_without_host_total", "counter",
           "Rooms made while no room host had a free place (run by their players).",
           static_cast<double>(now.roomsWithoutHost));
    Metric(page, "tumblerun_room_hosts_lost_total", "counter", "Room hosts gone while people were in their rooms.",
           static_cast<double>(now.roomHostsLost));
    page +=
        "# HELP tumblerun_players_removed_total Players a room host took out of a round, by reason.\n"
        "# TYPE tumblerun_players_removed_total counter\n";
    // One sample per reason seen so far; with none, only the headers appear. Doubled braces in the
    // format print as single ones around the label.
    for (const auto& [reason, count] : now.playersRemoved)
        page += fmt::format("tumblerun_players_removed_total{{reason=\"{}\"}} {}\n", reason, count);
}

// The Prometheus text page: gauges for the last second's rates and ticks, counters since start.
std::string MetricsPage(const RoomServer& server, const RoomServer::Stats& now, const RoomServer::Stats& before,
                        double seconds, const TickTimes& ticks, int directoryUp) {
    // The counters are unsigned and subtracted before the conversion, so a must be the later
    // snapshot; the other way round the difference would wrap to a huge number.
    auto rate = [&](uint64_t a, uint64_t b) { return seconds > 0 ? static_cast<double>(a - b) / seconds : 0.0; };
    std::string page;
    Metric(page, "tumblerun_peers", "gauge", "Connected peers.", static_cast<double>(server.peerCount()));
    Metric(page, "tumblerun_rooms", "gauge", "Rooms held by this server.", static_cast<double>(server.roomCount()));
    Metric(page, "tumblerun_messages_in_per_second", "gauge", "Messages received per second.",
           rate(now.messagesIn, before.messagesIn));
    Metric(page, "tumblerun_messages_out_per_second", "gauge", "Messages sent per second, counted per receiver.",
           rate(now.messagesOut, before.messagesOut));
    Metric(page, "tumblerun_bytes_in_per_second", "gauge", "Bytes received per second.",
           rate(now.bytesIn, before.bytesIn));
    Metric(page, "tumblerun_bytes_out_per_second", "gauge", "Bytes sent per second, counted per receiver.",
           rate(now.bytesOut, before.bytesOut));
    Metric(page, "tumblerun_messages_in_total", "counter", "Messages received.", static_cast<double>(now.messagesIn));
    Metric(page, "tumblerun_messages_out_total", "counter", "Messages sent, counted per receiver.",
           static_cast<double>(now.messagesOut));
    page += "# HELP tumblerun_dropped_total Peers dropped, by reason.\n# TYPE tumblerun_dropped_total counter\n";
    // Each reason that counts as a drop is written even at zero, so its series exists from the
    // first scrape and a later increase can be seen.
    for (uint32_t i = 1; i < kDropReasonCount; ++i) {
        // Ends the server does not decide are not drops.
        const auto reason = static_cast<DropReason>(i);
        if (reason == DropReason::ClientLeft || reason == DropReason::ServerShutdown ||
            reason == DropReason::ConnectFailed || reason == DropReason::ServerMisbehaved)
            continue;
        page += fmt::format("tumblerun_dropped_total{{reason=\"{}\"}} {}\n", DropReasonName(reason), now.dropped[i]);
    }
    // The first page is built before any tick has run, with a count of zero, so the mean needs the
    // guard.
    Metric(page, "tumblerun_tick_seconds_mean", "gauge", "Mean time of one service tick over the last second.",
           ticks.count ? ticks.total / static_cast<double>(ticks.count) : 0.0);
    Metric(page, "tumblerun_tick_seconds_max", "gauge", "Longest service tick over the last second.", ticks.longest);
    Metric(page, "tumblerun_busy_ratio", "gauge", "Share of the last second spent servicing.",
           seconds > 0 ? ticks.total / seconds : 0.0);
    // directoryUp has three values: -1 means no directory is configured and the metric is left
    // out, 0 that it does not answer, 1 that it does.
    if (directoryUp >= 0)
        Metric(page, "tumblerun_directory_up", "gauge", "Whether the room directory answers.", directoryUp);
    RoomHostMetrics(page, server, now);
    return page;
}

}  // namespace

ServerApp::ServerApp(ServerOptions options) : _options(std::move(options)), _start(std::chrono::steady_clock::now()) {}

ServerApp::~ServerApp() = default;

// Log times, tick times and the time given to the room server all count from the app's
// construction on a steady clock, so setting the system clock does not disturb them.
double ServerApp::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
}

int ServerApp::Run() {
    Result<void> served = Serve();
    if (served) return 0;
    std::fprintf(stderr, "tumblerun-server: %s\n", served.ErrorMessage().c_str());
    return 2;
}

// The log and the transports are declared before the server because it is built on references to
// them, and locals are destroyed in reverse order. An early return on error therefore releases
// what was opened without further code.
Result<void> ServerApp::Serve() {
    Log log;
    if (Result<void> opened = OpenLog(log); !opened) return opened;
    Result<std::unique_ptr<EnetServerTransport>> transport = OpenTransport();
    if (!transport) return Error{transport.ErrorMessage()};
    Result<std::unique_ptr<WsServerTransport>> ws = OpenWebSocket(log);
    if (!ws) return Error{ws.ErrorMessage()};
    // Browsers and desktops in the same rooms: one room logic over both listeners.
    std::optional<CombinedServerTransport> both;
    // Stays empty without a WebSocket listener, and the server then runs directly on the ENet
    // transport.
    if (*ws) both.emplace(**transport, **ws);
    RoomServer::Settings roomSettings;
    roomSettings.maxPeers = _options.maxPeers;
    // Four heartbeats fit into one expiry: with an expiry of 20 s one is due every 5 s, so a late
    // one does not by itself let the entry lapse.
    roomSettings.heartbeatSeconds = _options.directoryExpirySeconds / 4;
    roomSettings.rejoinSeconds = _options.rejoinSeconds;
    RoomServer server(both ? static_cast<ServerTransport&>(*both) : **transport, log, roomSettings);
    // Opened after the listeners because the address published to other servers may contain the
    // ports they really bound.
    Result<std::unique_ptr<RedisRoomDirectory>> directory = OpenDirectory((*transport)->port(), ws->get());
    if (!directory) return Error{directory.ErrorMessage()};
    if (*directory) server.SetDirectory(directory->get());
    // The secret is read from its file and never logged.
    if (!_options.roomHostSecretFile.empty()) {
        Result<RoomHostSecret> secret = RoomHostSecret::LoadFile(_options.roomHostSecretFile);
        if (!secret) return Error{"--room-host-secret: " + secret.ErrorMessage()};
        server.SetRoomHostSecret(std::move(secret).Value());
        log.Write(LogLevel::Info, "room hosts presenting the secret are trusted", Seconds());
    }
    Result<std::unique_ptr<MetricsEndpoint>> metrics = StartMetrics();
    if (!metrics) return Error{metrics.ErrorMessage()};
    // From here on a signal leads to an orderly stop; one that arrives earlier, while things are
    // being opened, has its default effect and ends the process.
    CatchSignals();

    // Only references and plain pointers that Serve's locals own; ws, directory and metrics are
    // null when their option is off, so each use tests them.
    Running running{log, **transport, ws->get(), server, directory->get(), metrics->get()};
    // A scrape before the first second's page finds the counters at zero, not an empty page.
    if (running.metrics)
        running.metrics->Update(MetricsPage(running.server, running.server.stats(), running.server.stats(), 0,
                                            TickTimes{}, running.directory ? 1 : -1));
    Announce(running);
    Loop(running);
    Stop(running);
    return {};
}

Result<void> ServerApp::OpenLog(Log& log) const {
    log.SetCapture(false);
    // Flushed line by line, because output to a pipe or a file is otherwise held in a buffer and
    // would show up late.
    log.AddListener([](const LogLine& line) {
        std::fprintf(stdout, "[%9.3f] %s\n", line.time, line.text.c_str());
        std::fflush(stdout);
    });
    if (!_options.logFile.empty() && !log.OpenFile(_options.logFile))
        return Error{fmt::format("cannot open the log file {}", _options.logFile)};
    return {};
}

Result<std::unique_ptr<EnetServerTransport>> ServerApp::OpenTransport() const {
    EnetServerTransport::Settings settings;
    settings.bind = _options.bind;
    settings.port = _options.port;
    // Slots past the room logic's limit, so that a connection beyond it is seen, refused with a
    // reason and counted; with none spare ENet turns it away unseen.
    constexpr size_t kRefusalSlots = 64;
    // With a limit of 100 peers ENet gets 164 slots. Near kMostPeers the spare slots shrink, and
    // at that limit there are none.
    settings.maxPeers = std::min(_options.maxPeers + kRefusalSlots, EnetServerTransport::kMostPeers);
    return EnetServerTransport::Open(settings);
}

Result<std::unique_ptr<WsServerTransport>> ServerApp::OpenWebSocket(Log& log) const {
    // A negative port means the listener is off. That is a success holding a null pointer, so the
    // caller can tell it from a failure to open.
    if (_options.wsPort < 0) return std::unique_ptr<WsServerTransport>();
    WsServerTransport::Settings settings;
    settings.bind = _options.bind;
    settings.port = static_cast<uint16_t>(_options.wsPort);
    settings.maxPeers = _options.maxPeers;
    settings.tlsCertFile = _options.wsTlsCert;
    settings.tlsKeyFile = _options.wsTlsKey;
    settings.allowedOrigins = _options.wsAllowOrigins;
    // The callback keeps a reference to the log and uses this, so both must outlive the transport;
    // in Serve the log is declared first.
    settings.note = [&log, this](const std::string& text) { log.Write(LogLevel::Warning, text, Seconds()); };
    return WsServerTransport::Open(settings);
}

// With --redis: the directory shared with the other servers; nullptr without.
Result<std::unique_ptr<RedisRoomDirectory>> ServerApp::OpenDirectory(uint16_t port, const WsServerTransport* ws) const {
    if (_options.redis.empty()) return std::unique_ptr<RedisRoomDirectory>();
    // Used here only to parse and split addresses; neither is connected with.
    NetworkSettings redis, self;
    if (!redis.SetServer(_options.redis))
        return Error{fmt::format("--redis \"{}\": expected HOST:PORT, the port from 1 to 65535", _options.redis)};
    // A wildcard bind address names no machine, so it cannot be published for other servers to
    // send clients to.
    if (_options.publicAddress.empty() && (_options.bind == "0.0.0.0" || _options.bind == "::"))
        return Error{
            fmt::format("--public-address is needed with --bind {}: other servers send clients there", _options.bind)};
    const std::string publicAddress = _options.publicAddress.empty() ? fmt::format("{}:{}", _options.bind, port)
                                                                     : _options.publicAddress;
    // Parsed even when it was built from the bind address, so a form that others could not dial is
    // caught at the start. The published text is then put together again from the parsed host and
    // port.
    if (!self.SetServer(publicAddress))
        return Error{
            fmt::format("--public-address \"{}\": expected HOST:PORT, the port from 1 to 65535", publicAddress)};
    RedisRoomDirectory::Settings ds;
    ds.host = redis.serverAddress;
    ds.port = redis.port;
    ds.self = fmt::format("{}:{}", self.serverAddress, self.port);
    if (ws) {
        // Browsers sent on here come to the WebSocket listener, at the public host by default.
        NetworkSettings browsers;
        // The default takes its scheme from whether the listener uses TLS, and its port from the
        // listener, not from the ENet side.
        const std::string given = _options.wsPublicAddress.empty()
                                      ? fmt::format("{}://{}:{}", ws->secure() ? "wss" : "ws", self.serverAddress,
                                                    ws->port())
                                      : _options.wsPublicAddress;
        // HOST:PORT alone may parse but leaves the scheme empty, and is refused: the address has
        // to say whether to connect with ws or wss.
        if (!browsers.SetServer(given) || browsers.scheme.empty())
            return Error{fmt::format("--ws-public-address \"{}\": expected ws://HOST:PORT or wss://HOST:PORT", given)};
        ds.webSocket = browsers.Server();
    }
    ds.protocol = NetLimits::kProtocolVersion;
    // Seconds may be fractional: 1.5 becomes 1500, and anything below a millisecond is cut off.
    ds.expiryMs = static_cast<uint32_t>(_options.directoryExpirySeconds * 1000);
    auto made = RedisRoomDirectory::Open(ds);
    if (!made) return Error{fmt::format("--redis {}: {}", _options.redis, made.ErrorMessage())};
    return std::move(*made);
}

// With --metrics-port: the metrics page; nullptr without.
Result<std::unique_ptr<MetricsEndpoint>> ServerApp::StartMetrics() const {
    // As with the WebSocket port, negative means off and yields a null pointer as success.
    if (_options.metricsPort < 0) return std::unique_ptr<MetricsEndpoint>();
    return MetricsEndpoint::Start(_options.bind, static_cast<uint16_t>(_options.metricsPort));
}

void ServerApp::CatchSignals() {
    // The flags stay zero, so SA_RESTART is not set and a blocked system call may return early
    // with EINTR. The metrics thread can be the one interrupted, and its poll allows for that.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Reports the ports the listeners hold, not those asked for, so the lines are right even when the
// system chose a port.
void ServerApp::Announce(Running& r) const {
    r.log.Write(LogLevel::Info, fmt::format("listening on {}:{}", _options.bind, r.transport.port()), Seconds());
    if (r.ws)
        r.log.Write(LogLevel::Info,
                    fmt::format("WebSocket listening on {}://{}:{}", r.ws->secure() ? "wss" : "ws", _options.bind,
                                r.ws->port()),
                    Seconds());
    if (r.directory)
        r.log.Write(LogLevel::Info, fmt::format("room directory at {} as {}", _options.redis, r.directory->self()),
                    Seconds());
    if (r.metrics)
        r.log.Write(LogLevel::Info, fmt::format("metrics on http://{}:{}/metrics", _options.bind, r.metrics->port()),
                    Seconds());
}

void ServerApp::Loop(Running& r) {
    // Two snapshots, because the stats line and the metrics page have different intervals; sharing
    // one would let each reset cut the other's rates short.
    RoomServer::Stats before = r.server.stats(), beforeMetrics = r.server.stats();
    double lastStats = Seconds(), lastMetrics = Seconds();
    TickTimes ticks;
    double lastTick = 0;
    while (!g_stop) {
        // One wait per pass: when the WebSocket listener is open its Wait is handed the ENet
        // socket too, so the loop does not wait on the two in turn.
        if (r.ws) r.ws->Wait(5, r.transport.socketFd());
        else r.transport.Wait(5);
        // A tick's traffic to one peer leaves in one datagram: a minimum tick gathers more into each.
        if (const double wait = lastTick + _options.minTickMs / 1000.0 - Seconds(); wait > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        const double began = Seconds();
        // The minimum runs from start to start, so a tick's own work counts towards it: with 20
        // ms, a tick that began at 10.000 and took 6 ms is followed by one at 10.020 at the
        // earliest. With 0 the wait is never positive and the sleep is skipped.
        lastTick = began;
        r.server.Service(began);
        double now = Seconds();
        // Covers Service alone, not the wait or the sleep, so the busy ratio shows work and not
        // idling.
        ticks.Add(now - began);
        // Checked after a tick, so the gap is usually a little over a second. The rates divide by
        // the real gap, for instance 1.004, rather than by 1.
        if (r.metrics && now - lastMetrics >= 1) {
            r.metrics->Update(MetricsPage(r.server, r.server.stats(), beforeMetrics, now - lastMetrics, ticks,
                                          r.directory ? (r.server.directoryUp() ? 1 : 0) : -1));
            // Snapshot, time and tick totals are reset together; if one kept its old value, the
            // next page would mix two intervals.
            beforeMetrics = r.server.stats();
            lastMetrics = now;
            ticks = {};
        }
        if (now - lastStats >= _options.statsIntervalSeconds) {
            r.log.Write(LogLevel::Info, StatsLine(r.server, r.server.stats(), before, now - lastStats), now);
            before = r.server.stats();
            lastStats = now;
        }
    }
}

void ServerApp::Stop(Running& r) const {
    r.log.Write(LogLevel::Info, fmt::format("stopping: telling {} peers", r.server.peerCount()), Seconds());
    // Must come before the drains, which give the goodbyes it queues the time to go out.
    r.server.Shutdown();
    // On a lossy link a goodbye may need a resend or two (a round trip and more each) to arrive;
    // the drain ends as soon as every peer has it.
    r.transport.Drain(2000);
    // Runs after the ENet drain and not beside it, so in the worst case the two limits add up.
    if (r.ws) r.ws->Drain(1000);
    r.log.Write(LogLevel::Info, "stopped", Seconds());
}
