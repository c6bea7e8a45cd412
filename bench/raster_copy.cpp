// The full-screen rectangle copy of every event frame, the border strips, and
// the menu screen fill.
#include <benchmark/benchmark.h>

#include <vector>

#include "raster/raster.h"

static void Copy_Full_Screen(benchmark::State& state) {
    const int32_t width = static_cast<int32_t>(state.range(0));
    // The width alone picks the height: 640 goes with 480 rows, 512 with 384.
    const int32_t rows = width == 640 ? 480 : 384;
    // Two bytes a pixel, rows packed without gaps, so 640 by 480 takes 614,400 bytes.
    std::vector<uint8_t> picture(width * rows * 2, 7);
    std::vector<uint8_t> surface(1280 * 480);
    for (auto _ : state) {
        // The last argument is the surface's row length in bytes, 640 pixels of two bytes. At
        // width 512 a row fills 1024 of them and the rest stays untouched.
        Copy_Rectangle(picture.data(), surface.data(), width, rows, 0, 0, 1280);
        benchmark::DoNotOptimize(surface.data());
    }
    state.SetBytesProcessed(state.iterations() * width * rows * 2);
}
BENCHMARK(Copy_Full_Screen)->Arg(640)->Arg(512);

static void Copy_Border_Strips(benchmark::State& state) {
    std::vector<uint8_t> picture(640 * 480 * 2, 7);
    std::vector<uint8_t> surface(1280 * 480);
    for (auto _ : state) {
        // The source offset matches the destination row: 16 * 1280 bytes is the start of row 16,
        // and 20 rows reach row 35. The second strip covers rows 50 to 69.
        Copy_Rectangle(picture.data() + 16 * 1280, surface.data(), 640, 20, 0, 16, 1280);
        Copy_Rectangle(picture.data() + 50 * 1280, surface.data(), 640, 20, 0, 50, 1280);
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(Copy_Border_Strips);

static void Copy_Racer_Picture(benchmark::State& state) {
    std::vector<uint8_t> picture(190 * 170 * 2, 7);
    std::vector<uint8_t> surface(1280 * 480);
    for (auto _ : state) {
        // Ends at column 630 and row 400, inside the 640 by 480 surface.
        Copy_Rectangle(picture.data(), surface.data(), 190, 170, 440, 230, 1280);
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(Copy_Racer_Picture);

static void Fill_Menu_Screen(benchmark::State& state) {
    std::vector<uint8_t> surface(640 * 480);
    for (auto _ : state) {
        Fill_Screen(surface.data(), 0);
        benchmark::DoNotOptimize(surface.data());
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(Fill_Menu_Screen);
