// The room server's relay over real UDP on 127.0.0.1, beside raw ENet echoing the same traffic
// with no room logic, and over WebSocket (TCP):
//   BM_Relay/mode:1 (room), /mode:0 (raw), /mode:2 (room over WebSocket)
//                                  20 clients in one room, each sending one state update per
//                                  tick (20 Hz traffic, ticks pushed as fast as they relay);
//                                  relayed = deliveries to the other 19 clients per second, and
//                                  the server thread's CPU time per relayed message
//   BM_Latency/room, BM_Latency/raw  the same 20 clients at a real 20 Hz for 3 s: delivery time
//                                  from send to receipt, p50 and p99 (the relay's added latency
//                                  is room minus raw)
//   BM_MemoryPerIdlePeer            what a connected idle peer (greeted, in no room) costs the
//                                  tumblerun-server process in resident memory, ENet's peer slot
//                                  included
//   BM_MemoryPerIdleWebSocketPeer   the same for a peer on the WebSocket listener
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>
#include <boost/asio/io_context.hpp>

#include "engine/core/Log.h"
#include "engine/net/protocol/NetLimits.h"
#include "engine/net/protocol/NetMessage.h"
#include "engine/net/server/RoomServer.h"
#include "engine/net/transport/EnetClientTransport.h"
#include "engine/net/transport/EnetLibrary.h"
#include "engine/net/transport/EnetServerTransport.h"
#include "engine/net/transport/WsClientTransport.h"
#include "engine/net/transport/WsServerTransport.h"

// Sets up relays, drives loopback clients against them and reports throughput, delivery delay and
// memory as counters. ServerThread runs the relay on a thread of its own, while the benchmark's
// thread sends and polls for all twenty clients; after start-up the two meet through UDP and two
// atomics, the stop flag and the CPU time. Connect must finish before updates are sent, because it
// gives each client the actor number that StateOf puts in its messages. Memory is measured on a
// separate server process instead, so that the clients' own memory stays out of the figure.
extern char** environ;

namespace {

constexpr int kClients = 20;
enum Mode { kRaw = 0, kRoom = 1, kRoomOverWebSocket = 2 };
// An update goes to everyone but its sender, so one tick of 20 sends is 20 * 19 = 380 deliveries.
constexpr int kReceivers = kClients - 1;
using SteadyClock = std::chrono::steady_clock;

// The clock covers the calling thread alone, so Loop calls this on the server thread and publishes
// the result; a call from the benchmark's thread would measure the clients.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A server on its own thread: the room server, or a bare ENet host that sends every packet it
// gets to every other peer.
class ServerThread {
public:
    explicit ServerThread(int mode) : _room(mode != kRaw) {
        EnetLibrary::Use();
        if (mode == kRoomOverWebSocket) {
            WsServerTransport::Settings s;
            s.maxPeers = 64;
            _ws = std::move(WsServerTransport::Open(s).Value());
            _server = std::make_unique<RoomServer>(*_ws, _log, RoomServer::Settings{64, 1e6, 1e6});
            _port = _ws->port();
        } else if (mode == kRoom) {
            EnetServerTransport::Settings s;
            s.port = 0;
            s.maxPeers = 64;
            _transport = std::move(EnetServerTransport::Open(s).Value());
            _server = std::make_unique<RoomServer>(*_transport, _log, RoomServer::Settings{64, 1e6, 1e6});
            _port = _transport->port();
        } else {
            ENetAddress a{};
            enet_address_set_host_ip(&a, "127.0.0.1");
            a.port = 0;
            _raw = enet_host_create(&a, 64, NetLimits::kChannelCount, 0, 0);
            _port = _raw->address.port;
        }
        _log.SetCapture(false);
        _thread = std::thread([this] { Loop(); });
    }
    ~ServerThread() {
        _stop = true;
        _thread.join();
        if (_raw) enet_host_destroy(_raw);
    }
    uint16_t port() const { return _port; }
    double cpuSeconds() const { return _cpu.load(); }

private:
    void Loop() {
        const auto start = SteadyClock::now();
        while (!_stop) {
            if (_room) {
                if (_ws) _ws->Wait(1);
                else _transport->Wait(1);
                _server->Service(std::chrono::duration<double>(SteadyClock::now() - start).count());
            } else {
                ENetEvent e;
                enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
                enet_socket_wait(_raw->socket, &condition, 1);
                while (enet_host_service(_raw, &e, 0) > 0) {
                    if (e.type == ENET_EVENT_TYPE_CONNECT) _peers.push_back(e.peer);
                    if (e.type == ENET_EVENT_TYPE_DISCONNECT) std::erase(_peers, e.peer);
                    if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
                    for (ENetPeer* p : _peers)
                        if (p != e.peer) enet_peer_send(p, e.channelID, e.packet);
                    if (e.packet->referenceCount == 0) enet_packet_destroy(e.packet);
                }
                enet_host_flush(_raw);
            }
            _cpu = ThreadCpuSeconds();
        }
    }

    bool _room;
    Log _log;
    std::unique_ptr<EnetServerTransport> _transport;
    std::unique_ptr<WsServerTransport> _ws;
    // Built on *_transport, so it is declared after it and destroyed before it.
    std::unique_ptr<RoomServer> _server;
    ENetHost* _raw = nullptr;
    std::vector<ENetPeer*> _peers;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<double> _cpu{0};
    std::thread _thread;
};

// The WebSocket clients' one I/O context, polled once a pass as a load generator's thread does.
boost::asio::io_context g_clientIo(1);
void PollClients() {
    if (g_clientIo.stopped()) g_clientIo.restart();
    g_clientIo.poll();
}

struct BenchClient {
    std::unique_ptr<ClientTransport> transport;
    // 0 means no number yet; Connect waits for it to change.
    int actor = 0;
    bool connected = false;
    uint32_t sequence = 0;
    std::vector<TransportEvent> events;
};

// What a character sends: placement, velocity and three flags.
Msg::State StateOf(int actor, uint32_t sequence) {
    Msg::State m;
    m.sender = actor;
    m.sequence = sequence;
    m.time = 0;
    m.views = {{actor * NetLimits::kViewsPerActor + 1,
                {Vec3{1, 2, 3}, Quaternion{0, 0.7f, 0, 0.7f}, Vec3{0, 0, -6}, true, false, true}}};
    return m;
}

// Twenty clients connected; for the room server, greeted and in one room.
std::vector<BenchClient> Connect(uint16_t port, int mode) {
    const bool room = mode != kRaw;
    NetworkSettings s;
    s.port = port;
    if (mode == kRoomOverWebSocket) s.scheme = "ws";
    std::vector<BenchClient> clients(kClients);
    for (BenchClient& c : clients) {
        if (mode == kRoomOverWebSocket) c.transport = std::make_unique<WsClientTransport>(s, g_clientIo);
        else c.transport = std::make_unique<EnetClientTransport>(s);
        c.transport->Connect();
    }
    auto pump = [&](auto&& until) {
        auto end = SteadyClock::now() + std::chrono::seconds(10);
        while (!until() && SteadyClock::now() < end) {
            PollClients();
            for (BenchClient& c : clients) {
                c.events.clear();
                c.transport->Poll(c.events);
                for (TransportEvent& e : c.events) {
                    if (e.kind == TransportEvent::Kind::Connected) c.connected = true;
                    if (e.kind != TransportEvent::Kind::Received) continue;
                    DecodeResult d = DecodeMessage(e.data, NetLimits::kMaxServerMessageBytes);
                    if (auto* joined = d.message ? std::get_if<Msg::Joined>(&*d.message) : nullptr)
                        c.actor = joined->actor;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    pump([&] { return std::all_of(clients.begin(), clients.end(), [](auto& c) { return c.connected; }); });
    for (size_t i = 0; i < clients.size(); ++i) {
        BenchClient& c = clients[i];
        if (!room) {
            c.actor = static_cast<int>(i) + 1;
            continue;
        }
        c.transport->Send(NetLimits::kReliableChannel,
                          Encode(Msg::Hello{NetLimits::kProtocolVersion, "bench", "client" + std::to_string(i)}));
        if (i == 0)
            c.transport->Send(NetLimits::kReliableChannel,
                              Encode(Msg::CreateRoom{.maxPlayers = static_cast<uint8_t>(kClients)}));
        else c.transport->Send(NetLimits::kReliableChannel, Encode(Msg::JoinRandom{}));
        c.transport->Flush();
        pump([&] { return c.actor != 0; });
    }
    return clients;
}

// Reads every client's mailbox; calls got(receiver, bytes) for each state packet.
template <typename Fn>
void Drain(std::vector<BenchClient>& clients, Fn&& got) {
    PollClients();
    for (size_t i = 0; i < clients.size(); ++i) {
        BenchClient& c = clients[i];
        c.events.clear();
        c.transport->Poll(c.events);
        for (TransportEvent& e : c.events) {
            if (e.kind != TransportEvent::Kind::Received || e.channel != NetLimits::kStateChannel) continue;
            got(i, e.data);
        }
    }
}

// The updates in a state packet: the room server sends a tick's to a client in one States
// message (its second byte the count), raw ENet one each. Read without decoding, so the
// clients keep up with the server.
int64_t UpdatesIn(const std::vector<uint8_t>& bytes) {
    // A States packet whose second byte is 19 counts as 19 deliveries; a lone State packet counts
    // as one.
    if (bytes.size() >= 2 && bytes[0] == static_cast<uint8_t>(MessageType::States)) return bytes[1];
    return 1;
}

void BM_Relay(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    ServerThread server(mode);
    std::vector<BenchClient> clients = Connect(server.port(), mode);
    const int window = 4;  // ticks in flight at once
    int64_t delivered = 0, sent = 0, stalls = 0;
    const double cpuBefore = server.cpuSeconds();
    const auto start = SteadyClock::now();
    for (auto _ : state) {
        for (BenchClient& c : clients) {
            c.transport->Send(NetLimits::kStateChannel, Encode(StateOf(c.actor, ++c.sequence)));
            c.transport->Flush();
        }
        sent += kClients;
        auto stall = SteadyClock::now() + std::chrono::milliseconds(100);
        while ((sent * kReceivers - delivered) > window * kClients * kReceivers && SteadyClock::now() < stall)
            Drain(clients, [&](size_t, const std::vector<uint8_t>& bytes) { delivered += UpdatesIn(bytes); });
        if (SteadyClock::now() >= stall) ++stalls;
        Drain(clients, [&](size_t, const std::vector<uint8_t>& bytes) { delivered += UpdatesIn(bytes); });
    }
    auto end = SteadyClock::now() + std::chrono::milliseconds(200);
    while (delivered < sent * kReceivers && SteadyClock::now() < end)
        Drain(clients, [&](size_t, const std::vector<uint8_t>& bytes) { delivered += UpdatesIn(bytes); });
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    const double cpu = server.cpuSeconds() - cpuBefore;
    state.counters["relayed_per_s"] = static_cast<double>(delivered) / seconds;
    state.counters["server_cpu_us_per_msg"] = delivered ? cpu * 1e6 / static_cast<double>(delivered) : 0;
    // Ticks whose window did not refill within the stall time: updates coalesced away count as
    // still in flight, so a transport that drops some is held back by its own window.
    state.counters["stalls"] = static_cast<double>(stalls);
    state.counters["server_core_busy"] = cpu / seconds;  // 1: the server thread never waited
    state.counters["lost_pct"] = 100.0 *
                                 (1.0 - static_cast<double>(delivered) / static_cast<double>(sent * kReceivers));
}
BENCHMARK(BM_Relay)
    ->ArgName("mode")
    ->Arg(kRoom)
    ->Arg(kRaw)
    ->Arg(kRoomOverWebSocket)
    ->Iterations(5000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_Latency(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    ServerThread server(mode);
    std::vector<BenchClient> clients = Connect(server.port(), mode);
    std::vector<double> latencies;
    const auto origin = SteadyClock::now();
    auto now = [&] { return std::chrono::duration<double>(SteadyClock::now() - origin).count(); };
    // Send times by actor and sequence.
    std::vector<std::vector<double>> sentAt(kClients + 1);
    auto receive = [&](size_t, const std::vector<uint8_t>& bytes) {
        DecodeResult d = DecodeMessage(bytes, NetLimits::kMaxServerMessageBytes);
        if (!d.message) return;
        auto add = [&](const Msg::State& m) {
            const auto& times = sentAt[static_cast<size_t>(m.sender)];
            if (m.sequence < times.size()) latencies.push_back(now() - times[m.sequence]);
        };
        if (auto* one = std::get_if<Msg::State>(&*d.message)) add(*one);
        if (auto* batch = std::get_if<Msg::States>(&*d.message))
            for (const Msg::State& m : batch->states) add(m);
    };
    for (auto _ : state) {
        latencies.clear();
        for (auto& t : sentAt) t.assign(1, 0);
        const double end = now() + 3;
        double nextTick = now();
        while (now() < end) {
            if (now() >= nextTick) {
                for (BenchClient& c : clients) {
                    sentAt[static_cast<size_t>(c.actor)].push_back(now());
                    c.transport->Send(NetLimits::kStateChannel, Encode(StateOf(c.actor, ++c.sequence)));
                    c.transport->Flush();
                }
                nextTick += 1.0 / 20;
            }
            Drain(clients, receive);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        for (BenchClient& c : clients) c.sequence = 0;
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        return latencies.empty() ? 0 : latencies[static_cast<size_t>(q * (latencies.size() - 1))] * 1e6;
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["samples"] = static_cast<double>(latencies.size());
}
BENCHMARK(BM_Latency)
    ->ArgName("mode")
    ->Arg(kRoom)
    ->Arg(kRaw)
    ->Arg(kRoomOverWebSocket)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A tumblerun-server process on a free port.
class ServerProcess {
public:
    // The port read back: the UDP one, or with `webSocket` the WebSocket listener's (--ws-port 0).
    explicit ServerProcess(size_t maxPeers, bool webSocket = false) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> argv = {TUMBLERUN_SERVER, "--port", "0", "--max-peers", std::to_string(maxPeers)};
        if (webSocket) argv.insert(argv.end(), {"--ws-port", "0"});
        const std::string mark = webSocket ? "ws://127.0.0.1:" : "127.0.0.1:";
        const size_t lines = webSocket ? 2 : 1;
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn(&_pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        _out = out[0];
        std::string text;
        char buffer[512];
        pollfd p{_out, POLLIN, 0};
        while (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) < lines && poll(&p, 1, 5000) > 0) {
            ssize_t n = read(_out, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        const size_t at = text.find(mark);
        if (at != std::string::npos) port = static_cast<uint16_t>(std::stoi(text.substr(at + mark.size())));
    }
    ~ServerProcess() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) close(_out);
    }
    long ResidentKb() const {
        std::ifstream in("/proc/" + std::to_string(_pid) + "/status");
        std::string key;
        long value = 0;
        while (in >> key) {
            if (key == "VmRSS:") {
                in >> value;
                return value;
            }
            std::getline(in, key);
        }
        return 0;
    }
    uint16_t port = 0;

private:
    pid_t _pid = -1;
    int _out = -1;
};

// Connects `count` more clients that greet the server and then sit idle in no room: over ENet,
// or with `io` over WebSocket on that I/O context.
void ConnectIdle(uint16_t port, int count, std::vector<std::unique_ptr<ClientTransport>>& clients,
                 boost::asio::io_context* io = nullptr) {
    NetworkSettings s;
    s.port = port;
    s.scheme = io ? "ws" : "";
    const size_t first = clients.size();
    for (int i = 0; i < count; ++i) {
        if (io) clients.push_back(std::make_unique<WsClientTransport>(s, *io));
        else clients.push_back(std::make_unique<EnetClientTransport>(s));
        clients.back()->Connect();
    }
    std::vector<bool> greeted(clients.size(), false);
    size_t done = 0;
    std::vector<TransportEvent> events;
    auto end = SteadyClock::now() + std::chrono::seconds(20);
    auto pollIo = [io] {
        if (!io) return;
        if (io->stopped()) io->restart();
        io->poll();
    };
    while (done < clients.size() - first && SteadyClock::now() < end) {
        pollIo();
        for (size_t i = first; i < clients.size(); ++i) {
            events.clear();
            clients[i]->Poll(events);
            for (auto& e : events) {
                if (e.kind != TransportEvent::Kind::Connected || greeted[i]) continue;
                clients[i]->Send(NetLimits::kReliableChannel,
                                 Encode(Msg::Hello{NetLimits::kProtocolVersion, "1", "idle" + std::to_string(i)}));
                clients[i]->Flush();
                greeted[i] = true;
                ++done;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Let the greetings land and settle.
    for (auto t = SteadyClock::now() + std::chrono::milliseconds(500); SteadyClock::now() < t;) {
        pollIo();
        for (auto& c : clients) {
            events.clear();
            c->Poll(events);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Two servers: one sized for 10 peers holding 10, one sized for 10 + N holding 10 + N. The
// difference over N is what a peer costs, ENet's peer slot (allocated up front) included.
void BM_MemoryPerIdlePeer(benchmark::State& state) {
    const int peers = static_cast<int>(state.range(0));
    double perPeer = 0, perPeerAfterStart = 0;
    for (auto _ : state) {
        long small = 0;
        {
            ServerProcess server(10);
            if (server.port == 0) return state.SkipWithError("the server did not start");
            std::vector<std::unique_ptr<ClientTransport>> clients;
            ConnectIdle(server.port, 10, clients);
            small = server.ResidentKb();
        }
        ServerProcess server(static_cast<size_t>(peers) + 10);
        if (server.port == 0) return state.SkipWithError("the server did not start");
        std::vector<std::unique_ptr<ClientTransport>> clients;
        ConnectIdle(server.port, 10, clients);
        const long warm = server.ResidentKb();
        ConnectIdle(server.port, peers, clients);
        const long full = server.ResidentKb();
        perPeer = static_cast<double>(full - small) * 1024.0 / peers;
        perPeerAfterStart = static_cast<double>(full - warm) * 1024.0 / peers;
    }
    state.counters["bytes_per_idle_peer"] = perPeer;
    state.counters["bytes_per_idle_peer_after_start"] = perPeerAfterStart;
}
BENCHMARK(BM_MemoryPerIdlePeer)->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A server with a WebSocket listener holding 10 idle peers, then 10 + N: the difference over N is
// what one costs (sockets, the stream's buffers, the room logic's peer). Nothing is allocated
// up front per place, so one server measures both.
void BM_MemoryPerIdleWebSocketPeer(benchmark::State& state) {
    const int peers = static_cast<int>(state.range(0));
    double perPeer = 0;
    for (auto _ : state) {
        ServerProcess server(static_cast<size_t>(peers) + 10, true);
        if (server.port == 0) return state.SkipWithError("the server did not start");
        boost::asio::io_context io(1);
        std::vector<std::unique_ptr<ClientTransport>> clients;
        ConnectIdle(server.port, 10, clients, &io);
        const long warm = server.ResidentKb();
        // In batches, as players arrive: the server keeps at most 128 handshakes open at once.
        for (int batch = 0; batch < peers; batch += 100)
            ConnectIdle(server.port, std::min(100, peers - batch), clients, &io);
        const long full = server.ResidentKb();
        perPeer = static_cast<double>(full - warm) * 1024.0 / peers;
        clients.clear();
    }
    state.counters["bytes_per_idle_peer"] = perPeer;
}
BENCHMARK(BM_MemoryPerIdleWebSocketPeer)->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
