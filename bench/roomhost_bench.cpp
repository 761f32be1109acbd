// Rooms of twenty (one person, nineteen bots) racing on "Level_4_candy_new", run either by a
// trusted room host (RoomHostGame, as tumblerun-roomhost runs them) or, as before, by the person's
// own game as master client. One room server and the games on the in-memory network, each frame
// 1/60 s. Only the frames of the games that carry the rooms are timed: the room hosts', or the
// master clients'.
//   BM_HostedRooms/R        R rooms run by room hosts (the person's game is stepped untimed)
//   BM_PlayerMasterRooms/R  R rooms run by their person's game
// Counters: rooms_per_core (one core's second over the rooms' frames of a second at 60 a second)
// and rss_mb_per_room (the process's resident memory once the rooms race, less before they were
// made, over R; for hosted rooms that is a host and a person's game together).
//   roomhost_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "GameContent.h"
#include "engine/Engine.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/net/protocol/RoomHostSecret.h"
#include "engine/net/server/RoomServer.h"
#include "engine/net/transport/MemoryNetwork.h"
#include "engine/net/transport/ServerTransport.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/flow/GameValuesManager.h"
#include "game/online/RoomHostGame.h"
#include "game/online/RunManagers.h"
#include "game/round/GameManager.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr const char* kSecret = "bench-secret";

double ResidentMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The rooms, brought to their race.
struct Rooms {
    MemoryNetwork network{3};
    Log serverLog;
    std::unique_ptr<ServerTransport> transport = network.Listen("server");
    RoomServer server{*transport, serverLog};
    std::vector<std::unique_ptr<RoomHostGame>> hosts;
    std::vector<std::unique_ptr<Host>> people;
    double rssBefore = 0, rssRacing = 0;

    Rooms(int count, bool hosted) {
        serverLog.SetCapture(false);
        if (!GameContent()) std::abort();  // read once, before the memory is taken
        rssBefore = ResidentMb();
        if (hosted) server.SetRoomHostSecret(RoomHostSecret::FromText(kSecret));
        for (int r = 0; r < count; ++r) {
            if (hosted) AddHost(r);
            AddPerson(r);
        }
        for (auto& p : people) Create(*p);
        auto allRacing = [&] {
            for (auto& p : people)
                if (!Racing(*p)) return false;
            return true;
        };
        for (int f = 0; f < 60 * 60 && !allRacing(); ++f) Step();
        for (int f = 0; f < 60; ++f) Step();
        rssRacing = ResidentMb();
    }

    void AddHost(int r) {
        RoomHostGame::Settings settings;
        settings.secret = kSecret;
        settings.seed = 1000 + static_cast<uint64_t>(r);
        hosts.push_back(std::make_unique<RoomHostGame>(
            GameContent(), [this](const NetworkSettings&) { return network.Dial("server"); }, settings));
        if (!hosts.back()->Start().Ok()) std::abort();
    }
    void AddPerson(int r) {
        people.push_back(std::make_unique<Host>(Host::Settings{.seed = 1 + static_cast<uint64_t>(r)}));
        Host& h = *people.back();
        Host::Scope scope(h);
        GameContent()->InstallInto(h);
        AddRunManagers(h);
        PlayerPrefs::SetString("PlayerName", "P" + std::to_string(r));
        h.System<NetworkClient>().SetTransportFactory(
            [this](const NetworkSettings&) { return network.Dial("server"); });
        if (!h.LoadSceneNow("Lobby").Ok()) std::abort();
    }
    // Each person makes a room of its own (the play button would put them all in one).
    void Create(Host& h) {
        for (int f = 0; f < 600 && !h.System<NetworkClient>().IsConnectedAndReady(); ++f) Step();
        Host::Scope scope(h);
        GameValuesManager::Instance->SetGameMode(GameValuesManager::OnlineGameMode);
        h.System<NetworkClient>().CreateRoom(20);
    }
    static bool Racing(Host& h) {
        GameManager* round = h.FindObjectOfType<GameManager>();
        return round && round->gameState == round->GameInProgress;
    }
    // One frame of everything.
    void Step() {
        for (auto& h : hosts) h->Frame(kFrame);
        for (auto& p : people) p->Frame(kFrame);
        server.Service(network.now());
        network.Advance(kFrame);
    }
};

void Run(benchmark::State& state, bool hosted) {
    const int count = static_cast<int>(state.range(0));
    Rooms rooms(count, hosted);
    for (auto _ : state) {
        for (auto& h : rooms.hosts) h->Frame(kFrame);
        if (!hosted)
            for (auto& p : rooms.people) p->Frame(kFrame);
        state.PauseTiming();
        if (hosted)
            for (auto& p : rooms.people) p->Frame(kFrame);
        rooms.server.Service(rooms.network.now());
        rooms.network.Advance(kFrame);
        state.ResumeTiming();
    }
    int racing = 0;
    for (auto& p : rooms.people) racing += Rooms::Racing(*p) ? 1 : 0;
    if (racing != count) state.SkipWithError("not every room was racing");
    state.counters["rooms_per_core"] = benchmark::Counter(static_cast<double>(count) / 60.0,
                                                          benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rss_mb_per_room"] = (rooms.rssRacing - rooms.rssBefore) / count;
}

void BM_HostedRooms(benchmark::State& state) { Run(state, true); }
void BM_PlayerMasterRooms(benchmark::State& state) { Run(state, false); }

}  // namespace

BENCHMARK(BM_PlayerMasterRooms)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_HostedRooms)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(600);
