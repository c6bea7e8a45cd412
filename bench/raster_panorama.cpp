// The sky panorama band, drawn every frame of an event.
#include <benchmark/benchmark.h>

#include <vector>

#include "raster/raster.h"

static void Panorama_640(benchmark::State& state) {
    std::vector<uint16_t> picture(PANORAMA_WIDTH * PANORAMA_HEIGHT, 0x1234);
    std::vector<uint16_t> surface(640 * 480);
    int32_t heading = 0;
    for (auto _ : state) {
        Draw_Panorama_640(surface.data(), picture.data(), heading, 0);
        // 37 shares no factor with 4096, so every heading comes up before one repeats. The mask
        // wraps the turn: 4070 + 37 = 4107 becomes 11.
        heading = (heading + 37) & 4095;
        benchmark::DoNotOptimize(surface.data());
    }
    // Counts the band's 350 rows, not the surface's 480: 448,000 bytes a draw.
    state.SetBytesProcessed(state.iterations() * 640 * 350 * 2);
}
BENCHMARK(Panorama_640);

static void Panorama_512(benchmark::State& state) {
    std::vector<uint16_t> picture(PANORAMA_WIDTH * PANORAMA_HEIGHT, 0x1234);
    std::vector<uint16_t> surface(512 * 384);
    int32_t heading = 0;
    for (auto _ : state) {
        Draw_Panorama_512(surface.data(), picture.data(), heading, 0);
        heading = (heading + 37) & 4095;
        benchmark::DoNotOptimize(surface.data());
    }
    // The band is 280 rows here, the same four fifths as 512 is of 640.
    state.SetBytesProcessed(state.iterations() * 512 * 280 * 2);
}
BENCHMARK(Panorama_512);
