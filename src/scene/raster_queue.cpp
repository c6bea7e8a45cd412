// Drawing a render's polygons with several threads.
//
// The polygons of a render are recorded in chunks as they come. Every
// thread walks the whole list and draws only the rows of its own strips (16
// rows each, dealt out in turns of 16 strips over the screen, so the sky and
// the ground are shared), skipping the polygons that touch none of them. The
// helper threads draw while the caller is still working out and adding
// polygons; the caller draws its strips once it has added the last. A pixel
// is only ever touched by one thread, in the order the polygons were given,
// so the picture does not depend on the number of threads or on who draws
// which strips.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <cstring>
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

// Strips are dealt out in turns of this many (at most 64: a mask's bits).
constexpr int strip_turn = 16;

// How long a helper woken ahead of a render looks out for it before it
// sleeps again.
constexpr std::chrono::milliseconds watch_for_render{2};

// Copies what the helpers will read into the list without fetching the
// list's lines first: a render's list runs to megabytes, which the caller
// would otherwise read back from memory only to write over them. Sixteen
// bytes a store where the list allows.
void stream(void* to, const void* from, size_t bytes) {
#if defined(__SSE2__)
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    const unsigned char* end = out + bytes;
    auto word = [&] {
        int w;
        std::memcpy(&w, in, 4);
        _mm_stream_si32(reinterpret_cast<int*>(out), w);
        out += 4, in += 4;
    };
    while ((reinterpret_cast<uintptr_t>(out) & 15) != 0 && out < end) word();
    for (; end - out >= 16; out += 16, in += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
    while (out < end) word();
#else
    std::memcpy(to, from, bytes);
#endif
}
// Makes what was streamed visible before the helpers are told of it.
void stream_done() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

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

struct RasterQueue::Chunk {
    static constexpr uint32_t command_capacity = 1024, vertex_capacity = 4096;
    Command commands[command_capacity];
    ScreenVertex vertices[vertex_capacity];
    uint32_t commands_used = 0, vertices_used = 0;  // the caller's own count
    // What the helpers look at, on a cache line of its own: the caller's
    // counts above change with every polygon, and a line both sides write
    // and read would go back and forth between their cores each time.
    alignas(64) std::atomic<uint32_t> published{0};  // commands the helpers may draw
    std::atomic<bool> sealed{false};     // full: the rest follow in `next`
    Chunk* next = nullptr;               // set before `sealed`

    void reset() {
        commands_used = vertices_used = 0;
        published.store(0, std::memory_order_relaxed);
        sealed.store(false, std::memory_order_relaxed);
        next = nullptr;
    }
};

struct RasterQueue::ClearJob {
    RasterTarget target;
    int32_t x0, y0, x1, y1;
    bool picture;
    uint16_t background;
};

// The helper threads: thread k (1 .. threads - 1) draws its strips when the
// generation moves on; the caller draws strip set 0.
struct RasterQueue::Workers {
    std::mutex mutex;
    std::condition_variable start, done;
    std::atomic<uint64_t> generation{0};  // moves on (under the lock) as a render starts
    std::atomic<uint64_t> nudges{0};      // moves on (under the lock) when a render is near
    int pending = 0;
    std::chrono::steady_clock::time_point all_done;  // when the last helper finished this render
    bool quit = false;
    std::vector<std::thread> threads;
    // Per render, set before the helpers start.
    Chunk* first = nullptr;
    uint64_t masks[max_render_threads] = {};
    // Moves on whenever something is published or the render's last polygon is in.
    alignas(64) std::atomic<uint32_t> progress{0};
    std::atomic<bool> all_added{false};
    alignas(64) std::atomic<int> sleepers{0};
    int away_from = -1;  // the processor the helpers were last kept off
    // A clear, set before `clears` moves on (under the lock); each helper
    // counts itself off `clearing` when it has cleared its strips.
    ClearJob clear_job{};
    uint64_t clear_masks[max_render_threads] = {};
    std::atomic<uint64_t> clears{0};
    alignas(64) std::atomic<int> clearing{0};
};

RasterQueue::RasterQueue() = default;

RasterQueue::~RasterQueue() {
    draw_held_rows();
    set_threads(1);
}

void RasterQueue::draw_held_rows() {
    if (holding_) hold_short_rows(false), holding_ = false;
}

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
    for (int thread = 1; thread < count; ++thread) {
        try {
            workers_->threads.emplace_back([this, thread] {
                Workers& w = *workers_;
                uint64_t seen = 0, nudged = 0, cleared = 0;
                for (;;) {
                    {
                        std::unique_lock<std::mutex> lock(w.mutex);
                        w.start.wait(lock, [&] {
                            return w.quit || w.generation != seen || w.nudges != nudged || w.clears != cleared;
                        });
                        if (w.quit) return;
                        nudged = w.nudges;
                    }
                    // Woken ahead of a render: clear what is asked and look
                    // out for the render awake for a while, as a sleeping
                    // thread takes a good part of a frame to wake.
                    auto until = std::chrono::steady_clock::now() + watch_for_render;
                    while (w.generation == seen) {
                        if (w.clears.load(std::memory_order_acquire) != cleared) {
                            cleared = w.clears.load(std::memory_order_acquire);
                            clear_strips(w.clear_job, w.clear_masks[thread], period_);
                            w.clearing.fetch_sub(1, std::memory_order_release);
                            until = std::chrono::steady_clock::now() + watch_for_render;
                            continue;
                        }
                        if (std::chrono::steady_clock::now() >= until) break;
                        for (int k = 0; k < 64; ++k) pause();
                    }
                    if (w.generation == seen) continue;
                    seen = w.generation;
                    nudged = w.nudges;  // those for this render: no need to wake for them after it
                    draw_strips(thread, w.masks[thread]);
                    {
                        std::lock_guard<std::mutex> lock(w.mutex);
                        if (--w.pending == 0) {
                            w.all_done = std::chrono::steady_clock::now();
                            w.done.notify_one();
                        }
                    }
                }
            });
        } catch (const std::system_error&) {
            break;  // fewer threads than asked for
        }
    }
    threads_ = int(workers_->threads.size()) + 1;
    period_ = strip_turn;
    caller_share_ = std::max(1, strip_turn / threads_);
}

uint64_t RasterQueue::strip_mask(int thread) const {
    // Each thread's strips lie together in the turn: the caller's first,
    // then each helper's. A polygon across the line between two threads'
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

void RasterQueue::keep_helpers_away() {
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

void RasterQueue::nudge() {
    if (threads_ == 1 || started_ || !workers_) return;
    keep_helpers_away();
    {
        std::lock_guard<std::mutex> lock(workers_->mutex);
        ++workers_->nudges;
    }
    workers_->start.notify_all();
}

void RasterQueue::clear_strips(const ClearJob& job, uint64_t mask, int period) {
    const RasterTarget& t = job.target;
    for (int32_t y = job.y0; y < job.y1; ++y) {
        if (((mask >> ((y >> t.band_shift) % period)) & 1) == 0) continue;
        fill16(t.depth + std::ptrdiff_t(y) * t.depth_pitch + job.x0, job.x1 - job.x0, 0xFFFF);
        if (job.picture) fill16(t.pixels + std::ptrdiff_t(y) * t.pitch + job.x0, job.x1 - job.x0, job.background);
    }
}

void RasterQueue::clear(const RasterTarget& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool picture,
                        uint16_t background) {
    const ClearJob job{target, x0, y0, x1, y1, picture, background};
    draw_held_rows();  // what is held comes before the clear
    if (threads_ == 1 || !workers_ || started_) {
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

void RasterQueue::moved_on() {
    Workers& w = *workers_;
    // Only a sleeping helper needs telling: the awake ones watch the list
    // itself. (The fence keeps what was just published ahead of the look at
    // the sleepers; a helper counts itself in before it looks at the list a
    // last time, so one of the two sees the other.)
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (w.sleepers.load(std::memory_order_relaxed) > 0) {
        w.progress.fetch_add(1);
        w.progress.notify_all();
    }
}

void RasterQueue::start_chunk() {
    if (chunk_index_ + 1 >= chunks_.size()) chunks_.push_back(std::make_unique<Chunk>());
    Chunk& next = *chunks_[chunk_index_ + 1];
    next.reset();
    Chunk& full = *chunks_[chunk_index_];
    stream_done();
    full.published.store(full.commands_used, std::memory_order_release);
    full.next = &next;
    full.sealed.store(true, std::memory_order_release);
    ++chunk_index_;
    unpublished_ = 0;
    moved_on();
}

void RasterQueue::publish() {
    stream_done();
    Chunk& c = *chunks_[chunk_index_];
    c.published.store(c.commands_used, std::memory_order_release);
    unpublished_ = 0;
    moved_on();
}

void RasterQueue::add(const RasterTarget& target, const RasterFace& face, const ScreenVertex* v, int count) {
    if (threads_ == 1) {
        if (!holding_) hold_short_rows(true), holding_ = true;  // until finish
        draw_polygon(target, face, v, count);
        return;
    }
    if (count < 3 || !target.pixels || !target.depth) return;

    // The strips of rows the polygon may touch; none: nothing to draw.
    float top = v[0].y, bottom = v[0].y;
    for (int i = 1; i < count; ++i) top = std::min(top, v[i].y), bottom = std::max(bottom, v[i].y);
    int32_t row_first = target.clip_y0, row_end = target.clip_y1;
    if (top >= -1.0e6f && bottom <= 1.0e6f) {  // else (far off or not a number) every row
        // A row more either way than the truncated ends covers the rounding.
        row_first = std::max(row_first, int32_t(top) - 2);
        row_end = std::min(row_end, int32_t(bottom) + 2);
    }
    if (row_first >= row_end) return;

    if (!started_) {
        // The render's first polygon: start the helpers on an empty list.
        started_ = true;
        if (chunks_.empty()) chunks_.push_back(std::make_unique<Chunk>());
        chunk_index_ = 0;
        chunks_[0]->reset();
        Workers& w = *workers_;
        w.first = chunks_[0].get();
        w.all_added.store(false);
        for (int k = 1; k < threads_; ++k) w.masks[k] = strip_mask(k);
        {
            std::lock_guard<std::mutex> lock(w.mutex);
            w.pending = threads_ - 1;
            ++w.generation;
        }
        w.start.notify_all();
    }
    // A render's target keeps its serial while its polygons come.
    const bool same_target = !targets_.empty() && target.serial != 0 && targets_.back().serial == target.serial;
    if (!same_target && (targets_.empty() || std::memcmp(&targets_.back(), &target, sizeof target) != 0))
        targets_.push_back(target);

    // A polygon of more corners than a chunk holds goes in pieces: fans from
    // the same first corner, so the same triangles.
    for (int from = 1; from + 1 < count;) {
        int piece = std::min(count - from, int(Chunk::vertex_capacity) - 1);
        Chunk* c = chunks_[chunk_index_].get();
        if (c->commands_used == Chunk::command_capacity || c->vertices_used + uint32_t(piece) + 1 > Chunk::vertex_capacity) {
            start_chunk();
            c = chunks_[chunk_index_].get();
        }
        static_assert(sizeof(Command) % 4 == 0 && sizeof(ScreenVertex) % 4 == 0);  // streamed four bytes at a time at least
        Command cmd;
        cmd.face = face;
        cmd.target = &targets_.back();
        cmd.strip_first = row_first >> target.band_shift;
        cmd.strip_last = (row_end - 1) >> target.band_shift;
        cmd.first = c->vertices_used;
        cmd.count = uint32_t(piece) + 1;
        stream(&c->commands[c->commands_used], &cmd, sizeof cmd);
        stream(&c->vertices[c->vertices_used++], &v[0], sizeof v[0]);
        stream(&c->vertices[c->vertices_used], &v[from], sizeof v[0] * size_t(piece));
        c->vertices_used += uint32_t(piece);
        ++c->commands_used;
        if (++unpublished_ == 32) publish();
        from += piece - 1;
    }
}

void RasterQueue::draw_strips(int thread, uint64_t mask) {
    Workers& w = *workers_;
    const int32_t period = period_;  // read once: the caller's own counts lie next to it
    const RasterTarget* current = nullptr;
    RasterTarget t;
    auto touches = [&](const Command& cmd) {
        if (cmd.strip_last - cmd.strip_first + 1 >= period) return mask != 0;
        for (int32_t s = cmd.strip_first; s <= cmd.strip_last; ++s)
            if ((mask >> (s % period)) & 1) return true;
        return false;
    };
    Chunk* c = w.first;
    uint32_t i = 0;
    hold_short_rows(true);
    for (;;) {
        uint32_t n = c->published.load(std::memory_order_acquire);
        if (i < n) {
            for (; i < n; ++i) {
                const Command& cmd = c->commands[i];
                if (!touches(cmd)) continue;
                if (cmd.target != current) {
                    current = cmd.target;
                    t = *current;
                    t.strip_period = period;
                    t.strip_mask = mask;
                }
                draw_polygon(t, cmd.face, c->vertices + cmd.first, int(cmd.count));
            }
            continue;
        }
        if (c->sealed.load(std::memory_order_acquire)) {
            if (i < c->published.load(std::memory_order_acquire)) continue;
            c = c->next;
            i = 0;
            continue;
        }
        if (w.all_added.load(std::memory_order_acquire)) {
            if (i < c->published.load(std::memory_order_acquire)) continue;
            hold_short_rows(false);
            return;
        }
        // Nothing new yet (a helper: the caller only draws once everything is in): wait a little, then sleep until there is.
        auto something_new = [&] {
            return c->published.load(std::memory_order_acquire) != n || c->sealed.load(std::memory_order_acquire) ||
                   w.all_added.load(std::memory_order_acquire);
        };
        bool moved = false;
        for (int k = 0; k < 2000 && !moved; ++k) {
            pause();
            moved = something_new();
        }
        if (moved) continue;
        w.sleepers.fetch_add(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const uint32_t seen = w.progress.load();
        if (!something_new()) w.progress.wait(seen);
        w.sleepers.fetch_sub(1);
    }
}

void RasterQueue::finish() {
    draw_held_rows();
    if (!started_) return;
    Workers& w = *workers_;
    publish();
    w.all_added.store(true);
    moved_on();
    const auto drawing_from = std::chrono::steady_clock::now();
    draw_strips(0, strip_mask(0));
    const auto drawn = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point helpers_done;
    {
        std::unique_lock<std::mutex> lock(w.mutex);
        w.done.wait(lock, [&] { return w.pending == 0; });
        helpers_done = w.all_done;
    }
    // The next render's share: as many strips more for the caller as it
    // could have drawn in half the time the helpers went on after it (fewer
    // when they finished first), from how long its own strips took.
    const double per_strip = std::chrono::duration<double>(drawn - drawing_from).count() / caller_share_;
    const double lag = std::chrono::duration<double>(helpers_done - drawn).count();
    int move = lag > 0 ? 1 : -1;
    if (per_strip > 0) move = std::clamp(int(std::lround(lag / (2 * per_strip))), -3, 3);
    caller_share_ = std::clamp(caller_share_ + move, 1, period_ - (threads_ - 1));
    started_ = false;
    targets_.clear();
}

}  // namespace detail
}  // namespace scene
