// Drawing a render with several threads.
//
// Every thread works out the whole render itself (with a renderer of its
// own) and draws only the rows of its own strips (8 rows each, dealt out in
// turns of 32 strips over the screen, so the sky and the ground are shared),
// passing over the faces that touch none of them before lighting them. A
// pixel is only ever touched by one thread, in the order the faces come, so
// the picture does not depend on the number of threads or on who draws
// which strips. (Handing the worked-out polygons from one thread to the
// others cost more than working them out twice: a course's faces are small,
// and the list ran to megabytes a frame.)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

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

namespace {

// Strips are dealt out in turns of this many (at most 64: a mask's bits):
// on a race screen one turn, so that each thread's strips lie together and
// few faces lie across the line between two threads' strips.
constexpr int strip_turn = 64;
// Rows a strip has, as a power of two: the finer the strips, the closer the
// threads' shares can come to taking as long as each other. (A race screen
// of 480 rows is 60 strips, within a mask's bits.)
constexpr int32_t strip_shift = 3;

// For how many renders the time a share of strips took is remembered.
constexpr uint32_t share_memory = 32;

// How long a helper woken ahead of a render looks out for it before it
// sleeps again.
constexpr std::chrono::milliseconds watch_for_render{2};

// Sets `count` 16-bit values from p on, sixteen bytes a store where it can.
void fill16(uint16_t* p, int32_t count, uint16_t value) {
#if defined(__SSE2__)
    const __m128i wide = _mm_set1_epi16(int16_t(value));
    for (; count >= 8; count -= 8, p += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), wide);
#endif
    for (; count > 0; --count) *p++ = value;
}

void pause() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

StripTest::StripTest(const RasterTarget& t)
    : clip_y0_(std::max(t.clip_y0, 0)),  // no row above the target's first
      clip_y1_(t.clip_y1),
      shift_(t.band_shift),
      period_(t.strip_period),
      mask_(t.strip_mask) {
    near_ = 0;
    for (int32_t s = 0; s < 64; ++s)
        if (drawn(s)) near_ |= uint64_t(1) << s;
}

bool StripTest::drawn(int32_t strip) const { return strip_drawn(mask_, period_, strip); }

bool StripTest::touches_far(int32_t first, int32_t last) const {
    for (int32_t s = first; s <= last && s < first + std::max(period_, 1); ++s)
        if (drawn(s)) return true;
    return false;
}

struct RasterThreads::ClearJob {
    RasterTarget target;
    int32_t x0, y0, x1, y1;
    bool picture;
    uint16_t background;
};

// The helper threads: thread k (1 .. threads - 1) draws its part of a
// render when the generation moves on; the caller draws its own.
struct RasterThreads::Workers {
    std::mutex mutex;
    std::condition_variable start, done;
    std::atomic<uint64_t> generation{0};  // moves on (under the lock) as a render starts
    std::atomic<uint64_t> nudges{0};      // moves on (under the lock) when a render is near
    std::atomic<int> pending{0};  // helpers still drawing (changed under the lock)
    std::chrono::steady_clock::time_point all_done;  // when the last helper finished this render
    std::atomic<bool> quit{false};  // set under the lock
    std::vector<std::thread> threads;
    // Per render, set before the helpers start.
    Job* job = nullptr;
    RasterTarget target{};
    uint64_t masks[max_render_threads] = {};
    int away_from = -1;  // the processor the helpers were last kept off
    // A clear, set before `clears` moves on (under the lock); each helper
    // counts itself off `clearing` when it has cleared its strips.
    ClearJob clear_job{};
    uint64_t clear_masks[max_render_threads] = {};
    std::atomic<uint64_t> clears{0};
    alignas(64) std::atomic<int> clearing{0};
};

RasterThreads::RasterThreads() = default;

RasterThreads::~RasterThreads() { set_threads(1); }

void RasterThreads::set_threads(int count) {
    count = std::clamp(count, 1, max_render_threads);
    if (count == threads_) return;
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
    for (int thread = 1; thread < count; ++thread) {
        try {
            workers_->threads.emplace_back([this, thread] {
                Workers& w = *workers_;
                uint64_t seen = 0, nudged = 0, cleared = 0;
                bool awake = false;  // just drew a render: the next may follow soon
                for (;;) {
                    if (!awake) {
                        std::unique_lock<std::mutex> lock(w.mutex);
                        w.start.wait(lock, [&] {
                            return w.quit || w.generation != seen || w.nudges != nudged || w.clears != cleared;
                        });
                        if (w.quit) return;
                        nudged = w.nudges;
                    }
                    // Woken ahead of a render, or done with one: clear what
                    // is asked and look out for the render awake for a
                    // while, as a sleeping thread takes a good part of a
                    // frame to wake.
                    awake = false;
                    auto until = std::chrono::steady_clock::now() + watch_for_render;
                    while (w.generation == seen && !w.quit.load(std::memory_order_relaxed)) {
                        if (w.clears.load(std::memory_order_acquire) != cleared) {
                            cleared = w.clears.load(std::memory_order_acquire);
                            clear_strips(w.clear_job, w.clear_masks[thread], period_);
                            w.clearing.fetch_sub(1, std::memory_order_release);
                            until = std::chrono::steady_clock::now() + watch_for_render;
                            continue;
                        }
                        if (std::chrono::steady_clock::now() >= until) break;
                        for (int k = 0; k < 8; ++k) pause();
                    }
                    if (w.generation == seen) continue;
                    seen = w.generation;
                    nudged = w.nudges;  // those for this render: no need to wake for them after it
                    run_part(thread, w.masks[thread]);
                    {
                        std::lock_guard<std::mutex> lock(w.mutex);
                        if (--w.pending == 0) {
                            w.all_done = std::chrono::steady_clock::now();
                            w.done.notify_one();
                        }
                    }
                    awake = true;
                }
            });
        } catch (const std::system_error&) {
            break;  // fewer threads than asked for
        }
    }
    threads_ = int(workers_->threads.size()) + 1;
    period_ = strip_turn;
    caller_share_ = std::max(1, period_ / threads_);
    share_times_ = {};
    outlier_before_ = false;
}

uint64_t RasterThreads::strip_mask(int thread) const {
    // Each thread's strips lie together in the turn: the caller's first,
    // then each helper's. A face across the line between two threads'
    // strips is set up by both, and small ones are many.
    int from = 0, to = caller_share_;
    if (thread > 0) {
        const int rest = period_ - caller_share_, helpers = threads_ - 1;
        from = caller_share_ + rest * (thread - 1) / helpers;
        to = caller_share_ + rest * thread / helpers;
    }
    uint64_t mask = 0;
    for (int s = from; s < to; ++s) mask |= uint64_t(1) << s;
    return mask;
}

void RasterThreads::keep_helpers_away() {
#if defined(__linux__)
    Workers& w = *workers_;
    const int cpu = sched_getcpu();
    if (cpu < 0 || cpu >= CPU_SETSIZE || cpu == w.away_from) return;
    w.away_from = cpu;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return;
    CPU_CLR(cpu, &set);
    if (CPU_COUNT(&set) == 0) return;
    for (std::thread& t : w.threads) pthread_setaffinity_np(t.native_handle(), sizeof set, &set);  // a refusal changes nothing
#endif
}

void RasterThreads::nudge() {
    if (threads_ == 1 || !workers_) return;
    keep_helpers_away();
    {
        std::lock_guard<std::mutex> lock(workers_->mutex);
        ++workers_->nudges;
    }
    workers_->start.notify_all();
}

void RasterThreads::clear_strips(const ClearJob& job, uint64_t mask, int period) {
    const RasterTarget& t = job.target;
    for (int32_t y = job.y0; y < job.y1; ++y) {
        if (!strip_drawn(mask, period, y >> t.band_shift)) continue;
        fill16(t.depth + std::ptrdiff_t(y) * t.depth_pitch + job.x0, job.x1 - job.x0, 0xFFFF);
        if (job.picture) fill16(t.pixels + std::ptrdiff_t(y) * t.pitch + job.x0, job.x1 - job.x0, job.background);
    }
}

void RasterThreads::clear(const RasterTarget& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool picture,
                        uint16_t background) {
    ClearJob job{target, x0, y0, x1, y1, picture, background};
    job.target.band_shift = strip_shift;
    if (threads_ == 1 || !workers_) {
        clear_strips(job, 1, 1);
        return;
    }
    keep_helpers_away();
    Workers& w = *workers_;
    w.clear_job = job;
    for (int k = 1; k < threads_; ++k) w.clear_masks[k] = strip_mask(k);
    w.clearing.store(threads_ - 1, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.clears.fetch_add(1, std::memory_order_release);
    }
    w.start.notify_all();
    clear_strips(job, strip_mask(0), period_);
    for (int k = 0; w.clearing.load(std::memory_order_acquire) != 0; ++k) {
        if (k < 4096) pause();
        else std::this_thread::yield();
    }
}

void RasterThreads::draw_holding(Job& job, int thread, const RasterTarget& strips) {
    hold_short_rows(true);
    job.draw(thread, strips);
    hold_short_rows(false);
}

void RasterThreads::run_part(int thread, uint64_t mask) {
    Workers& w = *workers_;
    RasterTarget strips = w.target;
    strips.strip_period = period_;
    strips.strip_mask = mask;
    draw_holding(*w.job, thread, strips);
}

void RasterThreads::run(const RasterTarget& target, Job& job) {
    if (threads_ == 1 || !workers_) {
        draw_holding(job, 0, target);
        return;
    }
    Workers& w = *workers_;
    w.job = &job;
    w.target = target;
    w.target.band_shift = strip_shift;
    for (int k = 1; k < threads_; ++k) w.masks[k] = strip_mask(k);
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.pending = threads_ - 1;
        ++w.generation;
    }
    w.start.notify_all();
    const auto drawing_from = std::chrono::steady_clock::now();
    run_part(0, strip_mask(0));
    const auto drawn = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point helpers_done;
    // Helpers about to finish are waited for awake: waking from a sleep
    // takes longer than most of them have left.
    for (auto until = drawn + std::chrono::microseconds(100);
         w.pending.load(std::memory_order_acquire) != 0 && std::chrono::steady_clock::now() < until;)
        for (int k = 0; k < 16; ++k) pause();
    {
        std::unique_lock<std::mutex> lock(w.mutex);
        w.done.wait(lock, [&] { return w.pending == 0; });
        helpers_done = w.all_done;
    }
    w.job = nullptr;
    share_out(drawn - drawing_from, helpers_done - drawn);
}

void RasterThreads::share_out(std::chrono::steady_clock::duration own, std::chrono::steady_clock::duration lag_by) {
    // The next render's share: a strip more for the caller when the helpers
    // went on after it for longer than it takes to draw one (one fewer when
    // they finished that much first), from how long its own part took;
    // unless the share it would go to took no less time lately. (The
    // strips of a scene cost very different amounts: where one strip either
    // way is too much, the share would go back and forth between two.)
    const double took = std::chrono::duration<double>(own).count();
    const double lag = std::chrono::duration<double>(lag_by).count();
    ++shares_seen_;
    auto recent = [&](const ShareTime& t) { return t.seen != 0 && shares_seen_ - t.seen <= share_memory; };
    ShareTime& now = share_times_[size_t(caller_share_)];
    const double frame = took + std::max(lag, 0.0);
    // A render far slower than this share took lately, once, says little
    // (the first of a new view, or the machine busy with something else).
    const bool outlier = recent(now) && frame > 1.5 * now.seconds;
    if (outlier && !outlier_before_) {
        outlier_before_ = true;
        return;
    }
    outlier_before_ = false;
    now.seconds = recent(now) ? (now.seconds + frame) / 2 : frame;
    now.seen = shares_seen_;
    const double per_strip = took / caller_share_;
    int move = lag > 0 ? 1 : -1;
    if (per_strip > 0) move = std::clamp(int(std::lround(lag / (2 * per_strip))), -1, 1);
    const int share = std::clamp(caller_share_ + move, 1, period_ - (threads_ - 1));
    const ShareTime& there = share_times_[size_t(share)];
    if (share != caller_share_ && !(recent(there) && there.seconds >= now.seconds)) caller_share_ = share;
}

}  // namespace detail
}  // namespace scene
