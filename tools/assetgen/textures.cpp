/*
 * Paints the surface, sign, tree and sky pictures by calculation and stores them as bitmap files.
 * make_textures drives it all: a painter returns an Image for a given seed and colours, and a put
 * helper encodes it and hands it to the Output. Ground, rock and ice painters build on periodic
 * noise, so those pictures can be repeated across a mesh; the tree painters draw on a layer with
 * alpha and finish by flattening it onto a key colour. File names are the link to the course code,
 * which asks for its textures by the same strings.
 */
#include "textures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "draw.h"
#include "font.h"
#include "formats.h"
#include "quantize.h"
#include "rng.h"

namespace assetgen {

namespace {
// Every course's textures land here, stunt_2's canyon set included. Names are appended directly,
// so the slash at the end is needed.
const std::string kDir = "stunt_1/textures/";

// Tileable noise texture between two colours.
Image noise_texture(int w, int h, uint32_t seed, Color a, Color b, double feature, int octaves) {
    Image img(w, h);
    // Whole noise cells per tile, at least one; a fraction of a cell would break the period and
    // show a seam. The real feature size is therefore rounded up: 128 pixels at feature 10 give 12
    // cells of about 10.7 pixels.
    int px = std::max(1, static_cast<int>(w / feature)), py = std::max(1, static_cast<int>(h / feature));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // noise periodic in both directions: the tile meets itself with no seam
            double u = double(x) / w * px, v = double(y) / h * py;
            // The cell counts go in again as the period. The stretch that follows raises contrast
            // about the middle: 0.5 stays 0.5, while noise below about 0.14 is pure a and above
            // about 0.86 pure b.
            double n = tiled_fbm(u, v, seed, octaves, px, py);
            img.at(x, y) = mix(a, b, static_cast<float>(std::clamp(n * 1.4 - 0.2, 0.0, 1.0)));
        }
    return img;
}

// Packed snow close up: soft drifts, wind ripples across the run and a fine
// grain in every pixel, all of it tiling. No lone bright grains: at the size
// the ground is drawn they read as specks, not sparkle.
Image snow(uint32_t seed, Color tint) {
    constexpr int kSize = 128;
    // The drifts stay within 12 percent of the tint, so the ripples and grain applied below remain
    // visible over them.
    Image img = noise_texture(kSize, kSize, seed, scale(tint, 0.88f), tint, 32, 4);
    constexpr double kTurn = 6.283185307179586;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // ripples: five waves down the tile, bent twice across it
            double bend = 0.12 * std::sin(kTurn * 2 * x / kSize) + 0.05 * std::sin(kTurn * 3 * (x + y) / kSize);
            // Each wave is 25.6 rows tall. The bend shifts it by at most 0.17 of a wave, a little
            // over 4 rows. All the wave counts, here and in the bend, are whole numbers per tile;
            // a fractional one would leave a step at the edge.
            double ripple = 0.5 + 0.5 * std::sin(kTurn * (5.0 * y / kSize + bend));
            // grain: a hash of the pixel and its neighbours, so no grain stands alone
            double grain = 0;
            // Neighbours wrap round with the modulo, so the last row and column share their grain
            // with the first.
            for (int dy = 0; dy <= 1; ++dy)
                for (int dx = 0; dx <= 1; ++dx)
                    grain += lattice((x + dx) % kSize, (y + dy) % kSize, seed + 7);
            grain = grain / 4 - 0.5;
            // With grain between -0.5 and 0.5 the factor runs from 0.945 to 1.03, so a pixel can
            // end slightly brighter than the tint.
            float f = static_cast<float>(0.97 + 0.035 * ripple + 0.05 * grain);
            img.at(x, y) = scale(img.at(x, y), f);
        }
    return img;
}

// Tileable noise in [0, 1) with features `fx` pixels across and `fy` down.
std::vector<double> noise_field(int w, int h, uint32_t seed, double fx, double fy, int octaves) {
    std::vector<double> field(static_cast<size_t>(w) * h);
    // Same whole-cell rule as in noise_texture, but with separate sizes each way, which is how ice
    // gets long thin streaks.
    int px = std::max(1, static_cast<int>(w / fx)), py = std::max(1, static_cast<int>(h / fy));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double u = double(x) / w * px, v = double(y) / h * py;
            // Stored row by row; rock and ice index the field in this order.
            field[size_t(y) * w + x] = tiled_fbm(u, v, seed, octaves, px, py);
        }
    return field;
}

// Rock close up: tilted strata, lit and shaded facets, dark cracks along the
// facets' edges and patches of lichen-warm stone, all of it tiling.
Image rock(uint32_t seed, Color dark, Color light) {
    constexpr int kSize = 128;
    constexpr double kTurn = 6.283185307179586;
    // Three fields from different seeds, so that facets, bending of the strata and warm patches
    // vary independently.
    const std::vector<double> facets = noise_field(kSize, kSize, seed, 24, 24, 4);
    const std::vector<double> strata_bend = noise_field(kSize, kSize, seed + 3, 64, 64, 2);
    const std::vector<double> warm = noise_field(kSize, kSize, seed + 5, 40, 40, 3);
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const size_t i = size_t(y) * kSize + x;
            // facets: a ridged noise, lit on one side of each ridge
            const double ridge = 1.0 - std::abs(2.0 * facets[i] - 1.0);
            // The neighbours to the right and below wrap round the tile, otherwise the lighting
            // would show a line along two edges.
            const double right = facets[size_t(y) * kSize + (x + 1) % kSize];
            const double below = facets[size_t((y + 1) % kSize) * kSize + x];
            // Treats the facet noise as height: slopes falling to the right and down are bright,
            // the opposite ones dark, level ground 0.5. With 0.50 here, 0.48 to the right and 0.49
            // below, the result is 0.5 + 12 * 0.03 = 0.86. A combined drop of about 0.042 already
            // reaches full light.
            const double lit = std::clamp(0.5 + 12.0 * ((facets[i] - right) + (facets[i] - below)), 0.0, 1.0);
            // strata: four layers down the tile, tilted and bent
            const double layer = 0.5 + 0.5 * std::sin(kTurn * (4.0 * y / kSize + 1.0 * x / kSize + 0.8 * strata_bend[i]));
            // The weights add up to 0.95 at most, so the brightest facets stop just short of the
            // light colour.
            double t = 0.2 + 0.4 * lit + 0.25 * layer + 0.1 * ridge;
            // ridge peaks where the facet noise crosses 0.5, and passes 0.96 only within 0.02 of
            // it, which makes a thin line. The darkening grows from nothing at the line's edge to
            // 0.25 at its centre, so the crack has soft sides.
            if (ridge > 0.96) t -= 0.25 * (ridge - 0.96) / 0.04;  // a crack along the ridge line
            Color c = mix(dark, light, static_cast<float>(std::clamp(t, 0.0, 1.0)));
            // Warm stone sets in at 0.55 and is capped at a 35 percent blend from about 0.67. Its
            // colour is scaled by the rock's own red, so cracks and shaded facets stay dark under
            // it.
            const float w = static_cast<float>(std::clamp((warm[i] - 0.55) * 3.0, 0.0, 0.35));
            img.at(x, y) = mix(c, scale(rgb(150, 128, 100), c.r / 0.55f), w);
        }
    return img;
}

// Ice close up: streaks running down the face, deep blue in the hollows and
// pale where it is thin, with a few fine cracks across the streaks.
Image ice(uint32_t seed, Color deep, Color pale) {
    constexpr int kSize = 64;
    // Cells 4 wide and 32 tall draw the noise out into vertical streaks; the crack field below is
    // wider than tall, so its lines tend to run across them.
    const std::vector<double> streaks = noise_field(kSize, kSize, seed, 4, 32, 2);
    const std::vector<double> body = noise_field(kSize, kSize, seed + 9, 16, 16, 3);
    const std::vector<double> cracks = noise_field(kSize, kSize, seed + 17, 16, 8, 2);
    Image img(kSize, kSize);
    // One flat index serves the image and all three fields, which needs them to keep the same size
    // and row order.
    for (size_t i = 0; i < img.px.size(); ++i) {
        double t = 0.15 + 0.55 * streaks[i] + 0.35 * body[i];
        const double crack = std::abs(2.0 * cracks[i] - 1.0);
        // Same contour trick as the cracks in rock, but brightening: up to 0.12 is added where the
        // noise is exactly 0.5, fading out 0.03 to either side.
        if (crack < 0.06) t += 0.12 * (1.0 - crack / 0.06);  // a thin pale crack
        img.px[i] = mix(deep, pale, static_cast<float>(std::clamp(t, 0.0, 1.0)));
    }
    return img;
}

// Lays bricks over a mortar-coloured ground, each inset by 1.5 pixels so that joints are 3 pixels
// wide. With 8 rows and 4 columns a cell is 32 by 16 and the brick in it 29 by 13.
Image bricks(Color mortar, Color brick, int rows, int cols, uint32_t seed) {
    Image img(128, 128, mortar);
    Rng r(seed);
    float bh = 128.0f / rows, bw = 128.0f / cols;
    for (int j = 0; j < rows; ++j)
        for (int i = -1; i <= cols; ++i) {
            // Odd rows shift by half a brick, which is why the columns start at -1: with 32-pixel
            // cells that brick spans -16 to 16 and fills the gap at the left edge.
            float x0 = i * bw + (j % 2 ? bw / 2 : 0), y0 = j * bh;
            Color c = scale(brick, static_cast<float>(r.range(0.8, 1.1)));
            fill_rect(img, x0 + 1.5f, y0 + 1.5f, x0 + bw - 1.5f, y0 + bh - 1.5f, c);
        }
    return img;
}

// Splits 64 pixels into count bands of alternating colour. Keep count even: moving one tile along
// then changes k by an even number, so the colours meet when the picture repeats, as it does along
// stunt_2's beam.
Image stripes(Color a, Color b, int count, bool diagonal) {
    Image img(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            int k = diagonal ? (x + y) * count / 64 : y * count / 64;
            img.at(x, y) = k % 2 ? b : a;
        }
    return img;
}

// The noise bends diagonal ripples by shifting their phase, and also lightens the colour a little.
// The argument only changes the noise seed, so the frames share colours and ripple spacing.
Image water(int frame_seed) {
    Image img(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            double n = fbm(x / 16.0, y / 16.0, 71 + frame_seed, 4, 8);
            double ripple = 0.5 + 0.5 * std::sin((x + y) * 0.2 + n * 6);
            img.at(x, y) = mix(rgb(16, 70, 110), rgb(90, 160, 200), static_cast<float>(0.3 * n + 0.4 * ripple));
        }
    return img;
}

// A billboard with a key colour wherever the painting leaves it clear.
Image keyed(const Image& layer, Color key) {
    // Needs a layer with alpha enabled. Coverage becomes all or nothing at one half, since a key
    // colour cannot express a partly clear pixel.
    Image out(layer.w, layer.h, key);
    for (size_t i = 0; i < layer.px.size(); ++i)
        if (layer.alpha[i] >= 0.5f) {
            // Dividing by coverage restores the brightness of soft edge pixels, which would
            // otherwise leave a dark rim. The nudge below moves blue by 0.02, about five steps of
            // a byte, and towards the middle so that it stays in range.
            Color c = scale(layer.px[i], 1.0f / std::max(layer.alpha[i], 0.001f));
            // never hit the key colour exactly with an opaque pixel
            if (to_byte(c.r) == to_byte(key.r) && to_byte(c.g) == to_byte(key.g) && to_byte(c.b) == to_byte(key.b))
                c.b = c.b > 0.5f ? c.b - 0.02f : c.b + 0.02f;
            out.px[i] = c;
        }
    return out;
}

// Paints trunk, then six tiers from the bottom up, then snow flecks, each over the last, before
// keying.
Image pine_texture() {
    Image l(64, 128);
    l.enable_alpha();
    Rng r(5);
    fill_rect(l, 28, 104, 36, 128, rgb(70, 46, 30));
    for (int t = 0; t < 6; ++t) {
        // Tiers rise 18 rows at a time but are 34 tall, so each overlaps the one below by 16 rows
        // and no gap opens. The lowest spans rows 110 to 76; the top one starts at row 20 and its
        // tip runs off the picture.
        float y = 110 - t * 18.0f, hw = 30 - t * 4.5f;
        fill_polygon(l, {{32 - hw, y}, {32 + hw, y}, {32, y - 34}}, mix(rgb(14, 60, 34), rgb(26, 84, 48), t / 6.0f));
        fill_polygon(l, {{32 - hw * 0.8f, y - 4}, {32 - hw * 0.1f, y - 9}, {32, y - 34}}, rgb(230, 240, 250), 0.9f);
    }
    for (int i = 0; i < 60; ++i) {
        float x = static_cast<float>(r.range(8, 56)), y = static_cast<float>(r.range(10, 108));
        // Flecks land only where something is already painted, so no snow floats beside the tree.
        // The ranges for x and y keep this index inside the 64 by 128 layer.
        if (l.alpha[size_t(y) * 64 + size_t(x)] > 0.5f) fill_ellipse(l, x, y, 1.5f, 1.0f, {1, 1, 1}, 0.9f);
    }
    return keyed(l, rgb(33, 33, 0));
}

// Trunk and two branches come first, the leaf blobs cover their upper ends, and snow goes last on
// the upper part of the crown. Blob centres stay 10 pixels from the sides, matching the largest
// radius, so the crown is not cut off.
Image broadleaf_texture() {
    Image l(64, 128);
    l.enable_alpha();
    fill_rect(l, 29, 70, 35, 128, rgb(80, 60, 44));
    draw_line(l, 32, 90, 16, 62, 3, rgb(80, 60, 44));
    draw_line(l, 32, 84, 48, 58, 3, rgb(80, 60, 44));
    Rng r(6);
    for (int i = 0; i < 70; ++i) {
        float x = static_cast<float>(r.range(10, 54)), y = static_cast<float>(r.range(14, 76));
        float s = static_cast<float>(r.range(5, 10));
        fill_ellipse(l, x, y, s, s * 0.8f, mix(rgb(40, 90, 40), rgb(110, 150, 70), static_cast<float>(r.uniform())));
    }
    for (int i = 0; i < 30; ++i) {
        float x = static_cast<float>(r.range(10, 54)), y = static_cast<float>(r.range(14, 40));
        fill_ellipse(l, x, y, 3, 2, rgb(235, 240, 248));
    }
    return keyed(l, {1, 1, 1});
}

// The accent colour ties the banner together: edge bars, darkened text outline and the tint the
// white lettering fades to.
Image banner_texture(const char* text, Color accent) {
    Image img(256, 64);
    vertical_gradient(img, 0, 63, {{0, rgb(20, 30, 70)}, {1, rgb(6, 10, 30)}});
    fill_rect(img, 0, 0, 256, 5, accent);
    fill_rect(img, 0, 59, 256, 64, accent);
    TextStyle st;
    st.size = 44;
    st.bold = true;
    st.align = Align::center;
    st.color = {1, 1, 1};
    st.outline = 2;
    st.outline_color = scale(accent, 0.5f);
    draw_text_gradient(img, text, 128, 49, st, {1, 1, 1}, mix(accent, {1, 1, 1}, 0.3f));
    return img;
}

// Faint 8-pixel checks over the flag's colour; the white strip is drawn last so that it covers the
// top of them.
Image flag_texture(Color c) {
    Image img(32, 64, c);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x)
            if (((x / 8) + (y / 8)) % 2 == 0) img.at(x, y) = mix(c, {1, 1, 1}, 0.25f);
    fill_rect(img, 0, 0, 32, 4, {1, 1, 1});
    return img;
}

// Paints gradient, stars and clouds in that order, each blended over what is there. An unlisted
// look gets the default day sky.
Image sky_image(char look) {
    // 256 x 128: u once round the horizon, v from the zenith (top) to the horizon (bottom)
    Image img(256, 128);
    std::vector<Stop> stops;
    Color cloud{1, 1, 1};
    float cover = 0.35f;
    switch (look) {
        case 'n':
            stops = {{0, rgb(2, 4, 14)}, {1, rgb(30, 40, 84)}};
            // Zero cover skips the cloud pass, leaving the stars unveiled.
            cover = 0;
            break;
        case 'u':
            stops = {{0, rgb(40, 50, 120)}, {0.7f, rgb(200, 130, 150)}, {1, rgb(255, 200, 140)}};
            cloud = rgb(255, 190, 170);
            cover = 0.3f;
            break;
        case 'o':
            stops = {{0, rgb(130, 140, 160)}, {1, rgb(214, 220, 232)}};
            cloud = rgb(236, 238, 244);
            cover = 0.7f;
            break;
        case 'm':
            stops = {{0, rgb(20, 64, 150)}, {0.8f, rgb(130, 176, 228)}, {1, rgb(246, 226, 204)}};
            cover = 0.15f;
            break;
        default:
            stops = {{0, rgb(38, 92, 178)}, {0.7f, rgb(120, 172, 230)}, {1, rgb(210, 228, 246)}};
    }
    vertical_gradient(img, 0, 127, stops);
    if (look == 'n') {
        Rng r(9);
        for (int i = 0; i < 260; ++i) img.blend(r.below(256), r.below(110), {1, 1, 1}, static_cast<float>(r.range(0.3, 1)));
    }
    if (cover > 0)
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x) {
                // The look's character code is part of the seed, so each sky has its own cloud
                // pattern.
                double n = fbm(x / 32.0, y / 20.0, 77 + look, 4, 8);
                // More cover lowers the noise level at which cloud begins: 0.4875 for a cover of
                // 0.35, but 0.225 for 0.7. Opacity then climbs to its cap of 0.8 over the next
                // 0.36 of noise.
                float a = std::clamp(static_cast<float>((n - (1.0 - cover) * 0.75) * 2.2), 0.0f, 0.8f);
                // Clouds thin out towards the zenith, to 30 percent of their strength in the top
                // row.
                img.at(x, y) = mix(img.at(x, y), cloud, a * (0.3f + 0.7f * y / 128.0f));
            }
    return img;
}

// Keeps full colour. The keyed trees go through here, because reducing them to a palette could
// shift the key colour.
bool put_bmp24(Output& out, const std::string& name, const Image& img) {
    return out.put(kDir + name, encode_bmp24(img));
}

// Builds a palette from this picture alone, so its few related shades get all the entries.
bool put_bmp8(Output& out, const std::string& name, const Image& img) {
    Palette pal = median_cut_palette({{&img, 1.0f}});
    return out.put(kDir + name, encode_bmp8(map_to_palette(img, pal, true)));
}
}  // namespace

// Gives the base name without extension; make_textures adds .ppm and .bmp. A new look needs a case
// here and in sky_image and an entry in the loop of make_textures; without a case here it would
// share the default's file name.
const char* sky_texture(char look) {
    switch (look) {
        case 'n': return "sky_n1";
        case 'u': return "sky_d2";
        case 'o': return "sky_sl";
        case 'm': return "sky_sp";
        default: return "sky_d1";
    }
}

// The result of each put is not checked on the spot; out.ok() at the end answers for the whole
// set.
bool make_textures(Output& out) {
    // course surfaces
    put_bmp8(out, "snow_1.bmp", snow(1, rgb(236, 242, 252)));
    put_bmp8(out, "snow_2.bmp", snow(2, rgb(214, 224, 244)));
    put_bmp8(out, "rock_1.bmp", rock(3, rgb(52, 54, 62), rgb(156, 152, 150)));
    put_bmp8(out, "wall_1.bmp", ice(4, rgb(104, 140, 186), rgb(214, 230, 248)));
    put_bmp8(out, "ice_1.bmp", ice(8, rgb(96, 156, 204), rgb(206, 234, 252)));
    // the canyon of stunt_2 at dusk: warm snow, red-brown rock
    put_bmp8(out, "snow_d1.bmp", snow(21, rgb(246, 234, 226)));
    // stunt_2 uses the snow_d1 picture for the track, this darker one for the banks and rock_d1
    // for rock.
    put_bmp8(out, "snow_d2.bmp", snow(22, rgb(230, 208, 204)));
    put_bmp8(out, "rock_d1.bmp", rock(23, rgb(80, 50, 42), rgb(184, 130, 104)));
    // the speed valley in the cold morning: blue-white snow, dark slate
    put_bmp8(out, "snow_m1.bmp", snow(31, rgb(232, 242, 255)));
    put_bmp8(out, "snow_m2.bmp", snow(32, rgb(206, 222, 246)));
    put_bmp8(out, "rock_m1.bmp", rock(33, rgb(36, 42, 54), rgb(120, 132, 148)));
    put_bmp8(out, "rock_d.bmp", rock(21, rgb(30, 28, 36), rgb(100, 96, 104)));
    // surface tags
    put_bmp24(out, "gate_in.bmp", stripes(rgb(40, 200, 80), rgb(240, 250, 240), 4, false));
    put_bmp24(out, "gate_out.bmp", stripes(rgb(220, 40, 40), rgb(250, 240, 240), 4, true));
    put_bmp24(out, "brnbrick.bmp", bricks(rgb(90, 80, 70), rgb(140, 80, 50), 8, 4, 11));
    put_bmp24(out, "brnbrck2.bmp", bricks(rgb(70, 60, 56), rgb(120, 70, 46), 8, 4, 12));
    put_bmp24(out, "sandwave.bmp", noise_texture(128, 128, 13, rgb(170, 140, 100), rgb(220, 196, 150), 10, 4));
    // Same seed and feature size as sandwave, so the pattern is identical and only the colours are
    // darker.
    put_bmp24(out, "sandwavb.bmp", noise_texture(128, 128, 13, rgb(160, 130, 92), rgb(210, 186, 140), 10, 4));
    put_bmp24(out, "treebrk6.bmp", stripes(rgb(230, 200, 40), rgb(30, 30, 30), 8, true));
    put_bmp24(out, "rings.bmp", stripes(rgb(255, 170, 20), rgb(255, 240, 160), 6, true));
    put_bmp24(out, "ishingl3.bmp", bricks(rgb(60, 70, 90), rgb(110, 124, 150), 16, 8, 14));
    // water, trees, gates
    put_bmp24(out, "opocean2.bmp", water(0));
    put_bmp24(out, "opocean3.bmp", water(1));
    put_bmp24(out, "pine_1.bmp", pine_texture());
    put_bmp24(out, "decid_1.bmp", broadleaf_texture());
    put_bmp24(out, "flag_l.bmp", flag_texture(rgb(220, 30, 30)));
    put_bmp24(out, "flag_r.bmp", flag_texture(rgb(30, 70, 220)));
    // banners
    put_bmp24(out, "ban_str.bmp", banner_texture("KELVARA", rgb(120, 190, 255)));
    put_bmp24(out, "ban_rdy.bmp", banner_texture("READY", rgb(230, 60, 50)));
    put_bmp24(out, "ban_set.bmp", banner_texture("SET", rgb(250, 190, 40)));
    put_bmp24(out, "ban_go.bmp", banner_texture("GO!", rgb(60, 220, 90)));
    put_bmp24(out, "ban_fin.bmp", banner_texture("FINISH", rgb(250, 250, 250)));
    // menu arrow and spinning tunnel
    put_bmp24(out, "arrow_1.bmp", stripes(rgb(255, 200, 60), rgb(255, 120, 30), 4, true));
    put_bmp24(out, "tun_ring.bmp", stripes(rgb(40, 60, 120), rgb(200, 220, 255), 4, true));
    // sky domes: PPM for the sky callback, BMP beside it for a cached bitmap callback
    for (char look : {'d', 'n', 'u', 'o', 'm'}) {
        // Painted once and encoded twice, so both files show the same sky.
        Image sky = sky_image(look);
        out.put(kDir + sky_texture(look) + ".ppm", encode_ppm(sky));
        put_bmp24(out, std::string(sky_texture(look)) + ".bmp", sky);
    }
    return out.ok();
}

}  // namespace assetgen
