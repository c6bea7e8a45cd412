/*
 * Holds the platform's global state and the path each presented picture takes. init stores the
 * configuration, picks the headless or SDL backend and sets the clock; present then counts the
 * flip, hands the picture to the backend, writes due screenshots, moves the clock and tells the
 * listener. shutdown drops the backend and the listener but keeps the configuration and the flip
 * count.
 */
#include "platform/platform.h"

#include <png.h>

#include <cstdio>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace platform {
namespace {

Config g_config;
std::unique_ptr<Backend> g_backend;
std::function<void(uint64_t)> g_flip_listener;
uint64_t g_flips = 0;

}  // namespace

bool init(const Config& config, std::string& error) {
    g_config = config;
    g_flips = 0;
    if (config.headless) {
        g_backend = make_null_backend();
    } else {
        g_backend = make_sdl_backend(config, error);
        // On failure the new configuration is already stored and the flip count is zero, but clock
        // and font directory are untouched.
        if (!g_backend) return false;
    }
    set_fixed_clock(config.fixed_clock_ms);
    if (!config.font_dir.empty()) set_font_dir(config.font_dir);
    return true;
}

void shutdown() {
    g_backend.reset();
    g_flip_listener = nullptr;
}

const Config& config() { return g_config; }
bool headless() { return !g_backend || g_config.headless; }

Backend* backend() {
    // Code that runs before init (tests of single stand-ins) gets the null backend.
    if (!g_backend) g_backend = make_null_backend();
    return g_backend.get();
}

void set_flip_listener(std::function<void(uint64_t)> listener) { g_flip_listener = std::move(listener); }
uint64_t flip_count() { return g_flips; }

void present(const uint32_t* rgb, uint32_t width, uint32_t height) {
    // Counted before the screenshots are checked, so the first picture is flip 1.
    ++g_flips;
    backend()->present(rgb, width, height);
    for (const Screenshot& s : g_config.screenshots) {
        if (s.flip == g_flips && !write_png(s.path, rgb, width, height))
            std::fprintf(stderr, "kelvara: could not write screenshot %s\n", s.path.c_str());
    }
    // The clock moves before the listener runs, so a listener that reads the time sees the value
    // after this flip.
    clock_on_flip();
    if (g_flip_listener) g_flip_listener(g_flips);
}

void redisplay(const uint32_t* rgb, uint32_t width, uint32_t height) {
    // Goes straight to the backend: no flip count, screenshot, clock step or listener call, so a
    // repeatable run is not disturbed.
    backend()->present(rgb, width, height);
}

bool write_png(const std::string& path, const uint32_t* rgb, uint32_t width, uint32_t height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any later png call
    // also ends in this cleanup.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(width * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t p = rgb[y * width + x];
            row[x * 3 + 0] = static_cast<png_byte>(p >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing writes out buffered data, so a full disk may show up only here.
    return std::fclose(f) == 0;
}

}  // namespace platform
