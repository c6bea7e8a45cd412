// The triangle rasterizer: fills screen-space polygons into a 5-6-5 target
// with a 16-bit depth buffer. Internal to the scene layer.
#pragma once
#include <cstdint>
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
    // Rows drawn: strips of 2^band_shift rows, of which this target draws
    // those whose number modulo band_count is band_index (all when band_count is 1).
    int32_t band_shift = 4, band_count = 1, band_index = 0;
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

}  // namespace scene::detail

namespace scene::detail {

// Draws the polygons given to it, in the order given, by one thread or by
// several: each thread draws its own strips of rows of every polygon, so the
// pixels are the same for any number of threads. With one thread each
// polygon is drawn as it is added.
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

    void add(const RasterTarget& target, const RasterFace& face, const ScreenVertex* v, int count);
    // Returns when everything added has been drawn.
    void finish();

private:
    struct Command {
        RasterFace face;
        uint32_t target, first, count;
    };
    struct Workers;
    void draw_band(int band);

    int threads_ = 1;
    std::vector<RasterTarget> targets_;
    std::vector<Command> commands_;
    std::vector<ScreenVertex> vertices_;
    std::unique_ptr<Workers> workers_;
};

}  // namespace scene::detail
