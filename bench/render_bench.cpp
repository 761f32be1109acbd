// The window view drawing a race: "zarnu_MAP" with the player and nineteen bots, a second into the
// race, at 1280×720 in a real window (run it under a display; without one, under
// xvfb-run -a -s "-screen 0 1280x720x24", which gives Mesa's software renderer). Each part waits for
// the GPU before it is timed, so the parts add up to the frame.
//   BM_RenderFrame   one whole frame: shadows, world, interface, with a shadow map of 1024² (the
//                    Medium quality level, the default) and 2048² (High). Counters: milliseconds per
//                    part and the calls into the driver (draw_calls, and split by part).
//   BM_RenderWorld   the world alone (sky, batches, instanced meshes) without shadows.
//   BM_RenderFrameParticles  BM_RenderFrame with the round's effects on screen: the confetti of a
//                    finish over the line and the dust of all twenty runners knocked down at once.
//                    Pair it with BM_RenderFrame/1024. Every frame benchmark counts the heap
//                    allocations a frame makes (allocs_per_frame, from a counting operator new here).
//   render_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

#include "GameContent.h"
#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/window/StaticBatcher.h"
#include "engine/window/WindowView.h"
#include "game/characters/CharacterMovement.h"
#include "game/flow/GameValuesManager.h"
#include "game/level/Finish.h"
#include "game/round/GameManager.h"
#include "game/round/RoundEffects.h"

// Every heap allocation of the program, counted, so a benchmark can say what a frame allocates.
namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// The replacements pair malloc with free themselves; the compiler cannot see that they are the pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// A host racing on the course with the view open, the field a second past the start.
struct Race {
    std::unique_ptr<Host> host;
    std::unique_ptr<WindowView> view;
    std::string error;

    Race() {
        const std::shared_ptr<const Content> content = GameContent();
        if (!content) {
            error = "the game's content did not load";
            return;
        }
        host = std::make_unique<Host>(Host::Settings{.seed = 11});
        Host::Scope scope(*host);
        content->InstallInto(*host);
        PlayerPrefs::SetString("game", "played");
        PlayerPrefs::SetString("ratedApp", "true");
        WindowView::Settings settings;
        settings.window.vsync = false;
        auto opened = WindowView::Open(*host, settings);
        if (!opened) {
            error = opened.ErrorMessage();
            return;
        }
        view = std::move(opened.Value());
        if (auto loaded = host->LoadSceneNow("LoadingScreen"); !loaded) {
            error = loaded.ErrorMessage();
            return;
        }
        for (int i = 0; i < 60 * 30 && host->scenes().activeSceneName() != "Lobby"; ++i) host->Frame(1.0f / 60);
        GameValuesManager::Instance->SetGameMode(GameValuesManager::OfflineGameMode);
        host->LoadScene("zarnu_MAP");
        auto* round = static_cast<GameManager*>(nullptr);
        for (int i = 0; i < 60 * 30; ++i) {
            host->Frame(1.0f / 60);
            round = host->FindObjectOfType<GameManager>();
            if (round && round->gameState == round->GameInProgress) break;
        }
        if (!round || round->gameState != round->GameInProgress) {
            error = "the race on zarnu_MAP did not start";
            return;
        }
        for (int i = 0; i < 60; ++i) host->Frame(1.0f / 60);
        const size_t runners = host->FindObjectsOfType<CharacterMovement>().size();
        if (runners != 20) error = "expected 20 runners, found " + std::to_string(runners);
        // Still geometry is baked once it has kept its place for a few drawn frames.
        for (int i = 0; i < StaticBatcher::kSettleFrames + 2; ++i) view->Draw(1.0f / 60);
        view->stats().finishEachPass = true;
    }
};

Race& TheRace() {
    static Race race;
    return race;
}

// The finish's confetti and a knock-down's dust for every runner, as the round's effects throw them.
void ThrowEffects(Race& race) {
    Host::Scope scope(*race.host);
    auto* effects = race.host->FindObjectOfType<RoundEffects>();
    auto* finish = race.host->FindObjectOfType<Finish>();
    if (!effects || !effects->confetti || !effects->dust || !finish) return;
    effects->confetti->EmitAt(finish->transform().position() + Vec3{0, 2.5f, 0}, effects->confettiCount);
    for (CharacterMovement* runner : race.host->FindObjectsOfType<CharacterMovement>())
        effects->dust->EmitAt(runner->transform().position() + Vec3{0, 0.2f, 0}, effects->dustCount);
}

void ClearEffects(Race& race) {
    Host::Scope scope(*race.host);
    for (ParticleSystem* system : race.host->FindObjectsOfType<ParticleSystem>()) system->Clear();
}

void FrameBenchmark(benchmark::State& state, bool particles) {
    Race& race = TheRace();
    if (!race.error.empty()) {
        state.SkipWithError(race.error.c_str());
        return;
    }
    race.view->world().SetShadows(true, static_cast<int>(state.range(0)));
    ClearEffects(race);
    if (particles) ThrowEffects(race);
    race.view->Draw(1.0f / 60);  // buffers grown to this frame's needs before the count
    double shadow = 0, world = 0, ui = 0;
    const long allocationsBefore = gAllocations.load();
    for (auto _ : state) {
        race.view->Draw(1.0f / 60);
        const DrawStats& s = race.view->stats();
        shadow += s.shadowMs;
        world += s.worldMs;
        ui += s.uiMs;
    }
    const DrawStats& s = race.view->stats();
    const auto n = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(gAllocations.load() - allocationsBefore) / n;
    state.counters["particles"] = s.particles;
    ClearEffects(race);
    state.counters["shadow_ms"] = shadow / n;
    state.counters["world_ms"] = world / n;
    state.counters["ui_ms"] = ui / n;
    state.counters["draw_calls"] = s.totalDrawCalls();
    state.counters["shadow_calls"] = s.shadowDrawCalls;
    state.counters["world_calls"] = s.drawCalls;
    state.counters["ui_calls"] = s.uiDrawCalls;
    state.counters["static_renderers"] = s.staticRenderers;
    state.counters["instances"] = s.dynamicInstances;
}
void BM_RenderFrame(benchmark::State& state) { FrameBenchmark(state, false); }
BENCHMARK(BM_RenderFrame)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

void BM_RenderFrameParticles(benchmark::State& state) { FrameBenchmark(state, true); }
BENCHMARK(BM_RenderFrameParticles)->Arg(1024)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

void BM_RenderWorld(benchmark::State& state) {
    Race& race = TheRace();
    if (!race.error.empty()) {
        state.SkipWithError(race.error.c_str());
        return;
    }
    race.view->world().SetShadows(false, 2048);
    for (auto _ : state) race.view->Draw(1.0f / 60);
    state.counters["world_ms"] = race.view->stats().worldMs;
    race.view->world().SetShadows(true, 2048);
}
BENCHMARK(BM_RenderWorld)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

}  // namespace
