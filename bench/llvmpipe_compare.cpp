// Our software renderer against Mesa's llvmpipe drawing the same pictures
// (gl_reference.h): the dense scene of scene_render.cpp (a 100x100 grid of
// hills, trees, water, 640x480 view) and stunt_1 as the game builds it, seen
// from every 40th point of racer path 1 by the racer's camera in the race's
// 640x350 band. After one untimed frame of each per view, the two renderers
// draw one frame each in turn; each frame is timed alone (ours: clear and
// render; llvmpipe: clear, draw and glFinish, the read-back not counted). Per scene the table gives both medians and
// 99th percentiles, the ratio llvmpipe / ours of the medians, and the mean
// absolute difference of red, green and blue (0..255) between the two
// pictures over the viewport, averaged over the views.
//
//   bench_llvmpipe_compare [--pictures DIR] [--data DIR] [--frames N] [--view-frames N]
//
// KELVARA_RENDER_THREADS (default 1) is the thread count of both
// renderers (llvmpipe's LP_NUM_THREADS, our render threads). KELVARA_FILTER
// (nearest or linear, default linear) is the texture filter asked of both.
// --pictures writes both pictures (and their difference, four times
// brightened) of the dense scene and of the first stunt_1 view as PNG files.
// The data folder is --data, else KELVARA_DATA, else the build's data/.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "course_scene.h"
#include "dynamics/dynamics.h"
#include "gl_reference.h"
#include "racer_on_path.h"
#include "menu/menu.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "race/race.h"
#include "shell/display_setup.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

constexpr int32_t WIDTH = 640, HEIGHT = 480;
constexpr int32_t VIEW_STEP = 40;   // racer path points between two stunt_1 views
constexpr int32_t VIEW_COUNT = 60;
constexpr int32_t START_PASSES = 400;  // at most, for the start sequence to reach the race

struct Options {
    std::string pictures;  // empty: no pictures
    std::string data;
    int32_t dense_frames = 200;  // frames each renderer draws of the dense scene
    int32_t view_frames = 4;     // ... of each stunt_1 view
    int32_t threads = 1;
    bench::TextureFilter filter = bench::TextureFilter::linear;
};

// What one scene gave over all its views.
struct SceneResult {
    std::string name;
    int32_t views = 0;
    std::vector<double> ours, reference;  // frame times, ms
    double difference[3] = {0, 0, 0};     // summed over the views
    int32_t compared = 0;                 // views with both pictures
};

// A viewport of ours ready to draw `scene` into `pixels`.
struct OurView {
    scene::Viewport* viewport;
    scene::Frame* scene;
    const std::vector<uint16_t>* pixels;
};

double elapsed_ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

uint32_t to_rgb(uint16_t p) {
    const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

void write_picture(const std::string& file, const std::vector<uint16_t>& pixels) {
    std::vector<uint32_t> rgb(pixels.size());
    std::transform(pixels.begin(), pixels.end(), rgb.begin(), to_rgb);
    if (!platform::write_png(file, rgb.data(), WIDTH, HEIGHT))
        std::fprintf(stderr, "llvmpipe_compare: cannot write %s\n", file.c_str());
}

void write_difference(const std::string& file, const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    std::vector<uint32_t> rgb(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const uint32_t x = to_rgb(a[i]), y = to_rgb(b[i]);
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = std::abs(int((x >> shift) & 255) - int((y >> shift) & 255));
            out |= uint32_t(std::min(255, d * 4)) << shift;
        }
        rgb[i] = out;
    }
    if (!platform::write_png(file, rgb.data(), WIDTH, HEIGHT))
        std::fprintf(stderr, "llvmpipe_compare: cannot write %s\n", file.c_str());
}

// Mean absolute difference of each channel (0..255) over the viewport.
void picture_difference(const scene::Viewport& v, const std::vector<uint16_t>& a, const std::vector<uint16_t>& b,
                        double out[3]) {
    uint64_t sum[3] = {0, 0, 0};
    for (int32_t y = v.y(); y < v.y() + v.height(); ++y)
        for (int32_t x = v.x(); x < v.x() + v.width(); ++x) {
            const size_t i = size_t(y) * WIDTH + size_t(x);
            const uint32_t p = to_rgb(a[i]), q = to_rgb(b[i]);
            for (int c = 0; c < 3; ++c)
                sum[c] += uint64_t(std::abs(int((p >> (16 - 8 * c)) & 255) - int((q >> (16 - 8 * c)) & 255)));
        }
    const double n = double(v.width()) * double(v.height());
    for (int c = 0; c < 3; ++c) out[c] = double(sum[c]) / n;
}

// Both renderers draw the view `frames` times, one frame each in turn; the
// last pictures are compared (and written when `stem` is not empty).
void run_view(const OurView& ours, bench::GlReference* gl, int32_t frames, SceneResult& result,
              const std::string& stem) {
    if (gl) gl->load(*ours.viewport, ours.scene);
    // A first frame of each, untimed: our texture conversions and llvmpipe's
    // compiled state are made once per view, not per frame.
    ours.viewport->clear();
    ours.viewport->render(ours.scene);
    if (gl) gl->draw();
    for (int32_t i = 0; i < frames; ++i) {
        auto start = std::chrono::steady_clock::now();
        ours.viewport->clear();
        ours.viewport->render(ours.scene);
        result.ours.push_back(elapsed_ms(start));
        if (gl) {
            start = std::chrono::steady_clock::now();
            gl->draw();
            result.reference.push_back(elapsed_ms(start));
        }
    }
    ++result.views;
    std::vector<uint16_t> reference;
    if (gl) {
        gl->read(reference);
        double d[3];
        picture_difference(*ours.viewport, *ours.pixels, reference, d);
        for (int c = 0; c < 3; ++c) result.difference[c] += d[c];
        ++result.compared;
    }
    if (!stem.empty()) {
        write_picture(stem + "_ours.png", *ours.pixels);
        if (gl) {
            write_picture(stem + "_llvmpipe.png", reference);
            write_difference(stem + "_difference.png", *ours.pixels, reference);
        }
    }
}

scene::TextureQuality quality_of(bench::TextureFilter f) {
    return f == bench::TextureFilter::nearest ? scene::TextureQuality::nearest : scene::TextureQuality::linear;
}

void run_dense(const Options& o, bench::GlReference* gl, SceneResult& result) {
    result.name = "dense 100x100 grid";
    bench::CourseScene s(scene::hardware_device_id, 100, true);
    s.device->set_texture_quality(quality_of(o.filter));
    run_view({s.viewport, s.world, &s.pixels}, gl, o.dense_frames, result,
             o.pictures.empty() ? "" : o.pictures + "/dense");
}

// The game, headless, on stunt_1 with the race under way (as race_frame.cpp).
bool start_stunt_1(const Options& o, std::string& why) {
    if (chdir(o.data.c_str()) != 0) {
        why = "no data folder at " + o.data + " (build the data_folder target, or give --data)";
        return false;
    }
    platform::Config config;
    config.headless = true;
    config.fixed_clock_ms = 38;
    config.font_dir = KELVARA_FONT_DIR;
    if (!platform::init(config, why)) return false;
    platform::register_window_class({"Veskari_Class", Window_Proc});
    platform::create_window("Veskari_Class", "Kelvara");
    App_Active = 1;
    if (!Platform_Startup() || Main_Loop_Pass() != LOOP_GO_ON || !Start_Event_Directly(1, 0)) {
        why = "stunt_1 could not be started";
        return false;
    }
    for (int32_t i = 0; i < START_PASSES && Mode_Phase < 8; ++i) Main_Loop_Pass();
    if (Game_Mode != MODE_STUNT_1 || Mode_Phase < 8 || !RM_Device || !RM_Viewport) {
        why = "the stunt_1 race did not start";
        return false;
    }
    return true;
}

// Stands the player's racer on point `index` of racer path 1, facing along
// the path, and lets the game run two frames: the racer's step moves the
// camera there and the next frame's view work hangs what is in view.
bool stand_on_path(int32_t index) {
    for (int pass = 0; pass < 2; ++pass) {
        bench::stand_racer_on_path(index);
        if (Main_Loop_Pass() != LOOP_GO_ON || Game_Mode != MODE_STUNT_1) return false;
    }
    return true;
}

void run_stunt_1(const Options& o, bench::GlReference* gl, SceneResult& result) {
    result.name = "stunt_1 racer path 1";
    std::string why;
    if (!start_stunt_1(o, why)) {
        std::fprintf(stderr, "llvmpipe_compare: stunt_1 left out: %s\n", why.c_str());
        return;
    }
    // Our own device and viewport with the game's settings, drawing into memory.
    std::vector<uint16_t> pixels(size_t(WIDTH) * HEIGHT), depth(size_t(WIDTH) * HEIGHT, 0xFFFF);
    auto target = [&pixels, &depth] {
        return scene::RenderTarget{pixels.data(), WIDTH * 2, WIDTH, HEIGHT, depth.data(), WIDTH * 2};
    };
    scene::Device* device = nullptr;
    scene::Viewport* viewport = nullptr;
    const scene::Viewport& game = *RM_Viewport;
    if (scene::Device::create(RM_Device->id(), target, device) != scene::ok ||
        scene::Viewport::create(device, Camera_Frame, game.x(), game.y(), game.width(), game.height(), viewport) !=
            scene::ok) {
        std::fprintf(stderr, "llvmpipe_compare: stunt_1 left out: no device of our own\n");
        if (device) device->release();
        return;
    }
    for (int32_t v = 0; v < VIEW_COUNT; ++v) {
        const int32_t index = v * VIEW_STEP;
        if (index >= AI_Racers[0].point_count || !stand_on_path(index)) {
            std::fprintf(stderr, "llvmpipe_compare: stunt_1 stops at view %d (path point %d)\n", v, index);
            break;
        }
        device->set_render_mode(RM_Device->render_mode());
        device->set_quality(RM_Device->quality());
        device->set_texture_quality(quality_of(o.filter));
        if (RM_Device->table_fog())
            device->set_table_fog(RM_Device->table_fog_start(), RM_Device->table_fog_end());
        else
            device->clear_table_fog();
        viewport->set_front(RM_Viewport->front());
        viewport->set_back(RM_Viewport->back());
        viewport->set_field(RM_Viewport->field());
        run_view({viewport, Scene_Root_Frame, &pixels}, gl, o.view_frames, result,
                 v == 0 && !o.pictures.empty() ? o.pictures + "/stunt_1" : "");
    }
    viewport->release();
    device->release();
}

double percentile(std::vector<double> ms, int p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, ms.size() * size_t(p) / 100)];
}

void print_table(const std::vector<SceneResult>& results, bool with_reference) {
    std::printf("\n%-22s %5s %6s | %8s %8s | %8s %8s | %6s | %6s %6s %6s\n", "scene", "views", "frames",
                "ours med", "p99", "lp med", "p99", "lp/our", "diff R", "G", "B");
    std::printf("%-22s %5s %6s | %8s %8s | %8s %8s | %6s | %6s %6s %6s\n", "", "", "each", "ms", "ms", "ms", "ms",
                "", "0..255", "", "");
    for (const SceneResult& r : results) {
        if (r.views == 0) continue;
        const double ours_median = percentile(r.ours, 50);
        std::printf("%-22s %5d %6zu | %8.2f %8.2f |", r.name.c_str(), r.views, r.ours.size(), ours_median,
                    percentile(r.ours, 99));
        if (with_reference && !r.reference.empty()) {
            const double median = percentile(r.reference, 50);
            std::printf(" %8.2f %8.2f | %6.2f |", median, percentile(r.reference, 99), median / ours_median);
            for (double d : r.difference) std::printf(" %6.2f", d / r.compared);
            std::printf("\n");
        } else {
            std::printf(" %8s %8s | %6s | %6s %6s %6s\n", "-", "-", "-", "-", "-", "-");
        }
    }
}

bool parse_count(const char* text, int32_t& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 1 || v > 100000) return false;
    out = int32_t(v);
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_llvmpipe_compare [--pictures DIR] [--data DIR] [--frames N] [--view-frames N]\n"
                 "environment: KELVARA_RENDER_THREADS=N (default 1), KELVARA_FILTER=nearest|linear (default "
                 "linear)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    const char* data = std::getenv("KELVARA_DATA");
    o.data = data && *data ? data : KELVARA_BINARY_DIR "/data";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--pictures" && has_value) {
            o.pictures = argv[++i];
        } else if (a == "--data" && has_value) {
            o.data = argv[++i];
        } else if (a == "--frames" && has_value) {
            if (!parse_count(argv[++i], o.dense_frames)) return usage();
        } else if (a == "--view-frames" && has_value) {
            if (!parse_count(argv[++i], o.view_frames)) return usage();
        } else {
            return usage();
        }
    }
    if (const char* t = std::getenv("KELVARA_RENDER_THREADS"); t && *t && !parse_count(t, o.threads)) {
        std::fprintf(stderr, "llvmpipe_compare: KELVARA_RENDER_THREADS must be a count of threads\n");
        return 2;
    }
    if (const char* f = std::getenv("KELVARA_FILTER"); f && *f) {
        if (std::strcmp(f, "nearest") == 0) {
            o.filter = bench::TextureFilter::nearest;
        } else if (std::strcmp(f, "linear") != 0) {
            std::fprintf(stderr, "llvmpipe_compare: KELVARA_FILTER is nearest or linear\n");
            return 2;
        }
    }
    if (!o.pictures.empty()) {
        // Relative to where the bench was started, not to the data folder it moves into.
        std::error_code error;
        std::filesystem::path folder = std::filesystem::absolute(o.pictures, error);
        if (!error) std::filesystem::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "llvmpipe_compare: no picture folder %s: %s\n", o.pictures.c_str(),
                         error.message().c_str());
            return 2;
        }
        o.pictures = folder.string();
    }

    // llvmpipe first: its thread count must be in place before EGL starts.
    bench::GlReference gl;
    std::string why;
    const bool with_reference = gl.start(WIDTH, HEIGHT, o.threads, o.filter, why);
    if (!with_reference) std::fprintf(stderr, "llvmpipe_compare: no llvmpipe reference: %s; timing ours only\n", why.c_str());

    const char* filter = o.filter == bench::TextureFilter::nearest ? "nearest" : "linear";
    std::printf("Our renderer against llvmpipe: %dx%d, 5-6-5 colour, 16-bit depth, texture filter %s\n", WIDTH,
                HEIGHT, filter);
    scene::set_render_threads(o.threads);
    std::printf("  ours:     src/scene/ rasterizer, %d thread%s\n", scene::render_threads(),
                scene::render_threads() == 1 ? "" : "s");
    if (with_reference)
        std::printf("  llvmpipe: %s, LP_NUM_THREADS=%d\n", gl.renderer().c_str(), o.threads);
    else
        std::printf("  llvmpipe: none (%s)\n", why.c_str());
    std::fflush(stdout);

    std::vector<SceneResult> results(2);
    bench::GlReference* reference = with_reference ? &gl : nullptr;
    run_dense(o, reference, results[0]);
    run_stunt_1(o, reference, results[1]);
    print_table(results, with_reference);
    return 0;
}
