// The triangle rasterizer: fills screen-space polygons into a 5-6-5 target
// with a 16-bit depth buffer. Internal to the scene layer.
#pragma once
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "scene/texture.h"

namespace scene::detail {

// A polygon corner after projection. Colours are 0..255, fog 0 (none) .. 1 (all).
struct ScreenVertex {
    float x, y;   // pixels
    float z;      // view depth
    float invz;   // 1 / z
    float r, g, b;
    float sr, sg, sb;  // specular added after the texture
    float u, v;
    float fog;         // vertex fog
};

struct RasterTarget {
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;  // in pixels
    uint16_t* depth = nullptr;
    int32_t depth_pitch = 0;  // in depth values
    int32_t clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;  // right and bottom excluded
    float front = 1;
    float depth_scale = 1;  // depth value = (z - front) * depth_scale
    // Fog.
    bool fog = false;
    bool table_fog = false;  // by depth per pixel; else the vertices' fog
    float fog_start = 0, fog_end = 1;
    uint32_t fog_r = 0, fog_g = 0, fog_b = 0;
    // Names the numbers above: targets with one serial (not 0) are the same,
    // and what is worked out of them is kept from one polygon to the next;
    // 0: not named, worked out anew.
    uint32_t serial = 0;
    // Rows drawn: strips of 2^band_shift rows, of which this target draws
    // strip s when bit (s modulo strip_period) of strip_mask is set (every
    // strip when strip_period is 1).
    int32_t band_shift = 4, strip_period = 1;
    uint64_t strip_mask = 1;
};

// Where strip s falls in its turn of `period` strips (s modulo period, with
// no divide for a period that is a power of two, as the render threads' is).
inline int32_t strip_in_turn(int32_t strip, int32_t period) {
    return (period & (period - 1)) == 0 ? strip & (period - 1) : strip % period;
}
// Whether strip s is drawn by a target of this strip mask and period.
inline bool strip_drawn(uint64_t mask, int32_t period, int32_t strip) {
    return period <= 1 || ((mask >> strip_in_turn(strip, period)) & 1) != 0;
}

// Whether a polygon whose corners lie between rows `top` and `bottom` (in
// pixels) may draw a pixel in one of a target's strips, with a row to spare
// either way for the rounding; the strips' pattern is worked out once.
class StripTest {
public:
    StripTest() = default;
    explicit StripTest(const RasterTarget& target);
    bool touches(float top, float bottom) const {
        int32_t row_first = clip_y0_, row_end = clip_y1_;
        if (top >= -1.0e6f && bottom <= 1.0e6f) {  // else (far off or not a number) every row
            // A row more either way than the truncated ends covers the rounding.
            row_first = std::max(row_first, int32_t(top) - 2);
            row_end = std::min(row_end, int32_t(bottom) + 2);
        }
        return rows_touch(row_first, row_end);
    }
    // As touches, for a polygon handed to the rasterizer as it is (not
    // clipped): exactly the rows whose centres it reaches, as the rasterizer
    // works them out from the same corners.
    bool draws_in(float top, float bottom) const {
        if (!(top >= -1.0e6f && bottom <= 1.0e6f)) return touches(top, bottom);
        auto ceil_of = [](float v) {
            const int32_t i = int32_t(v);
            return i + (v > float(i));
        };
        const int32_t row_first = std::max(clip_y0_, ceil_of(top - 0.5f));
        const int32_t row_end = std::min(clip_y1_, ceil_of(bottom - 0.5f));
        return rows_touch(row_first, row_end);
    }
    // Whether a group of polygons whose corners lie between rows `top` and
    // `bottom` has nothing for this target: no pixel in its strips, and no
    // polygon counted here (see `counts`).
    bool misses(float top, float bottom) const {
        int32_t first, last;
        if (!group_strips(top, bottom, first, last)) return false;
        if (last >= 64) return !touches_far(first, last);
        return (near_ & strips_from(first, last)) == 0;
    }
    // Whether every polygon whose corners lie between rows `top` and
    // `bottom` is for this target alone: every strip it may touch is drawn
    // here, and so is the one it counts in.
    bool holds(float top, float bottom) const {
        int32_t first, last;
        if (!group_strips(top, bottom, first, last) || last >= 64) return false;
        return (near_ & strips_from(first, last)) == strips_from(first, last);
    }
    // Whether a polygon whose highest corner is at row `top` counts as drawn
    // by this target: it is the one that draws the strip of that row, held
    // to the clip rows, so that of the targets sharing out a render's strips
    // exactly one counts it, whether it draws a pixel of it or not.
    bool counts(float top) const {
        if (period_ <= 1) return true;
        const int32_t last = std::max(clip_y1_ - 1, clip_y0_);
        const int32_t row = top >= -1.0e6f && top <= 1.0e6f ? std::clamp(int32_t(top), clip_y0_, last)
                            : top > 1.0e6f                  ? last
                                                            : clip_y0_;
        const int32_t strip = row >> shift_;
        return strip < 64 ? ((near_ >> strip) & 1) != 0 : drawn(strip);
    }

private:
    // Whether rows row_first .. row_end - 1 hold a row of a strip drawn here.
    bool rows_touch(int32_t row_first, int32_t row_end) const {
        if (row_first >= row_end) return false;
        const int32_t first = row_first >> shift_, last = (row_end - 1) >> shift_;
        if (last < 64) return (near_ & strips_from(first, last)) != 0;
        return touches_far(first, last);
    }
    // The strips a group between rows `top` and `bottom` may touch or count
    // in: those of its rows, with two to spare either way, held to the clip
    // rows (false when its rows are far off or not numbers, or the clip
    // holds no row).
    bool group_strips(float top, float bottom, int32_t& first, int32_t& last) const {
        if (!(top >= -1.0e6f && bottom <= 1.0e6f) || clip_y1_ <= clip_y0_) return false;
        first = std::clamp(int32_t(top) - 2, clip_y0_, clip_y1_ - 1) >> shift_;
        last = std::clamp(int32_t(bottom) + 2, clip_y0_, clip_y1_ - 1) >> shift_;
        return true;
    }
    // Bits first .. last (last < 64).
    static uint64_t strips_from(int32_t first, int32_t last) {
        return (~uint64_t(0) >> (63 - (last - first))) << first;
    }
    bool drawn(int32_t strip) const;
    bool touches_far(int32_t first, int32_t last) const;
    int32_t clip_y0_ = 0, clip_y1_ = 0, shift_ = 4, period_ = 1;
    uint64_t mask_ = 1;
    uint64_t near_ = ~uint64_t(0);  // bit s: strip s (of the first 64) drawn
};

struct RasterFace {
    const Texture::Texels* texture = nullptr;
    bool perspective = false;
    bool gouraud = false;   // colours vary over the face; else vertex 0's colour
    bool specular = false;  // add the specular colours (textured faces)
    bool blend = false;     // mix with what is below by `alpha`; no depth write
    uint32_t alpha = 256;   // 0..256
    bool bilinear = false;  // texels filtered between the four nearest; keyed texels keep hard edges
};

// Fills the convex polygon v[0..count) (a fan from v[0]). Vertices must lie
// in front of the front plane; pixels outside the clip rectangle are never
// touched.
void draw_polygon(const RasterTarget& target, const RasterFace& face, const ScreenVertex* v, int count);

// While on for a thread, a face it draws eight pixels a step may keep its
// last short row back, to share a step with the first of the next face of
// the same kind; turning it off draws what is kept. Off, draw_polygon has
// drawn every pixel when it returns.
void hold_short_rows(bool on);

// Whether the rasterizer may draw eight pixels a step on a machine that can
// (on by default; the pictures are the same either way). Returns whether it will.
// Not while anything is being drawn.
bool set_eight_pixel_steps(bool on);
// The same for sixteen pixels a step, on a machine that can, when eight are on.
bool set_sixteen_pixel_steps(bool on);

}  // namespace scene::detail

namespace scene::detail {

// The threads that draw a render: with several, each thread works out the
// whole render and draws only its own strips of rows, so the pixels are the
// same for any number of threads.
class RasterThreads {
public:
    RasterThreads();
    ~RasterThreads();
    RasterThreads(const RasterThreads&) = delete;
    RasterThreads& operator=(const RasterThreads&) = delete;

    // 1 .. max_render_threads; a number the machine cannot start threads for
    // falls back to fewer.
    void set_threads(int count);
    int threads() const { return threads_; }

    // Wakes the helpers when a render is soon to come, so they are awake by
    // the time it starts.
    void nudge();
    // Sets the rectangle [x0, x1) x [y0, y1) of the target's depth to the
    // farthest and, with `picture`, its pixels to `background`; returns when
    // done. Each thread clears the strips it will draw, so they are in its
    // own cache when it does.
    void clear(const RasterTarget& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool picture,
               uint16_t background);

    // What each thread does of a render: draw(thread, strips) is called on
    // every thread at once, `strips` the render's target narrowed to the
    // rows that thread draws (all of them with one thread).
    struct Job {
        virtual void draw(int thread, const RasterTarget& strips) = 0;
    };
    // Runs `job` over `target` and returns when every thread is done. Short
    // rows may be held back within a thread's part (hold_short_rows), and
    // are drawn by the time it returns.
    void run(const RasterTarget& target, Job& job);

private:
    struct Workers;
    struct ClearJob;
    // One thread's part of the render being run.
    void run_part(int thread, uint64_t mask);
    // Draws job's part for `thread`, its short rows held until the part is done.
    static void draw_holding(Job& job, int thread, const RasterTarget& strips);
    static void clear_strips(const ClearJob& job, uint64_t mask, int period);
    // Keeps the helpers off the processor the caller runs on. Woken after a
    // rest between frames, a helper may otherwise be put on the caller's
    // own processor (in a virtual machine an idle one can look busy), and
    // waits there for milliseconds until the caller's turn ends.
    void keep_helpers_away();
    // Which strips each thread draws: the caller's share first, then the
    // rest split between the helpers.
    uint64_t strip_mask(int thread) const;
    // Moves a strip to or from the caller for the next render, from how
    // long its own part took and how long the helpers went on after it.
    void share_out(std::chrono::steady_clock::duration own, std::chrono::steady_clock::duration lag);

    int threads_ = 1;
    int period_ = 1;        // strips dealt out in turns of this many
    int caller_share_ = 1;  // strips of each turn the caller draws
    // How long a render took lately with each share (seen: when, counted
    // in shares_seen_; 0: not yet).
    struct ShareTime {
        double seconds = 0;
        uint32_t seen = 0;
    };
    std::array<ShareTime, 65> share_times_{};
    uint32_t shares_seen_ = 0;
    bool outlier_before_ = false;  // the last render was passed over as far slower than its share's
    std::unique_ptr<Workers> workers_;
};

}  // namespace scene::detail
