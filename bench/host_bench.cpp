// The host's own cost: a frame over many components, and building and destroying a template.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"

namespace {

struct Empty : Component {
    void Update() override {}
    void FixedUpdate() override {}
    void LateUpdate() override {}
};

void BM_FrameOf1000ObjectsWith3Components(benchmark::State& state) {
    Host host;
    Host::Scope scope(host);
    for (int i = 0; i < 1000; ++i) {
        GameObject& o = host.CreateGameObject("o");
        for (int k = 0; k < 3; ++k) o.AddComponent<Empty>();
    }
    host.Frame(1.0f / 60);  // every component started
    for (auto _ : state) host.Frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_FrameOf1000ObjectsWith3Components)->Unit(benchmark::kMicrosecond);

void BM_InstantiateAndDestroy10ObjectTemplate(benchmark::State& state) {
    Host host;
    Host::Scope scope(host);
    host.templates().Register("Ten", [](Host& h) -> GameObject& {
        GameObject& root = h.CreateGameObject("root");
        root.AddComponent<Empty>();
        for (int i = 0; i < 9; ++i) {
            GameObject& child = h.CreateGameObject("child");
            child.AddComponent<Empty>();
            child.transform().SetParent(&root.transform(), false);
        }
        return root;
    });
    for (auto _ : state) {
        GameObject* made = host.Instantiate(Template{"Ten"}, {1, 2, 3});
        host.DestroyImmediate(*made);
        host.Frame(0);  // compaction happens at the end of a frame, as in the game
    }
}
BENCHMARK(BM_InstantiateAndDestroy10ObjectTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
