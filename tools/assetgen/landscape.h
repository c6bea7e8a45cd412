// Painted winter landscapes: skies, stars, aurora, mountain ranges and pine
// silhouettes. Used by the menu pictures, loading pictures and the sky
// panoramas (which wrap around horizontally: pass period = image width).
#pragma once
#include <cstdint>
#include <vector>

#include "draw.h"

namespace assetgen {

void paint_stars(Image& img, uint32_t seed, int y_max, int count, float brightness = 1.0f);
void paint_aurora(Image& img, uint32_t seed, int y0, int y1, Color c1, Color c2, float strength, bool wrap);

struct RangeStyle {
    float base_y;         // picture row of the range's foot
    float height;         // tallest peaks rise this far above the foot
    float feature = 160;  // horizontal size of the main peaks in pixels
    Color rock{0.25f, 0.28f, 0.35f};
    Color snow{0.92f, 0.95f, 1.0f};
    Color shade{0.55f, 0.62f, 0.78f};  // snow in shadow
    Color haze{0.7f, 0.78f, 0.9f};     // distance colour mixed in towards the foot
    float haze_amount = 0.3f;
    float snow_line = 0.45f;  // fraction of the height above which snow lies
    float light_from = 1.0f;  // +1: lit from the left, -1 from the right
};
// Paints a mountain range (rows from its ridge down to the bottom of the picture).
void paint_range(Image& img, uint32_t seed, const RangeStyle& st, bool wrap);

// Row of pine silhouettes standing on `base_y`.
void paint_pines(Image& img, uint32_t seed, float base_y, float height, Color c, int count, bool wrap,
                 Color snow = {0.85f, 0.9f, 1.0f}, float snow_amount = 0.5f);

// Smooth snowfield from `y0` to the bottom: gradient plus soft drifts.
void paint_snowfield(Image& img, uint32_t seed, int y0, Color near_c, Color far_c, bool wrap);

// Soft falling-snow flakes.
void paint_snowfall(Image& img, uint32_t seed, int count, float opacity);

}  // namespace assetgen
