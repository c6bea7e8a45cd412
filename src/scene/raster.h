// The triangle rasterizer: fills screen-space polygons into a 5-6-5 target
// with a 16-bit depth buffer. Internal to the scene layer.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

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

}  // namespace scene::detail

namespace scene::detail {

// Draws the polygons given to it, in the order given, by one thread or by
// several: each thread draws its own strips of rows of every polygon, so the
// pixels are the same for any number of threads. With one thread each
// polygon is drawn as it is added; with more the helpers draw their strips
// of each polygon while the caller goes on adding, and the caller draws its
// own strips at the end.
class RasterQueue {
public:
    RasterQueue();
    ~RasterQueue();
    RasterQueue(const RasterQueue&) = delete;
    RasterQueue& operator=(const RasterQueue&) = delete;

    // 1 .. max_render_threads; a number the machine cannot start threads for
    // falls back to fewer.
    void set_threads(int count);
    int threads() const { return threads_; }

    // Wakes the helpers when polygons are soon to come (a render is about to
    // start), so they are awake by the time the first is added.
    void nudge();
    // Sets the rectangle [x0, x1) x [y0, y1) of the target's depth to the
    // farthest and, with `picture`, its pixels to `background`; returns when
    // done. Not while polygons are being added. Each thread clears the
    // strips it will draw, so they are in its own cache when it does.
    void clear(const RasterTarget& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool picture,
               uint16_t background);
    void add(const RasterTarget& target, const RasterFace& face, const ScreenVertex* v, int count);
    // Returns when everything added has been drawn.
    void finish();

private:
    struct Command {
        RasterFace face;
        const RasterTarget* target;
        int32_t strip_first, strip_last;  // the strips of rows the polygon may touch
        uint32_t first, count;            // in the chunk's vertices
    };
    struct Chunk;
    struct Workers;
    // Draws this thread's strips of the commands from the first chunk on,
    // as they are published, until the caller has finished adding.
    void draw_strips(int thread, uint64_t mask);
    struct ClearJob;
    static void clear_strips(const ClearJob& job, uint64_t mask, int period);
    void publish();
    // One thread: draws the short rows its faces hold back, and holds no more until the next add.
    void draw_held_rows();
    // Wakes the helpers that sleep for something new.
    void moved_on();
    void start_chunk();
    // Keeps the helpers off the processor the caller runs on. Woken after a
    // rest between frames, a helper may otherwise be put on the caller's
    // own processor (in a virtual machine an idle one can look busy), and
    // waits there for milliseconds until the caller's turn ends.
    void keep_helpers_away();
    // Which strips each thread draws: the caller, which also works out the
    // polygons, takes fewer when it finished last.
    uint64_t strip_mask(int thread) const;

    int threads_ = 1;
    int period_ = 1;       // strips dealt out in turns of this many
    int caller_share_ = 1;  // strips of each turn the caller draws
    bool started_ = false;  // commands were added since the last finish
    bool holding_ = false;  // one thread: its faces may hold short rows until finish
    std::vector<std::unique_ptr<Chunk>> chunks_;
    size_t chunk_index_ = 0;  // the chunk being filled
    uint32_t unpublished_ = 0;
    std::deque<RasterTarget> targets_;
    std::unique_ptr<Workers> workers_;
};

}  // namespace scene::detail
