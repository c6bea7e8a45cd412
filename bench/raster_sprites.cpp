// The menu sprite engine: one overlay frame of each 8-bit page, and the
// drawers on a large image of short runs, long runs and literals.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "menu/menu.h"
#include "raster/raster.h"

namespace {

// A bank of `count` images of `width` x `height`, each a mix of items.
std::vector<uint8_t> Bank(int count, uint16_t width, uint16_t height) {
    // The bank opens with the image count in two bytes, low byte first. Each image then has a zero
    // byte, its width and its height in the same order, so a width of 400 is written as 144, 1.
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
    for (int i = 0; i < count; ++i) {
        bytes.insert(bytes.end(), {0, static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                                   static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8)});
        // Pixels still to be covered. Each item is cut to what is left, so an image's items add up
        // to exactly width * height, and a run may go on past the end of a row.
        int left = width * height;
        for (int k = 0; left > 0; ++k) {
            switch (k % 3) {
                case 0: {  // a transparent long run
                    const int n = std::min(left, 300);
                    // A long run is the byte 1, a two-byte length and the colour: 300 pixels are
                    // written as 1, 44, 1, 0.
                    bytes.insert(bytes.end(), {1, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0});
                    left -= n;
                    break;
                }
                case 1: {  // a short run
                    const int n = std::min(left, 40);
                    // A short run has its length as the first byte, then the colour. The colour is
                    // the image number plus one, which keeps the first images off 0, the colour of
                    // the transparent runs.
                    bytes.insert(bytes.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(i + 1)});
                    left -= n;
                    break;
                }
                default: {  // a literal
                    const int n = std::min(left, 20);
                    // A literal's first byte is 205 plus its length, so 20 pixels give 225,
                    // followed by the 20 pixel bytes themselves.
                    bytes.push_back(static_cast<uint8_t>(205 + n));
                    for (int j = 0; j < n; ++j) bytes.push_back(static_cast<uint8_t>(j));
                    left -= n;
                    break;
                }
            }
        }
    }
    return bytes;
}

}  // namespace

static void Main_Page_Overlay(benchmark::State& state) {
    const std::vector<uint8_t> bank = Bank(MAIN_BANK_IMAGES, 140, 100);
    Reset_Raster_State();
    Setup_Main_Sprites(bank.data(), bank.size());
    std::vector<uint8_t> surface(640 * 480);
    const Options_Record options{};
    for (auto _ : state) {
        Draw_Menu_Overlay(surface.data(), 1, 2, 2, options);
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(Main_Page_Overlay);

static void Options_Page_Overlay(benchmark::State& state) {
    const std::vector<uint8_t> bank = Bank(OPTIONS_BANK_IMAGES, 200, 30);
    Reset_Raster_State();
    Setup_Options_Sprites(bank.data(), bank.size());
    std::vector<uint8_t> surface(640 * 480);
    const Options_Record options{1, 2, 1, 0, 2, 1, 0, 3, 0, 1};
    for (auto _ : state) {
        Draw_Menu_Overlay(surface.data(), 3, 2, 4, options);
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(Options_Page_Overlay);

static void Draw_Large_Sprite(benchmark::State& state) {
    const std::vector<uint8_t> bank = Bank(1, 400, 300);
    Scan_Sprite_Bank(bank.data(), bank.size());
    std::vector<uint8_t> surface(640 * 480);
    const bool opaque = state.range(0) != 0;
    for (auto _ : state) {
        if (opaque) {
            Draw_Sprite_Opaque(surface.data(), 100, 100, Sprite_Bank[0]);
        } else {
            // Starts 50 columns left of the surface, so the left clipping is timed too: 350 of the
            // 400 columns can show.
            Draw_Sprite_Transparent_Signed(surface.data(), -50, 100, Sprite_Bank[0]);
        }
        benchmark::DoNotOptimize(surface.data());
    }
    // Counts all 120,000 pixels of the image for both drawers, including those clipped at the
    // left.
    state.SetItemsProcessed(state.iterations() * 400 * 300);
}
BENCHMARK(Draw_Large_Sprite)->Arg(1)->Arg(0);
