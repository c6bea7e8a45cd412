// The scene layer's rasterizer on a course-like scene: a textured, lit,
// fogged ground of a few thousand triangles seen by a racer's camera in the
// 640x350 race view, with decal-transparent trees and blended water.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "course_scene.h"
#include "render_threads.h"

namespace {

using bench::CourseScene;

void render_course(benchmark::State& state, uint32_t device_id) {
    CourseScene s(device_id);
    for (auto _ : state) {
        s.viewport->clear_depth(0, 0, 640, 480);
        s.viewport->render(s.world);
        benchmark::DoNotOptimize(s.pixels.data());
    }
    state.counters["triangles"] = s.triangles;
    state.counters["faces_drawn"] = s.viewport->stats().faces_drawn;
}

// About 20,000 triangles in view at 640x480: the median and 99th-percentile
// frame times, each frame timed on its own.
void BM_RenderDenseFrameTimes(benchmark::State& state) {
    CourseScene s(scene::hardware_device_id, 100, true);
    std::vector<double> ms;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        s.viewport->clear_depth(0, 0, 640, 480);
        s.viewport->render(s.world);
        benchmark::DoNotOptimize(s.pixels.data());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    }
    state.counters["triangles"] = s.triangles;
    state.counters["faces_drawn"] = s.viewport->stats().faces_drawn;
}
BENCHMARK(BM_RenderDenseFrameTimes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RenderCourseHardware(benchmark::State& state) { render_course(state, scene::hardware_device_id); }
void BM_RenderCourseSoftware(benchmark::State& state) { render_course(state, scene::software_device_id); }
BENCHMARK(BM_RenderCourseHardware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCourseSoftware)->Unit(benchmark::kMillisecond);

void BM_ClearViewport(benchmark::State& state) {
    CourseScene s(scene::hardware_device_id);
    for (auto _ : state) s.viewport->clear();
}
BENCHMARK(BM_ClearViewport)->Unit(benchmark::kMicrosecond);

}  // namespace
