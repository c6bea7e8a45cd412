// Drawing a render's polygons with several threads.
//
// The polygons of a render are recorded, then every thread walks the whole
// list and draws only the rows of its own strips (16 rows each, dealt out in
// turn, so the sky and the ground are shared evenly). A pixel is only ever
// touched by one thread, in the order the polygons were given, so the
// picture does not depend on the number of threads.
#include <algorithm>
#include <cstdint>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "scene/raster.h"
#include "scene/viewport.h"

namespace scene {
namespace {

int default_threads() {
    unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(int(cores), 1, 4);
}

std::atomic<int> render_thread_setting{0};  // 0: not set, the default

}  // namespace

void set_render_threads(int count) { render_thread_setting = std::clamp(count, 1, max_render_threads); }

int render_threads() {
    int n = render_thread_setting.load();
    return n > 0 ? n : default_threads();
}

namespace detail {

// The helper threads: thread k (1 .. threads - 1) draws band k when the
// generation moves on; the caller draws band 0.
struct RasterQueue::Workers {
    std::mutex mutex;
    std::condition_variable start, done;
    uint64_t generation = 0;
    int pending = 0;
    bool quit = false;
    std::vector<std::thread> threads;
};

RasterQueue::RasterQueue() = default;

RasterQueue::~RasterQueue() { set_threads(1); }

void RasterQueue::set_threads(int count) {
    count = std::clamp(count, 1, max_render_threads);
    if (count == threads_) return;
    finish();
    if (workers_) {
        {
            std::lock_guard<std::mutex> lock(workers_->mutex);
            workers_->quit = true;
        }
        workers_->start.notify_all();
        for (std::thread& t : workers_->threads) t.join();
        workers_.reset();
    }
    threads_ = 1;
    if (count == 1) return;
    workers_.reset(new (std::nothrow) Workers);
    if (!workers_) return;
    for (int band = 1; band < count; ++band) {
        try {
            workers_->threads.emplace_back([this, band] {
                Workers& w = *workers_;
                uint64_t seen = 0;
                for (;;) {
                    {
                        std::unique_lock<std::mutex> lock(w.mutex);
                        w.start.wait(lock, [&] { return w.quit || w.generation != seen; });
                        if (w.quit) return;
                        seen = w.generation;
                    }
                    draw_band(band);
                    {
                        std::lock_guard<std::mutex> lock(w.mutex);
                        if (--w.pending == 0) w.done.notify_one();
                    }
                }
            });
        } catch (const std::system_error&) {
            break;  // fewer threads than asked for
        }
    }
    threads_ = int(workers_->threads.size()) + 1;
}

void RasterQueue::add(const RasterTarget& target, const RasterFace& face, const ScreenVertex* v, int count) {
    if (threads_ == 1) {
        draw_polygon(target, face, v, count);
        return;
    }
    if (count < 3) return;
    if (targets_.empty() || std::memcmp(&targets_.back(), &target, sizeof target) != 0) targets_.push_back(target);
    commands_.push_back({face, uint32_t(targets_.size() - 1), uint32_t(vertices_.size()), uint32_t(count)});
    vertices_.insert(vertices_.end(), v, v + count);
}

void RasterQueue::draw_band(int band) {
    RasterTarget t;
    uint32_t current = UINT32_MAX;
    for (const Command& c : commands_) {
        if (c.target != current) {
            current = c.target;
            t = targets_[current];
            t.band_count = threads_;
            t.band_index = band;
        }
        draw_polygon(t, c.face, vertices_.data() + c.first, int(c.count));
    }
}

void RasterQueue::finish() {
    if (commands_.empty()) return;
    Workers& w = *workers_;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.pending = threads_ - 1;
        ++w.generation;
    }
    w.start.notify_all();
    draw_band(0);
    {
        std::unique_lock<std::mutex> lock(w.mutex);
        w.done.wait(lock, [&] { return w.pending == 0; });
    }
    targets_.clear();
    commands_.clear();
    vertices_.clear();
}

}  // namespace detail
}  // namespace scene
