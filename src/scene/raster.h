// The triangle rasterizer: fills screen-space polygons into a 5-6-5 target
// with a 16-bit depth buffer. Internal to the scene layer.
#pragma once
#include <cstdint>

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
};

struct RasterFace {
    const Texture::Texels* texture = nullptr;
    bool perspective = false;
    bool gouraud = false;   // colours vary over the face; else vertex 0's colour
    bool specular = false;  // add the specular colours (textured faces)
    bool blend = false;     // mix with what is below by `alpha`; no depth write
    uint32_t alpha = 256;   // 0..256
};

// Fills the convex polygon v[0..count) (a fan from v[0]). Vertices must lie
// in front of the front plane; pixels outside the clip rectangle are never
// touched.
void draw_polygon(const RasterTarget& target, const RasterFace& face, const ScreenVertex* v, int count);

}  // namespace scene::detail
