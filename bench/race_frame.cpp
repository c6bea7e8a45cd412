// One whole race frame on stunt_1 on the headless platform: the event step,
// the render, the view culling, the race display and the racer's step, and
// the flip presented to the null backend. The racer is put on racer path 1,
// a point further each frame, facing along the path, so the frames sample
// the whole course.
//
// Argument 1: the view as the race has it (only what is in view hangs in the
// scene). Argument 0: a view distance past the whole course, so every block,
// tree and water frame stays attached and is drawn each frame, as before the
// game culled its view.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>


#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "race/race.h"
#include "racer_on_path.h"
#include "render_threads.h"
#include "shell/display_setup.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

constexpr int32_t POINTS_PER_FRAME = 3;  // about 35 units: a racer's frame at speed
constexpr double FINISH_APPROACH_Z = -10000.0;  // stunt_1's finish line is at z -10343

void Race_Frame(benchmark::State& state) {
    if (chdir(KELVARA_BINARY_DIR "/data") != 0) {
        state.SkipWithError("no data folder: build the data_folder target first");
        return;
    }
    const bool culled = state.range(0) == 1;
    // The game is started once and raced on by every run of the benchmark.
    static bool started = false;
    if (!started) {
        platform::Config config;
        config.headless = true;
        config.fixed_clock_ms = 38;
        config.font_dir = KELVARA_FONT_DIR;
        std::string error;
        platform::init(config, error);
        platform::register_window_class({"Veskari_Class", Window_Proc});
        platform::create_window("Veskari_Class", "Kelvara");
        App_Active = 1;
        if (!Platform_Startup() || Main_Loop_Pass() != LOOP_GO_ON || !Start_Event_Directly(1, 0)) {
            state.SkipWithError("stunt_1 could not be started");
            return;
        }
        // The start sequence, then the race.
        for (int i = 0; i < 400 && Mode_Phase < 8; ++i) Main_Loop_Pass();
        started = true;
    }
    const int32_t points = AI_Racers[0].point_count;
    int32_t index = 0;
    std::vector<double> ms;  // each frame's time, for the median and 99th percentile
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bench::stand_racer_on_path(index);
        View_Distance = culled ? 1300.0 : 1.0e9;
        if (Main_Loop_Pass() != LOOP_GO_ON || Game_Mode != MODE_STUNT_1) {
            state.SkipWithError("the race ended");
            break;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // Round again before the finish line, which would end the race.
        index += POINTS_PER_FRAME;
        if (index >= points || AI_Paths[0][index].z < FINISH_APPROACH_Z) index = 0;
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    }
}
BENCHMARK(Race_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
