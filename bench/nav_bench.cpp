// The navigation surface of each course: building it from the course's static geometry (goal
// under 50 ms), loading it again from the surfaces already built, and one path query from the
// start to the finish on it (goal under 20 µs).
//   nav_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GameContent.h"
#include "engine/core/Host.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshCache.h"
#include "engine/navigation/NavMeshSurface.h"

namespace {

// A course's scene loaded in a host of its own, with its geometry gathered once.
struct Course {
    Host host;
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    NavMeshBuildSettings settings;

    bool Load(const char* scene) {
        Host::Scope scope(host);
        auto content = GameContent();
        if (!content) return false;
        content->InstallInto(host);
        if (!host.LoadSceneNow(scene).Ok()) return false;
        NavMeshSurface* surface = host.FindObjectOfType<NavMeshSurface>();
        if (!surface) {
            GameObject& o = host.CreateGameObject("Surface");
            host.BeginBuild();
            surface = &o.AddComponent<NavMeshSurface>();
            if (GameObject* course = host.FindByName("Course")) surface->geometryRoot = &course->transform();
            host.EndBuild();
        }
        settings = surface->settings;
        surface->CollectGeometry(vertices, triangles);
        return !triangles.empty();
    }
};

const char* const kCourses[] = {"Level_training", "zarnu_MAP", "Level_5_hex", "Level_4_candy_new"};

// The course the benchmark's argument names, as its label; false (and the benchmark skipped) if it did not load.
bool LoadCourse(benchmark::State& state, Course& course) {
    if (!course.Load(kCourses[state.range(0)])) {
        state.SkipWithError("the course did not load");
        return false;
    }
    state.SetLabel(kCourses[state.range(0)]);
    return true;
}

void BM_BuildSurface(benchmark::State& state) {
    Course course;
    if (!LoadCourse(state, course)) return;
    for (auto _ : state) {
        auto mesh = NavMesh::Build(course.vertices, course.triangles, course.settings);
        if (!mesh) state.SkipWithError(mesh.ErrorMessage().c_str());
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["triangles"] = static_cast<double>(course.triangles.size() / 3);
}
BENCHMARK(BM_BuildSurface)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// What a second load of the course pays: matching its geometry and a path search of its own.
void BM_SurfaceAgain(benchmark::State& state) {
    Course course;
    if (!LoadCourse(state, course)) return;
    NavMeshCache cache;
    for (auto _ : state) {
        auto mesh = cache.Get(course.vertices, course.triangles, course.settings);
        if (!mesh) state.SkipWithError(mesh.ErrorMessage().c_str());
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["builds"] = static_cast<double>(cache.builds());
}
BENCHMARK(BM_SurfaceAgain)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_PathQuery(benchmark::State& state) {
    Course course;
    if (!LoadCourse(state, course)) return;
    auto mesh = NavMesh::Build(course.vertices, course.triangles, course.settings);
    if (!mesh) {
        state.SkipWithError(mesh.ErrorMessage().c_str());
        return;
    }
    // From the start floor to 60 units down the course, wherever the floor is there.
    Vec3 start, end;
    const Vec3 extents{8, 30, 8};
    if (!mesh.Value()->SamplePosition({0, 10, -5}, extents, start) ||
        !mesh.Value()->SamplePosition({0, 10, -60}, extents, end)) {
        state.SkipWithError("no surface at the start or 60 units on");
        return;
    }
    std::vector<Vec3> corners;
    for (auto _ : state) {
        mesh.Value()->FindPath(start, end, {2, 4, 2}, corners);
        benchmark::DoNotOptimize(corners.data());
    }
    state.counters["corners"] = static_cast<double>(corners.size());
}
BENCHMARK(BM_PathQuery)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
