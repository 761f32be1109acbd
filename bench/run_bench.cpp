// A whole headless offline run, as `tumblerun --headless --autoplay --runs 1` plays it: boot, the
// lobby, up to four rounds with nineteen bots, and back to the lobby.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "GameApp.h"

namespace {

void BM_WholeOfflineRun(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / "tumblerun-run-bench";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        state.ResumeTiming();
        AppOptions options;
        options.headless = true;
        options.autoplay = true;
        options.runs = 1;
        options.seed = 1;
        options.quiet = true;
        options.dataDir = data.string();
        int code = GameApp(options).Run();
        if (code != 0) state.SkipWithError("the run did not end in the lobby");
    }
    fs::remove_all(data);
}
BENCHMARK(BM_WholeOfflineRun)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
