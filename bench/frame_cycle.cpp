// The cost of one pass of the main loop in a race on the headless platform:
// the frame cycle's own work (timing, clear, render, race calls, flip and
// presentation of the 640x480 picture).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/window.h"
#include "shell/display_setup.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

static void BM_RaceLoopPass(benchmark::State& state) {
    if (chdir(KELVARA_BINARY_DIR "/data") != 0) {
        state.SkipWithError("no data folder: build the data_folder target first");
        return;
    }
    platform::Config config;
    config.headless = true;
    config.fixed_clock_ms = 20;
    config.font_dir = KELVARA_FONT_DIR;
    std::string error;
    platform::init(config, error);
    platform::register_window_class({"Veskari_Class", Window_Proc});
    platform::create_window("Veskari_Class", "Kelvara");
    if (!Platform_Startup() || !Open_Race_Display()) {
        state.SkipWithError("start-up failed");
        return;
    }
    App_Active = 1;
    Set_Mode(MODE_STUNT_1, 1, 8);
    for (auto _ : state) {
        if (Main_Loop_Pass() != LOOP_GO_ON) state.SkipWithError("the loop ended");
    }
    platform::destroy_window();
    platform::shutdown();
}
BENCHMARK(BM_RaceLoopPass)->Unit(benchmark::kMicrosecond);
