// The triangle rasterizer.
//
// Each triangle is set up as planes over the screen (value = base + x slope +
// y slope) for 1/z and for what its kind of face needs of the texture
// coordinates, the colours and the vertex fog. A row of a textured face that
// neither blends nor adds a specular colour (nearly all of a course) is
// worked out exactly at every pixel, four pixels at a time (eight with AVX2,
// where rows of up to four pixels, most rows of a far-off face, go two to a
// step; sixteen with AVX-512, where quads of up to four pixels go four to a
// step, of one face or of several of the same kind). Any other row (and one
// that meets the clip rectangle's right edge) is cut into runs of up to 16
// pixels: at the ends of each run the depth, the perspective-correct texture
// coordinates and the table fog are computed exactly (four run ends at a
// time), and stepped linearly in between, so the per-pixel work is a few
// additions, the depth test, a texel fetch and the 5-6-5 write.
#include "scene/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace scene::detail {
namespace {

enum Flag : unsigned {
    TEX = 1,
    KEY = 2,
    GOURAUD = 4,
    FOG = 8,
    BLEND = 16,
    SPEC = 32,
    LINEAR = 64,
    FLAG_COUNT = 128
};

// The planes, in groups of four worked out together (the race's faces need
// only the first group).
enum Attribute { A_INVZ, A_U, A_V, A_FOG, A_R, A_G, A_B, A_SR, A_SG, A_SB, A_COUNT };
constexpr int A_GROUPS = (A_COUNT + 3) / 4;
constexpr int A_PADDED = A_GROUPS * 4;

// Which planes a kind of face carries: a flat-coloured face needs no colour
// planes, an untextured one no texture planes.
template <unsigned F>
constexpr bool uses(int a) {
    switch (a) {
        case A_INVZ: return true;
        case A_U:
        case A_V: return (F & TEX) != 0;
        case A_R:
        case A_G:
        case A_B: return (F & GOURAUD) != 0;
        case A_SR:
        case A_SG:
        case A_SB: return (F & SPEC) != 0;
        default: return (F & FOG) != 0;
    }
}

// Calls fn(I) for every plane the face kind carries, I a constant.
template <unsigned F, typename Fn>
inline void each_plane(Fn&& fn) {
    [&]<int... I>(std::integer_sequence<int, I...>) {
        (
            [&] {
                if constexpr (uses<F>(I)) fn(std::integral_constant<int, I>{});
            }(),
            ...);
    }(std::make_integer_sequence<int, A_COUNT>{});
}

// Calls fn(first) for every group of four planes holding one the face kind carries.
template <unsigned F, typename Fn>
inline void each_group(Fn&& fn) {
    [&]<int... G>(std::integer_sequence<int, G...>) {
        (
            [&] {
                if constexpr (uses<F>(G * 4) || uses<F>(G * 4 + 1) || uses<F>(G * 4 + 2) || uses<F>(G * 4 + 3))
                    fn(G * 4);
            }(),
            ...);
    }(std::make_integer_sequence<int, A_GROUPS>{});
}

constexpr int run_length = 16;
// Depth in a run: the 16-bit depth value in 17.15 fixed point (signed, so a
// step that overshoots the nearest depth a little stays below it).
constexpr int depth_shift = 15;

struct Triangle {
    float x0, y0;  // the plane's reference point
    alignas(16) float ddx[A_PADDED], ddy[A_PADDED], base[A_PADDED];
};

// lo .. hi (lo where v is not a number), in one maximum and one minimum.
inline float clamp(float v, float lo, float hi) {
    v = v > lo ? v : lo;
    return v < hi ? v : hi;
}

// A pixel of channels 0 .. 255 in 5-6-5.
constexpr uint32_t pack_565(uint32_t r, uint32_t g, uint32_t b) {
    return ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3);
}
// The fog's colour as a pixel.
inline uint32_t fog_pixel(const RasterTarget& t) {
    const uint32_t most = 255;
    return pack_565(std::min(t.fog_r, most), std::min(t.fog_g, most), std::min(t.fog_b, most));
}

// std::ceil for values well inside the int range, without the library call.
inline int ceil_int(float v) {
    int i = int(v);
    return i + (v > float(i));
}

// Mixes two texels' red and blue (or green) by w/256 of b.
inline uint32_t mix_pairs(uint32_t a, uint32_t b, uint32_t w) {
    return (((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
}
inline uint32_t mix_texels(uint32_t a, uint32_t b, uint32_t w) {
    return mix_pairs(a, b, w) | (mix_pairs(a >> 8, b >> 8, w) << 8);
}

// The stepped values of a run: fixed point, stepped per pixel.
struct RunState {
    int32_t z, dz;          // depth, 17.15
    uint32_t u, v, du, dv;  // texels, 16.16 (wrapping)
    int32_t r, g, b, dr, dg, db;  // 16.16
    int32_t sr, sg, sb, dsr, dsg, dsb;
    int32_t fog, dfog;  // 0 .. 256 << 16
};

// Where the runs of a row start and how they step: the values at up to four
// points of the row, lane k for the run from point k to point k + 1.
struct Runs {
    alignas(16) int32_t z[4], dz[4];
    alignas(16) int32_t u[4], du[4], v[4], dv[4];
    alignas(16) int32_t c[6][4], dc[6][4];  // red, green, blue, then the specular ones
    alignas(16) int32_t fog[4], dfog[4];

    // The run from point k: only what the kind of face uses is set.
    template <unsigned F>
    RunState run(int k) const {
        RunState s{};
        s.z = z[k], s.dz = dz[k];
        if constexpr ((F & TEX) != 0) s.u = uint32_t(u[k]), s.v = uint32_t(v[k]), s.du = uint32_t(du[k]), s.dv = uint32_t(dv[k]);
        if constexpr ((F & GOURAUD) != 0)
            s.r = c[0][k], s.g = c[1][k], s.b = c[2][k], s.dr = dc[0][k], s.dg = dc[1][k], s.db = dc[2][k];
        if constexpr ((F & SPEC) != 0)
            s.sr = c[3][k], s.sg = c[4][k], s.sb = c[5][k], s.dsr = dc[3][k], s.dsg = dc[4][k], s.dsb = dc[5][k];
        if constexpr ((F & FOG) != 0) s.fog = fog[k], s.dfog = dfog[k];
        return s;
    }
};

// What the pixel loops of one triangle need besides a run's stepped values.
struct Pixels {
    const uint32_t* texels = nullptr;
    uint32_t wmask = 0, hmask = 0;
    int wshift = 0;
    int32_t flat_r = 0, flat_g = 0, flat_b = 0;  // 16.16, flat faces
    uint32_t alpha = 256, keep = 0;
    int32_t fog_r = 0, fog_g = 0, fog_b = 0;
};

// Four floats: the values at the four points of a row.
#if defined(__SSE2__)
using Lanes = __m128;  // with the compiler's own arithmetic on vectors
inline Lanes lanes(float v) { return _mm_set1_ps(v); }
// v, v + 1, v + 2, v + 3.
inline Lanes lane_ramp(float v) { return _mm_add_ps(_mm_set_ps(3, 2, 1, 0), _mm_set1_ps(v)); }
inline Lanes lanes_of_ints(const int32_t* v) { return _mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(v))); }
inline Lanes lane_min(Lanes a, Lanes b) { return _mm_min_ps(a, b); }
inline Lanes lane_max(Lanes a, Lanes b) { return _mm_max_ps(a, b); }
inline Lanes lane_floor(Lanes v) {
    Lanes t = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
    return _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, v), _mm_set1_ps(1.0f)));
}
// Lane k + 1 in lane k; the last lane keeps its own.
inline Lanes lane_next(Lanes v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 2, 1)); }
// 1 where a is at least b, else 0.
inline Lanes lane_at_least(Lanes a, Lanes b) { return _mm_and_ps(_mm_cmpge_ps(a, b), _mm_set1_ps(1.0f)); }
inline void store_ints(int32_t* out, Lanes v) { _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_cvttps_epi32(v)); }
inline Lanes load_lanes(const float* p) { return _mm_load_ps(p); }
inline void store_lanes(float* p, Lanes v) { _mm_store_ps(p, v); }
inline Lanes lanes_of(float a, float b, float c, float d) { return _mm_set_ps(d, c, b, a); }
#else
struct Lanes {
    float l[4];
};
inline Lanes lanes(float v) { return {{v, v, v, v}}; }
inline Lanes lane_ramp(float v) { return {{v, v + 1, v + 2, v + 3}}; }
inline Lanes lanes_of_ints(const int32_t* v) { return {{float(v[0]), float(v[1]), float(v[2]), float(v[3])}}; }
template <typename Op>
inline Lanes each_lane(Lanes a, Lanes b, Op op) {
    return {{op(a.l[0], b.l[0]), op(a.l[1], b.l[1]), op(a.l[2], b.l[2]), op(a.l[3], b.l[3])}};
}
inline Lanes operator+(Lanes a, Lanes b) { return each_lane(a, b, [](float x, float y) { return x + y; }); }
inline Lanes operator-(Lanes a, Lanes b) { return each_lane(a, b, [](float x, float y) { return x - y; }); }
inline Lanes operator*(Lanes a, Lanes b) { return each_lane(a, b, [](float x, float y) { return x * y; }); }
inline Lanes operator/(Lanes a, Lanes b) { return each_lane(a, b, [](float x, float y) { return x / y; }); }
inline Lanes lane_min(Lanes a, Lanes b) { return each_lane(a, b, [](float x, float y) { return y < x ? y : x; }); }
inline Lanes lane_max(Lanes a, Lanes b) { return each_lane(a, b, [](float x, float y) { return y > x ? y : x; }); }
inline Lanes lane_floor(Lanes v) {
    for (float& x : v.l) {
        float t = float(int32_t(x));
        x = t - (t > x ? 1.0f : 0.0f);
    }
    return v;
}
inline Lanes lane_next(Lanes v) { return {{v.l[1], v.l[2], v.l[3], v.l[3]}}; }
inline Lanes lane_at_least(Lanes a, Lanes b) {
    return each_lane(a, b, [](float x, float y) { return x >= y ? 1.0f : 0.0f; });
}
inline void store_ints(int32_t* out, Lanes v) {
    for (int k = 0; k < 4; ++k) out[k] = int32_t(v.l[k]);
}
inline Lanes load_lanes(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline void store_lanes(float* p, Lanes v) {
    for (int k = 0; k < 4; ++k) p[k] = v.l[k];
}
inline Lanes lanes_of(float a, float b, float c, float d) { return {{a, b, c, d}}; }
#endif
inline Lanes lane_clamp(Lanes v, float lo, float hi) { return lane_min(lane_max(v, lanes(lo)), lanes(hi)); }

// A texture coordinate (in texels) ready for 16.16 fixed point: itself while
// it is within 32767 texels of 0, else with whole turns of the texture (of
// `size` texels, `inv` its inverse) taken off and held within that range.
constexpr float near_texels = 32767.0f;
inline Lanes texels_for_fixed(Lanes u, Lanes inv, Lanes size) {
#if defined(__SSE2__)
    Lanes near = _mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), u), _mm_set1_ps(near_texels));
    if (_mm_movemask_ps(near) == 15) return u;
#endif
    Lanes wrapped = lane_clamp(u - lane_floor(u * inv) * size, -near_texels, near_texels);
#if defined(__SSE2__)
    return _mm_or_ps(_mm_and_ps(near, u), _mm_andnot_ps(near, wrapped));
#else
    for (int k = 0; k < 4; ++k)
        if (std::fabs(u.l[k]) < near_texels) wrapped.l[k] = u.l[k];
    return wrapped;
#endif
}

// n[k] / d[k] for four pairs with one division.
inline void divide4(const std::array<float, 4>& n, const std::array<float, 4>& d, float out[4]) {
#if defined(__SSE2__)
    _mm_storeu_ps(out, _mm_div_ps(_mm_set_ps(n[3], n[2], n[1], n[0]), _mm_set_ps(d[3], d[2], d[1], d[0])));
#else
    for (int k = 0; k < 4; ++k) out[k] = n[k] / d[k];
#endif
}

// 1 / the fog's depth range (0 without one) and 1 / a texture's sides, with one division.
struct Inverses {
    bool fog_range;
    float fog_scale, width, height;
};
inline Inverses inverses(const RasterTarget& t, float width, float height) {
    const bool fog_range = t.fog_end > t.fog_start;
    float inv[4];
    divide4({1, 1, 1, 1}, {fog_range ? t.fog_end - t.fog_start : 1.0f, width, height, 1}, inv);
    return {fog_range, fog_range ? inv[0] : 0.0f, inv[1], inv[2]};
}

// What a triangle's runs are computed from: its planes and the target's
// depth and fog constants, as lanes.
template <unsigned F>
struct RowSetup {
    Lanes ddx[A_COUNT];
    Lanes front, depth_scale, fog_start, fog_scale, fog_end;
    Lanes tex_w, tex_h, inv_w, inv_h;
    bool table_fog, fog_range, perspective;

    RowSetup(const RasterTarget& t, const RasterFace& f, const Triangle& tri) {
        each_plane<F>([&](auto I) { ddx[I] = lanes(tri.ddx[I]); });
        front = lanes(t.front);
        depth_scale = lanes(t.depth_scale);
        table_fog = t.table_fog;
        fog_range = t.fog_end > t.fog_start;
        fog_start = lanes(t.fog_start);
        fog_end = lanes(t.fog_end);
        perspective = f.perspective;
        float w = 1, h = 1;
        if constexpr ((F & TEX) != 0) w = float(f.texture->width), h = float(f.texture->height);
        const Inverses inv = inverses(t, w, h);
        fog_scale = lanes(inv.fog_scale);
        if constexpr ((F & TEX) != 0) tex_w = lanes(w), tex_h = lanes(h), inv_w = lanes(inv.width), inv_h = lanes(inv.height);
    }

    // The runs between the points at columns xs (xs[k + 1] - xs[k] pixels
    // apart, 0 past the last), the row's plane values `row` being those at column x_first.
    void runs(const float row[A_COUNT], int x_first, const int32_t xs[4], Runs& out) const {
        alignas(16) int32_t from_first[4] = {xs[0] - x_first, xs[1] - x_first, xs[2] - x_first, xs[3] - x_first};
        Lanes dx = lanes_of_ints(from_first);
        Lanes steps = lane_next(dx) - dx;
        // 1 / steps, and 0 where there is no next point.
        Lanes inv = lane_at_least(steps, lanes(0.5f)) / lane_max(steps, lanes(1.0f));

        auto plane = [&](int a) { return lanes(row[a]) + ddx[a] * dx; };
        // A value and its step per pixel towards the next point, in fixed point.
        auto fixed = [&](Lanes v, float scale, int32_t* value, int32_t* step) {
            store_ints(value, v * lanes(scale));
            store_ints(step, (lane_next(v) - v) * inv * lanes(scale));
        };
        Lanes invz = lane_max(plane(A_INVZ), lanes(1e-12f));
        Lanes z = lanes(1.0f) / invz;
        fixed(lane_clamp((z - front) * depth_scale, 0.0f, 65535.0f), float(1 << depth_shift), out.z, out.dz);
        if constexpr ((F & TEX) != 0) {
            Lanes u = plane(A_U), v = plane(A_V);
            if (perspective) u = u * z, v = v * z;
            // Whole turns of the texture are taken off the start so the
            // fixed-point values stay small (the sides are powers of two).
            Lanes u0 = u - lane_floor(u * inv_w) * tex_w, v0 = v - lane_floor(v * inv_h) * tex_h;
            store_ints(out.u, lane_clamp(u0, -32767.0f, 32767.0f) * lanes(65536.0f));
            store_ints(out.v, lane_clamp(v0, -32767.0f, 32767.0f) * lanes(65536.0f));
            store_ints(out.du, lane_clamp((lane_next(u) - u) * inv, -32767.0f, 32767.0f) * lanes(65536.0f));
            store_ints(out.dv, lane_clamp((lane_next(v) - v) * inv, -32767.0f, 32767.0f) * lanes(65536.0f));
        }
        if constexpr ((F & GOURAUD) != 0) {
            fixed(lane_clamp(plane(A_R), 0, 255), 65536.0f, out.c[0], out.dc[0]);
            fixed(lane_clamp(plane(A_G), 0, 255), 65536.0f, out.c[1], out.dc[1]);
            fixed(lane_clamp(plane(A_B), 0, 255), 65536.0f, out.c[2], out.dc[2]);
        }
        if constexpr ((F & SPEC) != 0) {
            fixed(lane_clamp(plane(A_SR), 0, 255), 65536.0f, out.c[3], out.dc[3]);
            fixed(lane_clamp(plane(A_SG), 0, 255), 65536.0f, out.c[4], out.dc[4]);
            fixed(lane_clamp(plane(A_SB), 0, 255), 65536.0f, out.c[5], out.dc[5]);
        }
        if constexpr ((F & FOG) != 0) fixed(fog(z, plane(A_FOG)), 256.0f * 65536.0f, out.fog, out.dfog);
    }

    // The fog (0 .. 1) at depths z, from the table or from the vertices' fog plane.
    Lanes fog(Lanes z, Lanes vertex_fog) const {
        if (!table_fog) return lane_clamp(vertex_fog, 0, 1);
        if (fog_range) return lane_clamp((z - fog_start) * fog_scale, 0, 1);
        return lane_at_least(z, fog_end);
    }
};

// The first strip from `strip` on that the target draws (a large number
// when it draws none).
inline int next_strip(const RasterTarget& t, int strip) {
    int at = strip_in_turn(strip, t.strip_period);
    for (int k = 0; k < t.strip_period; ++k) {
        int s = at + k < t.strip_period ? at + k : at + k - t.strip_period;
        if ((t.strip_mask >> s) & 1) return strip + k;
    }
    return 1 << 24;
}

// Row y, or, where y starts a strip the target does not draw, the first row
// of its next strip it does (a large number when none).
inline int row_in_strips(const RasterTarget& t, int y) {
    if (t.strip_period <= 1 || (y & ((1 << t.band_shift) - 1)) != 0) return y;
    const int strip = y >> t.band_shift, next = next_strip(t, strip);
    return next != strip ? next << t.band_shift : y;
}

// Textured faces that neither blend nor add a specular colour (nearly all of
// a course): their rows are computed exactly at every pixel.
template <unsigned F>
constexpr bool four_at_a_time = (F & TEX) != 0 && (F & (BLEND | SPEC)) == 0;
// The other textured faces (water, and faces with highlights): their runs
// are drawn eight pixels a step where the machine can.
template <unsigned F>
constexpr bool eight_in_runs = (F & TEX) != 0 && !four_at_a_time<F>;

#if defined(__SSE2__) && !defined(KELVARA_SCALAR_RASTER)
// The SSE2 path draws four pixels a step for textured faces that neither
// blend nor add a specular colour (nearly all of a course); the numbers are
// those of the one-pixel loop below, so both draw the same pixels (compile
// with KELVARA_SCALAR_RASTER defined to draw everything one pixel a step and
// compare).
inline __m128i lanes_of(uint32_t base, uint32_t step) {
    return _mm_add_epi32(_mm_set1_epi32(int32_t(base)),
                         _mm_set_epi32(int32_t(3 * step), int32_t(2 * step), int32_t(step), 0));
}
// Each 32-bit lane (values up to 65535; below 0 counts as 0) as four 16-bit values.
inline __m128i narrow(__m128i v) {
    const __m128i bias = _mm_set1_epi32(0x8000);
    __m128i packed = _mm_packs_epi32(_mm_sub_epi32(v, bias), _mm_sub_epi32(v, bias));
    return _mm_xor_si128(packed, _mm_set1_epi16(int16_t(0x8000)));
}
// Four 32-bit weights (0 .. 256) spread over the four channels of pixels 0-1
// (lo) and 2-3 (hi), as 16-bit values.
inline void spread(__m128i w, __m128i& lo, __m128i& hi) {
    __m128i w16 = _mm_packs_epi32(w, w);
    __m128i pairs = _mm_unpacklo_epi16(w16, w16);
    lo = _mm_unpacklo_epi32(pairs, pairs);
    hi = _mm_unpackhi_epi32(pairs, pairs);
}
// (a * (256 - w) + b * w) >> 8 per 16-bit channel.
inline __m128i mix16(__m128i a, __m128i b, __m128i w) {
    __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), w);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, keep), _mm_mullo_epi16(b, w)), 8);
}
[[gnu::always_inline]] inline __m128i gather(const uint32_t* texels, __m128i index) {
    alignas(16) uint32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
    return _mm_set_epi32(int32_t(texels[at[3]]), int32_t(texels[at[2]]), int32_t(texels[at[1]]),
                         int32_t(texels[at[0]]));
}
inline __m128i texel_index(__m128i u, __m128i v, __m128i wmask, __m128i hmask, __m128i wshift) {
    __m128i col = _mm_and_si128(_mm_srli_epi32(u, 16), wmask);
    __m128i row = _mm_sll_epi32(_mm_and_si128(_mm_srli_epi32(v, 16), hmask), wshift);
    return _mm_or_si128(row, col);
}

// For four sample points, the texels at column x and x + 1 (wrapping) of
// their rows: side by side in memory, read together unless x is the last column.
[[gnu::always_inline]] inline void pairs(const uint32_t* texels, __m128i x, __m128i row, __m128i wmask, __m128i& left, __m128i& right) {
    alignas(16) uint32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_or_si128(row, x));
    __m128i p0, p1, p2, p3;
    auto pair = [&](int j) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + at[j])); };
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(x, wmask)) == 0) {
        p0 = pair(0), p1 = pair(1), p2 = pair(2), p3 = pair(3);
    } else {  // a sample in the last column: its right neighbour is the row's first texel
        alignas(16) uint32_t xs[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(xs), x);
        __m128i mask = wmask;
        uint32_t last = uint32_t(_mm_cvtsi128_si32(mask));
        auto wrapped = [&](int j) {
            if (xs[j] != last) return pair(j);
            return _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(texels[at[j]])),
                                      _mm_cvtsi32_si128(int32_t(texels[at[j] - last])));
        };
        p0 = wrapped(0), p1 = wrapped(1), p2 = wrapped(2), p3 = wrapped(3);
    }
    __m128 a = _mm_castsi128_ps(_mm_unpacklo_epi64(p0, p1)), b = _mm_castsi128_ps(_mm_unpacklo_epi64(p2, p3));
    left = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The four-pixel loop's constants for one triangle.
struct Pixels4 {
    __m128i wmask, hmask, wshift, fog_colour, flat_colour;
    __m128i fog_565;  // the fog's colour as a pixel, in each 32-bit lane
    void make(const Pixels& px, const Texture::Texels& tx, const RasterTarget& t) {
        wmask = _mm_set1_epi32(int32_t(tx.width_mask));
        hmask = _mm_set1_epi32(int32_t(tx.height_mask));
        wshift = _mm_cvtsi32_si128(tx.width_shift);
        fog_colour = _mm_set_epi16(0, int16_t(t.fog_r), int16_t(t.fog_g), int16_t(t.fog_b), 0, int16_t(t.fog_r),
                                   int16_t(t.fog_g), int16_t(t.fog_b));
        // The flat colour multiplier, c + 1 per channel (blue, green, red, none).
        const int16_t fr = int16_t((px.flat_r >> 16) + 1), fg = int16_t((px.flat_g >> 16) + 1),
                      fb = int16_t((px.flat_b >> 16) + 1);
        flat_colour = _mm_set_epi16(0, fr, fg, fb, 0, fr, fg, fb);
        fog_565 = _mm_set1_epi32(int32_t(fog_pixel(t)));
    }
};

// Shades four pixels and writes those in `pass` (and whose texel is not
// keyed): d the depth values, u and v the texels in 16.16, cr, cg and cb the
// colours (0 .. 255) of a Gouraud face, k the fog (0 .. 256).
template <unsigned F>
[[gnu::always_inline]] inline void shade4(const Pixels& px, const Pixels4& c4, uint16_t* p, uint16_t* zp, __m128i pass,
                                          __m128i d, __m128i u, __m128i v, __m128i cr, __m128i cg, __m128i cb,
                                          __m128i k) {
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi32(1);
    const __m128i wmask = c4.wmask, hmask = c4.hmask, wshift = c4.wshift;
    const uint32_t* texels = px.texels;
    auto write = [&](__m128i c565) {  // where `pass` holds by then
        __m128i m16 = _mm_packs_epi32(pass, pass);
        __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p),
                         _mm_or_si128(_mm_and_si128(m16, narrow(c565)), _mm_andnot_si128(m16, old)));
        __m128i old_z = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(zp));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(zp),
                         _mm_or_si128(_mm_and_si128(m16, narrow(d)), _mm_andnot_si128(m16, old_z)));
    };
    // All four wholly in the fog: its colour, whatever the texels (a keyed
    // texture still decides which pixels are cut out, by the nearest texel).
    auto all_in_fog = [&] { return _mm_movemask_epi8(_mm_cmpeq_epi32(k, _mm_set1_epi32(256))) == 0xFFFF; };
    if constexpr ((F & FOG) != 0 && (F & KEY) == 0) {
        if (all_in_fog()) {
            write(c4.fog_565);
            return;
        }
    }
    // The nearest texel: the colour itself, or (filtered) what decides a keyed
    // texture's cut-out and stands in for keyed neighbours.
    __m128i texel = zero;
    if constexpr ((F & (KEY | LINEAR)) != LINEAR) texel = gather(texels, texel_index(u, v, wmask, hmask, wshift));
    if constexpr ((F & KEY) != 0) pass = _mm_and_si128(pass, _mm_cmpeq_epi32(_mm_srli_epi32(texel, 24), zero));
    if constexpr ((F & FOG) != 0 && (F & KEY) != 0) {
        if (all_in_fog()) {
            write(c4.fog_565);
            return;
        }
    }
    __m128i lo, hi;  // pixels 0-1 and 2-3, 16-bit blue, green, red, key
    if constexpr ((F & LINEAR) != 0) {
        __m128i us = _mm_sub_epi32(u, _mm_set1_epi32(0x8000)), vs = _mm_sub_epi32(v, _mm_set1_epi32(0x8000));
        __m128i x0 = _mm_and_si128(_mm_srli_epi32(us, 16), wmask);
        __m128i vrow = _mm_srli_epi32(vs, 16);
        __m128i y0 = _mm_sll_epi32(_mm_and_si128(vrow, hmask), wshift);
        __m128i y1 = _mm_sll_epi32(_mm_and_si128(_mm_add_epi32(vrow, one), hmask), wshift);
        __m128i t00, t10, t01, t11;
        pairs(texels, x0, y0, wmask, t00, t10);
        pairs(texels, x0, y1, wmask, t01, t11);
        if constexpr ((F & KEY) != 0) {
            auto unkeyed = [&](__m128i c) {
                __m128i plain = _mm_cmpeq_epi32(_mm_srli_epi32(c, 24), zero);
                return _mm_or_si128(_mm_and_si128(plain, c), _mm_andnot_si128(plain, texel));
            };
            t00 = unkeyed(t00), t10 = unkeyed(t10), t01 = unkeyed(t01), t11 = unkeyed(t11);
        }
        __m128i fx_lo, fx_hi, fy_lo, fy_hi;
        spread(_mm_and_si128(_mm_srli_epi32(us, 8), _mm_set1_epi32(255)), fx_lo, fx_hi);
        spread(_mm_and_si128(_mm_srli_epi32(vs, 8), _mm_set1_epi32(255)), fy_lo, fy_hi);
        lo = mix16(mix16(_mm_unpacklo_epi8(t00, zero), _mm_unpacklo_epi8(t10, zero), fx_lo),
                   mix16(_mm_unpacklo_epi8(t01, zero), _mm_unpacklo_epi8(t11, zero), fx_lo), fy_lo);
        hi = mix16(mix16(_mm_unpackhi_epi8(t00, zero), _mm_unpackhi_epi8(t10, zero), fx_hi),
                   mix16(_mm_unpackhi_epi8(t01, zero), _mm_unpackhi_epi8(t11, zero), fx_hi), fy_hi);
    } else {
        lo = _mm_unpacklo_epi8(texel, zero);
        hi = _mm_unpackhi_epi8(texel, zero);
    }
    __m128i colour_lo = c4.flat_colour, colour_hi = c4.flat_colour;
    if constexpr ((F & GOURAUD) != 0) {
        __m128i b1 = _mm_add_epi32(cb, one), g1 = _mm_add_epi32(cg, one), r1 = _mm_add_epi32(cr, one);
        __m128i bg = _mm_unpacklo_epi16(_mm_packs_epi32(b1, b1), _mm_packs_epi32(g1, g1));
        __m128i rn = _mm_unpacklo_epi16(_mm_packs_epi32(r1, r1), zero);
        colour_lo = _mm_unpacklo_epi32(bg, rn);
        colour_hi = _mm_unpackhi_epi32(bg, rn);
    }
    lo = _mm_srli_epi16(_mm_mullo_epi16(lo, colour_lo), 8);
    hi = _mm_srli_epi16(_mm_mullo_epi16(hi, colour_hi), 8);
    if constexpr ((F & FOG) != 0) {
        __m128i k_lo, k_hi;
        spread(k, k_lo, k_hi);
        lo = mix16(lo, c4.fog_colour, k_lo);
        hi = mix16(hi, c4.fog_colour, k_hi);
    }
    __m128i c = _mm_packus_epi16(lo, hi);  // 0x..RRGGBB per pixel
    __m128i c565 = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 8), _mm_set1_epi32(0xF800)),
                     _mm_and_si128(_mm_srli_epi32(c, 5), _mm_set1_epi32(0x07E0))),
        _mm_and_si128(_mm_srli_epi32(c, 3), _mm_set1_epi32(0x001F)));
    write(c565);
}

// Draws `count` pixels four a step (the last step may hold fewer: the
// pixels past `count` are read and written back unchanged, so the caller
// only asks for that inside the row's clip rectangle) and steps `s` past them.
template <unsigned F>
void fill_four(const Pixels& px, const Pixels4& c4, uint16_t* p, uint16_t* zp, int count, RunState& s) {
    const __m128i zero = _mm_setzero_si128();
    __m128i z = lanes_of(uint32_t(s.z), uint32_t(s.dz)), u = lanes_of(s.u, s.du), v = lanes_of(s.v, s.dv);
    const __m128i z4 = _mm_set1_epi32(int32_t(4 * uint32_t(s.dz))), u4 = _mm_set1_epi32(int32_t(4 * s.du)),
                  v4 = _mm_set1_epi32(int32_t(4 * s.dv));
    __m128i r, g, b, r4, g4, b4;
    if constexpr ((F & GOURAUD) != 0) {
        r = lanes_of(uint32_t(s.r), uint32_t(s.dr)), g = lanes_of(uint32_t(s.g), uint32_t(s.dg)),
        b = lanes_of(uint32_t(s.b), uint32_t(s.db));
        r4 = _mm_set1_epi32(4 * s.dr), g4 = _mm_set1_epi32(4 * s.dg), b4 = _mm_set1_epi32(4 * s.db);
    }
    __m128i fog, fog4;
    if constexpr ((F & FOG) != 0) fog = lanes_of(uint32_t(s.fog), uint32_t(s.dfog)), fog4 = _mm_set1_epi32(4 * s.dfog);

    for (int i = 0; i < count; i += 4) {
        __m128i d = _mm_srai_epi32(z, depth_shift);
        __m128i below = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(zp + i)), zero);
        __m128i pass = _mm_xor_si128(_mm_cmpgt_epi32(d, below), _mm_set1_epi32(-1));
        if (count - i < 4) pass = _mm_and_si128(pass, _mm_cmpgt_epi32(_mm_set1_epi32(count - i), _mm_set_epi32(3, 2, 1, 0)));
        if (_mm_movemask_epi8(pass) != 0) {
            __m128i cr = zero, cg = zero, cb = zero, k = zero;
            if constexpr ((F & GOURAUD) != 0)
                cr = _mm_srai_epi32(r, 16), cg = _mm_srai_epi32(g, 16), cb = _mm_srai_epi32(b, 16);
            if constexpr ((F & FOG) != 0) k = _mm_srai_epi32(fog, 16);
            shade4<F>(px, c4, p + i, zp + i, pass, d, u, v, cr, cg, cb, k);
        }
        z = _mm_add_epi32(z, z4);
        u = _mm_add_epi32(u, u4);
        v = _mm_add_epi32(v, v4);
        if constexpr ((F & GOURAUD) != 0) {
            r = _mm_add_epi32(r, r4);
            g = _mm_add_epi32(g, g4);
            b = _mm_add_epi32(b, b4);
        }
        if constexpr ((F & FOG) != 0) fog = _mm_add_epi32(fog, fog4);
    }
    uint32_t n = uint32_t(count);
    s.z = int32_t(uint32_t(s.z) + n * uint32_t(s.dz));
    s.u += n * s.du, s.v += n * s.dv;
    if constexpr ((F & GOURAUD) != 0) {
        s.r = int32_t(uint32_t(s.r) + n * uint32_t(s.dr));
        s.g = int32_t(uint32_t(s.g) + n * uint32_t(s.dg));
        s.b = int32_t(uint32_t(s.b) + n * uint32_t(s.db));
    }
    if constexpr ((F & FOG) != 0) s.fog = int32_t(uint32_t(s.fog) + n * uint32_t(s.dfog));
}
#endif

#if defined(__SSE2__) && !defined(KELVARA_SCALAR_RASTER) && defined(__x86_64__) && defined(__GNUC__) && \
    !defined(KELVARA_NO_AVX2)
// On a machine with AVX2 (found out as the game starts) the same pixels are
// drawn eight a step, with the same numbers as the four-pixel loop: compile
// with KELVARA_NO_AVX2 defined to draw four a step everywhere and compare.
#define KELVARA_AVX2 1
#define AVX2_FN __attribute__((target("avx2")))
#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

const bool machine_has_avx2 = __builtin_cpu_supports("avx2");
bool have_avx2 = machine_has_avx2;  // and the eight-pixel steps are not turned off

// The eight-pixel loop's constants of a texture and a target.
struct Pixels8 {
    __m256i wmask, hmask, fog_colour;
    __m256i fog_565;  // the fog's colour as a pixel, in each 32-bit lane
    __m128i wshift;
};

AVX2_INLINE Pixels8 pixels8(const Pixels& px, const RasterTarget& t) {
    Pixels8 c;
    c.wmask = _mm256_set1_epi32(int32_t(px.wmask));
    c.hmask = _mm256_set1_epi32(int32_t(px.hmask));
    c.wshift = _mm_cvtsi32_si128(px.wshift);
    c.fog_colour = _mm256_set_epi16(0, int16_t(t.fog_r), int16_t(t.fog_g), int16_t(t.fog_b), 0, int16_t(t.fog_r),
                                    int16_t(t.fog_g), int16_t(t.fog_b), 0, int16_t(t.fog_r), int16_t(t.fog_g),
                                    int16_t(t.fog_b), 0, int16_t(t.fog_r), int16_t(t.fog_g), int16_t(t.fog_b));
    c.fog_565 = _mm256_set1_epi32(int32_t(fog_pixel(t)));
    return c;
}

// Eight lanes: base + k * step, k = 0 .. 7.
AVX2_INLINE __m256i lanes8(uint32_t base, uint32_t step) {
    return _mm256_add_epi32(_mm256_set1_epi32(int32_t(base)),
                            _mm256_mullo_epi32(_mm256_set1_epi32(int32_t(step)), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0)));
}
AVX2_INLINE __m256i step8(int32_t step) { return _mm256_set1_epi32(int32_t(8 * uint32_t(step))); }
AVX2_INLINE __m256 all8(float v) { return _mm256_set1_ps(v); }
AVX2_INLINE __m256 clamp8(__m256 v, float lo, float hi) { return _mm256_min_ps(_mm256_max_ps(v, all8(lo)), all8(hi)); }
AVX2_INLINE __m256 floor8(__m256 v) {
    __m256 w = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(v));
    return _mm256_sub_ps(w, _mm256_and_ps(_mm256_cmp_ps(w, v, _CMP_GT_OS), all8(1.0f)));
}
// As ceil_int, for eight values.
AVX2_INLINE __m256i ceil8(__m256 v) {
    __m256i i = _mm256_cvttps_epi32(v);
    return _mm256_sub_epi32(i, _mm256_castps_si256(_mm256_cmp_ps(v, _mm256_cvtepi32_ps(i), _CMP_GT_OQ)));
}
// Eight 32-bit values (up to 65535; below 0 counts as 0) as 16-bit ones.
AVX2_INLINE __m128i narrow8(__m256i v) {
    return _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}
// c where it is not keyed, else the nearest texel.
AVX2_INLINE __m256i unkeyed8(__m256i c, __m256i nearest) {
    __m256i plain = _mm256_cmpeq_epi32(_mm256_srli_epi32(c, 24), _mm256_setzero_si256());
    return _mm256_blendv_epi8(nearest, c, plain);
}

// Eight pixels' blue, green and red (one in each 32-bit lane, up to 32767)
// as the 16-bit lanes of the texels unpacked by pixel: pixels 0-1 and 4-5
// (lo), 2-3 and 6-7 (hi), each blue, green, red, 0.
AVX2_INLINE void colour_lanes8(__m256i r, __m256i g, __m256i b, __m256i& lo, __m256i& hi) {
    const __m256i bg = _mm256_unpacklo_epi16(_mm256_packs_epi32(b, b), _mm256_packs_epi32(g, g));
    const __m256i rn = _mm256_unpacklo_epi16(_mm256_packs_epi32(r, r), _mm256_setzero_si256());
    lo = _mm256_unpacklo_epi32(bg, rn);
    hi = _mm256_unpackhi_epi32(bg, rn);
}

// As spread and mix16, on pixels 0-1 and 4-5 (lo), 2-3 and 6-7 (hi). The
// weight is the 16-bit value at byte `at` of each 32-bit lane, or with
// `one_byte` the byte there alone.
template <int at, bool one_byte>
struct SpreadBytes {
    // Which byte of the lane goes where: -128 gives a zero byte.
    static constexpr std::array<int8_t, 32> pick(int first) {
        std::array<int8_t, 32> out{};
        for (int k = 0; k < 32; ++k) {
            int pixel = first + (k % 16) / 8, low = k % 2 == 0;
            out[size_t(k)] = low ? int8_t(pixel * 4 + at) : one_byte ? int8_t(-128) : int8_t(pixel * 4 + at + 1);
        }
        return out;
    }
    alignas(32) static constexpr std::array<int8_t, 32> lo = pick(0), hi = pick(2);
};
template <int at, bool one_byte>
AVX2_INLINE void spread8(__m256i w, __m256i& lo, __m256i& hi) {
    using B = SpreadBytes<at, one_byte>;
    lo = _mm256_shuffle_epi8(w, _mm256_load_si256(reinterpret_cast<const __m256i*>(B::lo.data())));
    hi = _mm256_shuffle_epi8(w, _mm256_load_si256(reinterpret_cast<const __m256i*>(B::hi.data())));
}
AVX2_INLINE __m256i mix16x8(__m256i a, __m256i b, __m256i w) {
    __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(256), w);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, keep), _mm256_mullo_epi16(b, w)), 8);
}

// As pairs, for eight sample points. The pairs are loaded one by one: on
// the AMD machines measured, eight plain loads beat two gathers.
AVX2_INLINE void pairs8(const uint32_t* texels, __m256i x, __m256i row, __m256i wmask, __m256i& left, __m256i& right) {
    __m256i at = _mm256_or_si256(row, x);
    __m256i p_lo, p_hi;  // the pairs of points 0-3 and 4-7
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(x, wmask)) == 0) {
        alignas(32) uint32_t index[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(index), at);
        auto pair = [&](int k) {
            long long both;
            std::memcpy(&both, texels + index[k], sizeof both);
            return both;
        };
        p_lo = _mm256_set_epi64x(pair(3), pair(2), pair(1), pair(0));
        p_hi = _mm256_set_epi64x(pair(7), pair(6), pair(5), pair(4));
    } else {  // a sample in the last column: its right neighbour is the row's first texel
        const auto* base32 = reinterpret_cast<const int*>(texels);
        const __m256i last = _mm256_cmpeq_epi32(x, wmask);
        const __m256i next = _mm256_sub_epi32(_mm256_add_epi32(at, _mm256_set1_epi32(1)),
                                              _mm256_and_si256(last, _mm256_add_epi32(wmask, _mm256_set1_epi32(1))));
        const __m256i l = _mm256_i32gather_epi32(base32, at, 4), r = _mm256_i32gather_epi32(base32, next, 4);
        const __m256i lo = _mm256_unpacklo_epi32(l, r), hi = _mm256_unpackhi_epi32(l, r);  // pairs 0 1 4 5, 2 3 6 7
        p_lo = _mm256_permute2x128_si256(lo, hi, 0x20);
        p_hi = _mm256_permute2x128_si256(lo, hi, 0x31);
    }
    __m256 a = _mm256_castsi256_ps(p_lo), b = _mm256_castsi256_ps(p_hi);
    left = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                                    _MM_SHUFFLE(3, 1, 2, 0));
    right = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))),
                                     _MM_SHUFFLE(3, 1, 2, 0));
}

// Eight 5-6-5 pixels (one in each 32-bit lane) and their depth values,
// written where they pass (always mixed with what was there: whether all
// eight pass is too hard to foresee to be worth a branch).
AVX2_INLINE __m128i mask16(__m256i pass) {
    return _mm_packs_epi32(_mm256_castsi256_si128(pass), _mm256_extracti128_si256(pass, 1));
}
// Eight 16-bit values (from 32-bit lanes) stored at `at` where m16 holds.
AVX2_INLINE void store8_where(uint16_t* at, __m128i m16, __m256i values) {
    __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_blendv_epi8(old, narrow8(values), m16));
}
AVX2_INLINE void write8(uint16_t* p, uint16_t* zp, __m256i pass, __m256i c565, __m256i d) {
    const __m128i m16 = mask16(pass);
    store8_where(p, m16, c565);
    store8_where(zp, m16, d);
}
// As write8, for a blended face: the pixels alone, the depth left as it is.
AVX2_INLINE void write8_pixels(uint16_t* p, __m256i pass, __m256i c565) { store8_where(p, mask16(pass), c565); }

// Whether all eight fog weights are whole.
AVX2_INLINE bool all_in_fog8(__m256i k) {
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(k, _mm256_set1_epi32(256))) == -1;
}

// As shade4, for eight pixels, but the colours (5-6-5, one in each lane) are
// returned for the caller to write where `pass` holds; a keyed texture takes
// its cut-outs out of `pass`. A face with highlights adds sr, sg and sb; a
// blended one mixes with `below`, the pixels there (5-6-5, one in each
// lane), as shade1 does.
struct Extras8 {
    __m256i sr, sg, sb, below;
};
template <unsigned F, bool look_for_fog = (F & BLEND) == 0>
AVX2_INLINE __m256i shade8(const Pixels& px, const Pixels8& c8, __m256i flat, __m256i& pass, __m256i u, __m256i v,
                           __m256i cr, __m256i cg, __m256i cb, __m256i k, const Extras8& extras) {
    static_assert(!look_for_fog || (F & BLEND) == 0, "a blended face mixes even the fog's colour");
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
    // All eight wholly in the fog: its colour, whatever the texels (a keyed
    // texture still decides which pixels are cut out, by the nearest texel).
    if constexpr (look_for_fog && (F & FOG) != 0 && (F & KEY) == 0) {
        if (all_in_fog8(k)) return c8.fog_565;
    }
    const __m256i wmask = c8.wmask, hmask = c8.hmask;
    const __m128i wshift = c8.wshift;
    const auto* texels = px.texels;
    __m256i texel = zero;
    if constexpr ((F & (KEY | LINEAR)) != LINEAR) {
        __m256i col = _mm256_and_si256(_mm256_srli_epi32(u, 16), wmask);
        __m256i row = _mm256_sll_epi32(_mm256_and_si256(_mm256_srli_epi32(v, 16), hmask), wshift);
        texel = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), _mm256_or_si256(row, col), 4);
    }
    if constexpr ((F & KEY) != 0)
        pass = _mm256_and_si256(pass, _mm256_cmpeq_epi32(_mm256_srli_epi32(texel, 24), zero));
    if constexpr (look_for_fog && (F & FOG) != 0 && (F & KEY) != 0) {
        if (all_in_fog8(k)) return c8.fog_565;
    }
    __m256i lo, hi;
    if constexpr ((F & LINEAR) != 0) {
        __m256i us = _mm256_sub_epi32(u, _mm256_set1_epi32(0x8000)), vs = _mm256_sub_epi32(v, _mm256_set1_epi32(0x8000));
        __m256i x0 = _mm256_and_si256(_mm256_srli_epi32(us, 16), wmask);
        __m256i vrow = _mm256_srli_epi32(vs, 16);
        __m256i y0 = _mm256_sll_epi32(_mm256_and_si256(vrow, hmask), wshift);
        __m256i y1 = _mm256_sll_epi32(_mm256_and_si256(_mm256_add_epi32(vrow, one), hmask), wshift);
        __m256i t00, t10, t01, t11;
        pairs8(texels, x0, y0, wmask, t00, t10);
        pairs8(texels, x0, y1, wmask, t01, t11);
        if constexpr ((F & KEY) != 0) {
            t00 = unkeyed8(t00, texel), t10 = unkeyed8(t10, texel);
            t01 = unkeyed8(t01, texel), t11 = unkeyed8(t11, texel);
        }
        __m256i fx_lo, fx_hi, fy_lo, fy_hi;
        spread8<1, true>(us, fx_lo, fx_hi);  // bits 8-15: the fractions
        spread8<1, true>(vs, fy_lo, fy_hi);
        lo = mix16x8(mix16x8(_mm256_unpacklo_epi8(t00, zero), _mm256_unpacklo_epi8(t10, zero), fx_lo),
                     mix16x8(_mm256_unpacklo_epi8(t01, zero), _mm256_unpacklo_epi8(t11, zero), fx_lo), fy_lo);
        hi = mix16x8(mix16x8(_mm256_unpackhi_epi8(t00, zero), _mm256_unpackhi_epi8(t10, zero), fx_hi),
                     mix16x8(_mm256_unpackhi_epi8(t01, zero), _mm256_unpackhi_epi8(t11, zero), fx_hi), fy_hi);
    } else {
        lo = _mm256_unpacklo_epi8(texel, zero);
        hi = _mm256_unpackhi_epi8(texel, zero);
    }
    __m256i colour_lo = flat, colour_hi = flat;
    if constexpr ((F & GOURAUD) != 0)
        colour_lanes8(_mm256_add_epi32(cr, one), _mm256_add_epi32(cg, one), _mm256_add_epi32(cb, one), colour_lo,
                      colour_hi);
    lo = _mm256_srli_epi16(_mm256_mullo_epi16(lo, colour_lo), 8);
    hi = _mm256_srli_epi16(_mm256_mullo_epi16(hi, colour_hi), 8);
    if constexpr ((F & SPEC) != 0) {
        __m256i spec_lo, spec_hi;
        colour_lanes8(extras.sr, extras.sg, extras.sb, spec_lo, spec_hi);
        const __m256i most = _mm256_set1_epi16(255);
        lo = _mm256_min_epi16(_mm256_add_epi16(lo, spec_lo), most);
        hi = _mm256_min_epi16(_mm256_add_epi16(hi, spec_hi), most);
    }
    if constexpr ((F & FOG) != 0) {
        if (!_mm256_testz_si256(k, k)) {  // some are in the fog
            __m256i k_lo, k_hi;
            spread8<0, false>(k, k_lo, k_hi);
            lo = mix16x8(lo, c8.fog_colour, k_lo);
            hi = mix16x8(hi, c8.fog_colour, k_hi);
        }
    }
    if constexpr ((F & BLEND) != 0) {
        const __m256i below = extras.below;
        const __m256i r8 = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(below, 8), _mm256_set1_epi32(0xF8)),
                                           _mm256_srli_epi32(below, 13));
        const __m256i g8 = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(below, 3), _mm256_set1_epi32(0xFC)),
                                           _mm256_and_si256(_mm256_srli_epi32(below, 9), _mm256_set1_epi32(3)));
        const __m256i b8 = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi32(below, 3), _mm256_set1_epi32(0xF8)),
                                           _mm256_and_si256(_mm256_srli_epi32(below, 2), _mm256_set1_epi32(7)));
        const __m256i d = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r8, 16), _mm256_slli_epi32(g8, 8)), b8);
        const __m256i alpha = _mm256_set1_epi16(int16_t(px.alpha));
        lo = mix16x8(_mm256_unpacklo_epi8(d, zero), lo, alpha);
        hi = mix16x8(_mm256_unpackhi_epi8(d, zero), hi, alpha);
    }
    __m256i c = _mm256_packus_epi16(lo, hi);  // 0x..RRGGBB per pixel, pixels 0-3 then 4-7
    __m256i c565 = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(c, 8), _mm256_set1_epi32(0xF800)),
                        _mm256_and_si256(_mm256_srli_epi32(c, 5), _mm256_set1_epi32(0x07E0))),
        _mm256_and_si256(_mm256_srli_epi32(c, 3), _mm256_set1_epi32(0x001F)));
    return c565;
}

// The depth test of eight pixels, those past `left` left out.
AVX2_INLINE __m256i passing8(__m256i d, const uint16_t* zp, int left) {
    __m256i below = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(zp)));
    __m256i in_row = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    return _mm256_andnot_si256(_mm256_cmpgt_epi32(d, below), in_row);
}

// The eight-pixel steps' constants of a texture and a target (as RowSetup's).
struct Wide8 {
    Pixels8 c8;
    __m256 front, depth_scale, tex_w, tex_h, inv_w, inv_h, fog_start, fog_scale, fog_end;
    bool table_fog, fog_range;
};
// Each thread keeps the last ones made, for a texture of one size and a
// target's serial: a course's faces come one after another with the same.
struct Wide8Cache {
    const Texture::Texels* texture = nullptr;
    int32_t width = 0, height = 0;
    uint32_t serial = 0;  // 0: none made
    Wide8 w;
};
thread_local Wide8Cache wide8_cache;

AVX2_FN void make_wide8(Wide8Cache& c, const Pixels& px, const Texture::Texels& tx, const RasterTarget& t) {
    Wide8& w = c.w;
    w.c8 = pixels8(px, t);
    w.front = all8(t.front), w.depth_scale = all8(t.depth_scale);
    w.table_fog = t.table_fog;
    w.fog_start = all8(t.fog_start), w.fog_end = all8(t.fog_end);
    const float width = float(tx.width), height = float(tx.height);
    const Inverses inv = inverses(t, width, height);
    w.fog_range = inv.fog_range;
    w.fog_scale = all8(inv.fog_scale);
    w.tex_w = all8(width), w.tex_h = all8(height), w.inv_w = all8(inv.width), w.inv_h = all8(inv.height);
    c.texture = &tx, c.width = tx.width, c.height = tx.height, c.serial = t.serial;
}

inline const Wide8& wide8_for(const Pixels& px, const Texture::Texels& tx, const RasterTarget& t) {
    Wide8Cache& c = wide8_cache;
    if (t.serial == 0 || c.serial != t.serial || c.texture != &tx || c.width != tx.width || c.height != tx.height)
        make_wide8(c, px, tx, t);
    return c.w;
}

// What the eight-pixel steps need of one triangle.
struct Steps8 {
    const Wide8* w;
    const Triangle* tri;
    uint64_t flat;  // the flat colour multiplier of a pixel, as Pixels4's
    bool perspective;
};

inline void make_steps8(Steps8& out, const Pixels& px, const RasterFace& f, const RasterTarget& t,
                        const Triangle& tri) {
    out.w = &wide8_for(px, *f.texture, t);
    out.tri = &tri;
    const uint64_t fr = uint16_t((px.flat_r >> 16) + 1), fg = uint16_t((px.flat_g >> 16) + 1),
                   fb = uint16_t((px.flat_b >> 16) + 1);
    out.flat = fr << 32 | fg << 16 | fb;
    out.perspective = f.perspective;
}

// As fill_four, eight a step.
template <unsigned F>
AVX2_FN void fill_eight(const Pixels& px, const Steps8& st, uint16_t* p, uint16_t* zp, int count, RunState& s) {
    const Pixels8& c8 = st.w->c8;
    __m256i z = lanes8(uint32_t(s.z), uint32_t(s.dz)), u = lanes8(s.u, s.du), v = lanes8(s.v, s.dv);
    const __m256i z8 = step8(s.dz), u8 = step8(int32_t(s.du)), v8 = step8(int32_t(s.dv));
    __m256i r = _mm256_setzero_si256(), g = r, b = r, r8 = r, g8 = r, b8 = r, fog = r, fog8 = r;
    if constexpr ((F & GOURAUD) != 0) {
        r = lanes8(uint32_t(s.r), uint32_t(s.dr)), g = lanes8(uint32_t(s.g), uint32_t(s.dg));
        b = lanes8(uint32_t(s.b), uint32_t(s.db));
        r8 = step8(s.dr), g8 = step8(s.dg), b8 = step8(s.db);
    }
    if constexpr ((F & FOG) != 0) fog = lanes8(uint32_t(s.fog), uint32_t(s.dfog)), fog8 = step8(s.dfog);
    __m256i sr = _mm256_setzero_si256(), sg = sr, sb = sr, sr8 = sr, sg8 = sr, sb8 = sr;
    if constexpr ((F & SPEC) != 0) {
        sr = lanes8(uint32_t(s.sr), uint32_t(s.dsr)), sg = lanes8(uint32_t(s.sg), uint32_t(s.dsg));
        sb = lanes8(uint32_t(s.sb), uint32_t(s.dsb));
        sr8 = step8(s.dsr), sg8 = step8(s.dsg), sb8 = step8(s.dsb);
    }
    for (int i = 0; i < count; i += 8) {
        __m256i d = _mm256_srai_epi32(z, depth_shift);
        __m256i pass = passing8(d, zp + i, count - i);
        if (!_mm256_testz_si256(pass, pass)) {
            Extras8 extras{_mm256_srai_epi32(sr, 16), _mm256_srai_epi32(sg, 16), _mm256_srai_epi32(sb, 16),
                           _mm256_setzero_si256()};
            if constexpr ((F & BLEND) != 0)
                extras.below = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
            __m256i c565 = shade8<F>(px, c8, _mm256_set1_epi64x(int64_t(st.flat)), pass, u, v,
                                     _mm256_srai_epi32(r, 16), _mm256_srai_epi32(g, 16), _mm256_srai_epi32(b, 16),
                                     _mm256_srai_epi32(fog, 16), extras);
            if constexpr ((F & BLEND) != 0) write8_pixels(p + i, pass, c565);
            else write8(p + i, zp + i, pass, c565, d);
        }
        z = _mm256_add_epi32(z, z8), u = _mm256_add_epi32(u, u8), v = _mm256_add_epi32(v, v8);
        if constexpr ((F & GOURAUD) != 0) r = _mm256_add_epi32(r, r8), g = _mm256_add_epi32(g, g8), b = _mm256_add_epi32(b, b8);
        if constexpr ((F & SPEC) != 0)
            sr = _mm256_add_epi32(sr, sr8), sg = _mm256_add_epi32(sg, sg8), sb = _mm256_add_epi32(sb, sb8);
        if constexpr ((F & FOG) != 0) fog = _mm256_add_epi32(fog, fog8);
    }
    uint32_t n = uint32_t(count);
    s.z = int32_t(uint32_t(s.z) + n * uint32_t(s.dz));
    s.u += n * s.du, s.v += n * s.dv;
    if constexpr ((F & GOURAUD) != 0) {
        s.r = int32_t(uint32_t(s.r) + n * uint32_t(s.dr));
        s.g = int32_t(uint32_t(s.g) + n * uint32_t(s.dg));
        s.b = int32_t(uint32_t(s.b) + n * uint32_t(s.db));
    }
    if constexpr ((F & SPEC) != 0) {
        s.sr = int32_t(uint32_t(s.sr) + n * uint32_t(s.dsr));
        s.sg = int32_t(uint32_t(s.sg) + n * uint32_t(s.dsg));
        s.sb = int32_t(uint32_t(s.sb) + n * uint32_t(s.dsb));
    }
    if constexpr ((F & FOG) != 0) s.fog = int32_t(uint32_t(s.fog) + n * uint32_t(s.dfog));
}

// As texels_for_fixed past its shortcut, `near` the lanes within range.
AVX2_INLINE __m256 far_texels_wrapped8(__m256 c, __m256 near, __m256 inv, __m256 size) {
    __m256 far = clamp8(_mm256_sub_ps(c, _mm256_mul_ps(floor8(_mm256_mul_ps(c, inv)), size)), -near_texels, near_texels);
    return _mm256_blendv_ps(far, c, near);
}

// Where the eight lanes of a step lie: eight pixels of one row, or four of
// each of two rows (lanes 0-3 and 4-7).
struct OneRow8 {
    uint16_t *p, *zp;
    AVX2_INLINE __m128i below() const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(zp)); }
    AVX2_INLINE void write(__m256i pass, __m256i c565, __m256i d) const { write8(p, zp, pass, c565, d); }
};
struct TwoRows4 {
    uint16_t *p0, *zp0, *p1, *zp1;
    AVX2_INLINE static __m128i halves(const uint16_t* a, const uint16_t* b) {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
    }
    AVX2_INLINE __m128i below() const { return halves(zp0, zp1); }
    // Each row's half is written only when some of its pixels pass, so a
    // step with one row (p1 = p0) leaves it as the first half wrote it.
    AVX2_INLINE void write(__m256i pass, __m256i c565, __m256i d) const {
        __m128i m16 = mask16(pass);
        __m128i c = narrow8(c565), z = narrow8(d);
        const int which = _mm_movemask_epi8(m16);
        if (which != 0xFFFF) {
            c = _mm_blendv_epi8(halves(p0, p1), c, m16);
            z = _mm_blendv_epi8(below(), z, m16);
        }
        if (which & 0x00FF) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p0), c);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(zp0), z);
        }
        if (which & 0xFF00) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p1), _mm_unpackhi_epi64(c, c));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(zp1), _mm_unpackhi_epi64(z, z));
        }
    }
};

// One step of eight pixels of a face's rows (see draw_triangle), with the
// numbers of the four-pixel steps: `at` the planes' values at each lane's
// row start and `ddx` their steps along it (a face's, or in each lane for a
// step that holds rows of two faces), j how many pixels past the start each
// lane lies, `in_row` the lanes that hold a pixel.
AVX2_INLINE __m256 steps_of(const float* ddx, int a) { return all8(ddx[a]); }
AVX2_INLINE __m256 steps_of(const __m256* ddx, int a) { return ddx[a]; }
template <unsigned F, typename Place, typename Steps>
AVX2_INLINE void step8(const Steps8& st, const Pixels& px, const __m256 at[A_COUNT], const Steps* ddx, __m256 j,
                       __m256i in_row, const Place& place) {
    const Wide8& w = *st.w;
    const Pixels8& c8 = w.c8;
#define VALUE(I) _mm256_add_ps(at[I], _mm256_mul_ps(steps_of(ddx, I), j))
    __m256 z = _mm256_div_ps(all8(1.0f), _mm256_max_ps(VALUE(A_INVZ), all8(1e-12f)));
    __m256i d = _mm256_cvttps_epi32(clamp8(_mm256_mul_ps(_mm256_sub_ps(z, w.front), w.depth_scale), 0.0f, 65535.0f));
    __m256i pass = _mm256_andnot_si256(_mm256_cmpgt_epi32(d, _mm256_cvtepu16_epi32(place.below())), in_row);
    if (_mm256_testz_si256(pass, pass)) return;
    __m256i k = _mm256_setzero_si256();
    if constexpr ((F & FOG) != 0) {
        __m256 fog;
        if (!w.table_fog) fog = clamp8(VALUE(A_FOG), 0, 1);
        else if (w.fog_range)
            fog = clamp8(_mm256_mul_ps(_mm256_sub_ps(z, w.fog_start), w.fog_scale), 0, 1);
        else fog = _mm256_and_ps(_mm256_cmp_ps(z, w.fog_end, _CMP_GE_OS), all8(1.0f));
        k = _mm256_cvttps_epi32(_mm256_mul_ps(fog, all8(256.0f)));
        if constexpr ((F & KEY) == 0) {
            if (all_in_fog8(k)) {  // all wholly in the fog (as shade8, which looks at a keyed texture's)
                place.write(pass, c8.fog_565, d);
                return;
            }
        }
    }
    __m256 u = VALUE(A_U), v = VALUE(A_V);
    if (st.perspective) u = _mm256_mul_ps(u, z), v = _mm256_mul_ps(v, z);
    // As texels_for_fixed.
    const __m256 sign = all8(-0.0f), limit = all8(near_texels);
    const __m256 near_u = _mm256_cmp_ps(_mm256_andnot_ps(sign, u), limit, _CMP_LT_OQ),
                 near_v = _mm256_cmp_ps(_mm256_andnot_ps(sign, v), limit, _CMP_LT_OQ);
    if (_mm256_movemask_ps(_mm256_and_ps(near_u, near_v)) != 0xFF) {
        u = far_texels_wrapped8(u, near_u, w.inv_w, w.tex_w);
        v = far_texels_wrapped8(v, near_v, w.inv_h, w.tex_h);
    }
    u = _mm256_mul_ps(u, all8(65536.0f));
    v = _mm256_mul_ps(v, all8(65536.0f));
    __m256i cr = _mm256_setzero_si256(), cg = cr, cb = cr;
    if constexpr ((F & GOURAUD) != 0) {
        cr = _mm256_cvttps_epi32(clamp8(VALUE(A_R), 0, 255));
        cg = _mm256_cvttps_epi32(clamp8(VALUE(A_G), 0, 255));
        cb = _mm256_cvttps_epi32(clamp8(VALUE(A_B), 0, 255));
    }
#undef VALUE
    __m256i c565 =
        shade8<F, (F & KEY) != 0>(px, c8, _mm256_set1_epi64x(int64_t(st.flat)), pass, _mm256_cvttps_epi32(u),
                                  _mm256_cvttps_epi32(v), cr, cg, cb, k, Extras8{});
    place.write(pass, c565, d);
}

// The lanes of a step of two short rows of a and b pixels that hold one,
// and how far each lies past its row's first pixel.
AVX2_INLINE __m256i two_rows_in(int a, int b) {
    return _mm256_cmpgt_epi32(_mm256_set_epi32(b, b, b, b, a, a, a, a), _mm256_set_epi32(3, 2, 1, 0, 3, 2, 1, 0));
}
AVX2_INLINE __m256 two_rows_j() { return _mm256_set_ps(3, 2, 1, 0, 3, 2, 1, 0); }

// A face's short row (up to four pixels) waiting for another to share a
// step with: its planes' values and steps along it in every lane, where it
// lies, and what its face's steps are drawn with. While a thread holds rows
// (hold_short_rows), a face's last short row stays waiting for the first of
// the next face of the same kind (draw_polygon sees to that), unless a row of
// a face between would write pixels of its step first.
struct HeldRow {
    __m256 at[A_COUNT], ddx[A_COUNT];
    uint16_t *p = nullptr, *zp = nullptr;
    int y = 0, x0 = 0, count = 0;
    bool waiting = false;  // px, st and draw_alone are its face's
    bool holding = false;
    // The kind of face whose rows may join it.
    unsigned kind = 0;
    const Texture::Texels* texture = nullptr;
    float flat[3] = {0, 0, 0};
    bool perspective = false;
    const uint16_t* pixels = nullptr;
    uint32_t serial = 0;
    Pixels px;
    Steps8 st;
    void (*draw_alone)(HeldRow&) = nullptr;
};
thread_local HeldRow held_row;

// Quads of up to four pixels of a row waiting for a step of sixteen (on a
// machine with AVX-512, see rows16): each with its planes' values at its row's
// first pixel and their steps along it, how far past that pixel it starts,
// its pixels and where it lies. Quads of faces of the same kind share a step,
// while short rows are held (as the held row's faces).
struct Quads {
    alignas(16) float at[A_COUNT][4];
    alignas(16) float ddx[A_COUNT][4];
    alignas(16) float j[4];
    alignas(16) int32_t count[4];
    alignas(32) uint64_t flat[4];  // the flat colour multiplier of its face's pixels, as Steps8's
    uint16_t* p[4];
    uint16_t* zp[4];
    int n = 0;
    int earlier = 0;  // how many of them (the first) are of faces before the one being drawn
    Pixels px;
    Steps8 st;
    void (*draw)(Quads&) = nullptr;
};
thread_local Quads waiting_quads;

// A short row of `count` pixels at p in a step of its own: the other half
// draws nothing, where the first drew.
template <unsigned F, typename Steps>
AVX2_INLINE void step_alone(const Steps8& st, const Pixels& px, const __m256 at[A_COUNT], const Steps* ddx,
                            uint16_t* p, uint16_t* zp, int count) {
    step8<F>(st, px, at, ddx, two_rows_j(), two_rows_in(count, 0), TwoRows4{p, zp, p, zp});
}
// Draws the waiting row in a step of its own.
template <unsigned F>
AVX2_FN void draw_held_alone(HeldRow& h) {
    h.waiting = false;
    step_alone<F>(h.st, h.px, h.at, static_cast<const __m256*>(h.ddx), h.p, h.zp, h.count);
}
void draw_held_row() {
    HeldRow& h = held_row;
    if (h.waiting) h.draw_alone(h);
    Quads& q = waiting_quads;
    if (q.n) q.draw(q);
}

// What a triangle's row ends are worked out from: the top corner a, the
// middle one b, the slopes of the long edge and of the two short ones, and
// the guard band's columns.
struct RowEdges {
    float ax, ay, bx, by;
    float long_slope, top_slope, bottom_slope;
    float guard_lo_x, guard_hi_x;
};

// What draw_triangle's rows' ends are worked out from (see RowEdges), for
// up to eight rows from y together: to the face's last row, or to the end of
// a strip where the target does not draw the next. Bit k of `rows` says row
// y + k holds a pixel, from first[k] to end[k]; `values` holds each plane's
// value at each row's first pixel.
struct EightRows {
    int n;
    unsigned rows;
    alignas(32) int32_t first[8], end[8];
};
template <unsigned F>
AVX2_INLINE void eight_rows(const RowEdges& e, const Triangle& tri, const RasterTarget& t, int y, int y_end,
                            EightRows& out, __m256 values[A_COUNT]) {
    const __m256i lane = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    int n = std::min(8, y_end - y);
    if (t.strip_period > 1) {
        const int band_rows = 1 << t.band_shift, to_end = band_rows - (y & (band_rows - 1));
        if (n > to_end && !strip_drawn(t.strip_mask, t.strip_period, (y >> t.band_shift) + 1)) n = to_end;
    }
    out.n = n;
    const __m256 yc = _mm256_add_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(y), lane)), all8(0.5f));
    const __m256 from_a = _mm256_sub_ps(yc, all8(e.ay));
    const __m256 xl = _mm256_add_ps(all8(e.ax), _mm256_mul_ps(from_a, all8(e.long_slope)));
    const __m256 top = _mm256_add_ps(all8(e.ax), _mm256_mul_ps(from_a, all8(e.top_slope)));
    const __m256 bottom = _mm256_add_ps(all8(e.bx), _mm256_mul_ps(_mm256_sub_ps(yc, all8(e.by)), all8(e.bottom_slope)));
    const __m256 xs = _mm256_blendv_ps(bottom, top, _mm256_cmp_ps(yc, all8(e.by), _CMP_LT_OQ));
    const __m256 left = clamp8(_mm256_min_ps(xs, xl), e.guard_lo_x, e.guard_hi_x);
    const __m256 right = clamp8(_mm256_max_ps(xs, xl), e.guard_lo_x, e.guard_hi_x);
    const __m256i x0 = _mm256_max_epi32(_mm256_set1_epi32(t.clip_x0), ceil8(_mm256_sub_ps(left, all8(0.5f))));
    const __m256i x1 = _mm256_min_epi32(_mm256_set1_epi32(t.clip_x1), ceil8(_mm256_sub_ps(right, all8(0.5f))));
    out.rows = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(
        _mm256_and_si256(_mm256_cmpgt_epi32(x1, x0), _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane)))));
    if (!out.rows) return;
    const __m256 fx = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(x0), all8(0.5f)), all8(tri.x0));
    const __m256 fy = _mm256_sub_ps(yc, all8(tri.y0));
#pragma GCC unroll 10
    for (int a = 0; a < A_COUNT; ++a)
        if (uses<F>(a))
            values[a] = _mm256_add_ps(_mm256_add_ps(all8(tri.base[a]), _mm256_mul_ps(all8(tri.ddx[a]), fx)),
                                      _mm256_mul_ps(all8(tri.ddy[a]), fy));
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.first), x0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.end), x1);
}

// The rows y_first .. y_end - 1 of a face drawn eight pixels a step, the
// ends and starting values of eight rows worked out together (the same
// numbers as draw_triangle's row by row). A row the steps cannot take (at the
// clip rectangle's right edge) goes to other_row(y, x0, x1, values).
template <unsigned F, typename OtherRow>
AVX2_FN void rows8(const Steps8& st, const Pixels& px, const RowEdges& e, const RasterTarget& t, int y_first,
                   int y_end, OtherRow&& other_row) {
    const Triangle& tri = *st.tri;
    const __m256i lane = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256 lane_f = _mm256_set_ps(7, 6, 5, 4, 3, 2, 1, 0);
    const float* ddx = tri.ddx;  // each plane's step along a row
    // A short row waiting for another to share a step with: its planes'
    // values and steps in every lane, and where it lies. It may be an
    // earlier face's, kept in `held` (which this face leaves alone until it
    // is done, but to draw that row in a step of its own).
    HeldRow& held = held_row;
    __m256 waiting_at[A_COUNT], waiting_ddx[A_COUNT];
#pragma GCC unroll 10
    for (int a = 0; a < A_COUNT; ++a)  // set before they are read, but the compiler cannot tell
        if (uses<F>(a)) waiting_at[a] = waiting_ddx[a] = _mm256_setzero_ps();
    uint16_t *waiting_p = nullptr, *waiting_zp = nullptr;
    int waiting_y = -1, waiting_x0 = 0, waiting_count = 0;
    bool waiting = held.waiting, earlier = waiting;
    if (earlier) {
#pragma GCC unroll 10
        for (int a = 0; a < A_COUNT; ++a)
            if (uses<F>(a)) waiting_at[a] = held.at[a], waiting_ddx[a] = held.ddx[a];
        waiting_p = held.p, waiting_zp = held.zp;
        waiting_y = held.y, waiting_x0 = held.x0, waiting_count = held.count;
    }

    for (int y = y_first; y < y_end;) {
        EightRows r;
        __m256 values[A_COUNT];
        eight_rows<F>(e, tri, t, y, y_end, r, values);
        if (unsigned rows = r.rows) {
            const int32_t *first = r.first, *end = r.end;
            do {
                const int k = __builtin_ctz(rows);
                rows &= rows - 1;
                const int row_y = y + k, row_x0 = first[k], count = end[k] - row_x0;
                uint16_t* p = t.pixels + std::ptrdiff_t(row_y) * t.pitch + row_x0;
                uint16_t* zp = t.depth + std::ptrdiff_t(row_y) * t.depth_pitch + row_x0;
                const __m256i pick = _mm256_set1_epi32(k);
                const bool short_step = count <= 4 && row_x0 + ((count + 3) & ~3) <= t.clip_x1;
                const bool long_steps = !short_step && count > 4 && row_x0 + ((count + 7) & ~7) <= t.clip_x1;
                if (row_y == waiting_y && waiting && earlier) {
                    // A later face's row on the waiting row's: drawn after it
                    // where they meet, and not in one step with it where the
                    // step's four pixels would put back the waiting row's
                    // pixels as they were before it. (A step writes only its
                    // own pixels; the others it puts back as it found them.)
                    const int reach = short_step ? 4 : count;
                    if (row_x0 < waiting_x0 + waiting_count && waiting_x0 < row_x0 + reach) {
                        held.draw_alone(held);
                        waiting = false;
                    }
                }
                if (short_step) {
                    if (!waiting) {
#pragma GCC unroll 10
                        for (int a = 0; a < A_COUNT; ++a)
                            if (uses<F>(a)) waiting_at[a] = _mm256_permutevar8x32_ps(values[a], pick);
                        waiting_p = p, waiting_zp = zp;
                        waiting_y = row_y, waiting_x0 = row_x0, waiting_count = count;
                        waiting = true, earlier = false;
                        continue;
                    }
                    __m256 at[A_COUNT];
#pragma GCC unroll 10
                    for (int a = 0; a < A_COUNT; ++a)
                        if (uses<F>(a)) at[a] = _mm256_blend_ps(waiting_at[a], _mm256_permutevar8x32_ps(values[a], pick), 0xF0);
                    waiting = false;
                    const TwoRows4 place{waiting_p, waiting_zp, p, zp};
                    if (!earlier) {
                        step8<F>(st, px, at, ddx, two_rows_j(), two_rows_in(waiting_count, count), place);
                        continue;
                    }
                    __m256 steps[A_COUNT];  // the earlier face's in lanes 0-3, this one's in 4-7
#pragma GCC unroll 10
                    for (int a = 0; a < A_COUNT; ++a)
                        if (uses<F>(a)) steps[a] = _mm256_blend_ps(waiting_ddx[a], all8(ddx[a]), 0xF0);
                    step8<F>(st, px, at, static_cast<const __m256*>(steps), two_rows_j(),
                             two_rows_in(waiting_count, count), place);
                    continue;
                }
                if (long_steps) {
                    __m256 at[A_COUNT];
#pragma GCC unroll 10
                    for (int a = 0; a < A_COUNT; ++a)
                        if (uses<F>(a)) at[a] = _mm256_permutevar8x32_ps(values[a], pick);
                    for (int i = 0; i < count; i += 8)
                        step8<F>(st, px, at, ddx, _mm256_add_ps(lane_f, all8(float(i))),
                                 _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lane), OneRow8{p + i, zp + i});
                    continue;
                }
                alignas(16) float row[A_PADDED] = {};
                alignas(32) float plane[8];
#pragma GCC unroll 10
                for (int a = 0; a < A_COUNT; ++a)
                    if (uses<F>(a)) _mm256_store_ps(plane, values[a]), row[a] = plane[k];
                other_row(row_y, row_x0, row_x0 + count, row);
            } while (rows);
        }
        y += r.n;
        if (y < y_end) y = row_in_strips(t, y);  // past the end of a strip: on to this target's next one
    }
    if (earlier) {
        held.waiting = waiting;  // still waiting, or drawn
    } else if (waiting) {  // this face's last short row
        if (!held.holding) {
            step_alone<F>(st, px, waiting_at, ddx, waiting_p, waiting_zp, waiting_count);
        } else {  // on to the next face
#pragma GCC unroll 10
            for (int a = 0; a < A_COUNT; ++a)
                if (uses<F>(a)) held.at[a] = waiting_at[a], held.ddx[a] = all8(ddx[a]);
            held.p = waiting_p, held.zp = waiting_zp;
            held.y = waiting_y, held.x0 = waiting_x0, held.count = waiting_count;
            held.px = px;
            held.st = st;
            held.st.tri = nullptr;
            held.draw_alone = &draw_held_alone<F>;
            held.waiting = true;
        }
    }
}

#if !defined(KELVARA_NO_AVX512)
// On a machine with AVX-512 (found out as the game starts) the same pixels
// are drawn sixteen a step: four quads of up to four pixels, of one row or of
// several, with the numbers of the eight-pixel steps. Compile with
// KELVARA_NO_AVX512 defined to draw eight a step everywhere and compare.
#define KELVARA_AVX512 1
// GCC 12 takes the intrinsics' own "undefined" vectors for uninitialised values.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#define AVX512_FN __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq")))
#define AVX512_INLINE __attribute__((target("avx2,avx512f,avx512vl,avx512bw,avx512dq"), always_inline)) inline

const bool machine_has_avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                                __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
bool have_avx512 = machine_has_avx512;  // and the sixteen-pixel steps are not turned off

AVX512_INLINE __m512 all16(float v) { return _mm512_set1_ps(v); }
AVX512_INLINE __m512 clamp16(__m512 v, float lo, float hi) { return _mm512_min_ps(_mm512_max_ps(v, all16(lo)), all16(hi)); }
AVX512_INLINE __m512 floor16(__m512 v) {
    __m512 w = _mm512_cvtepi32_ps(_mm512_cvttps_epi32(v));
    return _mm512_sub_ps(w, _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(w, v, _CMP_GT_OS), all16(1.0f)));
}
// As far_texels_wrapped8.
AVX512_INLINE __m512 far_texels_wrapped16(__m512 c, __mmask16 near, __m512 inv, __m512 size) {
    __m512 far = clamp16(_mm512_sub_ps(c, _mm512_mul_ps(floor16(_mm512_mul_ps(c, inv)), size)), -near_texels, near_texels);
    return _mm512_mask_blend_ps(near, far, c);
}
// Lane l of sixteen: four[l / 4].
AVX512_INLINE __m512 spread_quads(const float* four) {
    const __m512i pick = _mm512_set_epi32(3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0);
    return _mm512_permutexvar_ps(pick, _mm512_castps128_ps512(_mm_load_ps(four)));
}
AVX512_INLINE __m512i spread_quads(const int32_t* four) {
    const __m512i pick = _mm512_set_epi32(3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0);
    return _mm512_permutexvar_epi32(pick, _mm512_castsi128_si512(_mm_load_si128(reinterpret_cast<const __m128i*>(four))));
}
AVX512_INLINE __m512 wide(__m256 v) { return _mm512_broadcast_f32x8(v); }
AVX512_INLINE __m512i wide(__m256i v) { return _mm512_broadcast_i32x8(v); }
AVX512_INLINE __m512i halves16(__m256i a, __m256i b) { return _mm512_inserti64x4(_mm512_castsi256_si512(a), b, 1); }
AVX512_INLINE __m256i lower(__m512i v) { return _mm512_castsi512_si256(v); }
AVX512_INLINE __m256i upper(__m512i v) { return _mm512_extracti64x4_epi64(v, 1); }

AVX512_INLINE bool all_in_fog16(__m512i k) { return _mm512_cmpneq_epi32_mask(k, _mm512_set1_epi32(256)) == 0; }

// As colour_lanes8, spread8, mix16x8 and unkeyed8, in each half of sixteen.
AVX512_INLINE void colour_lanes16(__m512i r, __m512i g, __m512i b, __m512i& lo, __m512i& hi) {
    const __m512i bg = _mm512_unpacklo_epi16(_mm512_packs_epi32(b, b), _mm512_packs_epi32(g, g));
    const __m512i rn = _mm512_unpacklo_epi16(_mm512_packs_epi32(r, r), _mm512_setzero_si512());
    lo = _mm512_unpacklo_epi32(bg, rn);
    hi = _mm512_unpackhi_epi32(bg, rn);
}
template <int at, bool one_byte>
AVX512_INLINE void spread16(__m512i w, __m512i& lo, __m512i& hi) {
    using B = SpreadBytes<at, one_byte>;  // its two 16-byte halves are the same
    lo = _mm512_shuffle_epi8(w, _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(B::lo.data()))));
    hi = _mm512_shuffle_epi8(w, _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(B::hi.data()))));
}
AVX512_INLINE __m512i mix16x16(__m512i a, __m512i b, __m512i w) {
    __m512i keep = _mm512_sub_epi16(_mm512_set1_epi16(256), w);
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(a, keep), _mm512_mullo_epi16(b, w)), 8);
}
AVX512_INLINE __m512i unkeyed16(__m512i c, __m512i nearest) {
    return _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(_mm512_srli_epi32(c, 24), _mm512_setzero_si512()), nearest, c);
}
// As pairs8, for sixteen sample points (eight at a time).
AVX512_INLINE void pairs16(const uint32_t* texels, __m512i x, __m512i row, __m256i wmask, __m512i& left, __m512i& right) {
    __m256i l0, r0, l1, r1;
    pairs8(texels, lower(x), lower(row), wmask, l0, r0);
    pairs8(texels, upper(x), upper(row), wmask, l1, r1);
    left = halves16(l0, l1);
    right = halves16(r0, r1);
}

// As shade8, for sixteen pixels of a face that neither blends nor adds
// highlights.
template <unsigned F>
AVX512_INLINE __m512i shade16(const Pixels& px, const Pixels8& c8, __m512i flat, __mmask16& pass, __m512i u, __m512i v,
                              __m512i cr, __m512i cg, __m512i cb, __m512i k) {
    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
    const __m512i fog_565 = wide(c8.fog_565);
    if constexpr ((F & FOG) != 0 && (F & KEY) == 0) {
        if (all_in_fog16(k)) return fog_565;
    }
    const __m512i wmask = wide(c8.wmask), hmask = wide(c8.hmask);
    const __m128i wshift = c8.wshift;
    const auto* texels = px.texels;
    __m512i texel = zero;
    if constexpr ((F & (KEY | LINEAR)) != LINEAR) {
        __m512i col = _mm512_and_si512(_mm512_srli_epi32(u, 16), wmask);
        __m512i row = _mm512_sll_epi32(_mm512_and_si512(_mm512_srli_epi32(v, 16), hmask), wshift);
        const __m512i at = _mm512_or_si512(row, col);
        const auto* base = reinterpret_cast<const int*>(texels);
        texel = halves16(_mm256_i32gather_epi32(base, lower(at), 4), _mm256_i32gather_epi32(base, upper(at), 4));
    }
    if constexpr ((F & KEY) != 0) pass &= _mm512_cmpeq_epi32_mask(_mm512_srli_epi32(texel, 24), zero);
    if constexpr ((F & FOG) != 0 && (F & KEY) != 0) {
        if (all_in_fog16(k)) return fog_565;
    }
    __m512i lo, hi;
    if constexpr ((F & LINEAR) != 0) {
        __m512i us = _mm512_sub_epi32(u, _mm512_set1_epi32(0x8000)), vs = _mm512_sub_epi32(v, _mm512_set1_epi32(0x8000));
        __m512i x0 = _mm512_and_si512(_mm512_srli_epi32(us, 16), wmask);
        __m512i vrow = _mm512_srli_epi32(vs, 16);
        __m512i y0 = _mm512_sll_epi32(_mm512_and_si512(vrow, hmask), wshift);
        __m512i y1 = _mm512_sll_epi32(_mm512_and_si512(_mm512_add_epi32(vrow, one), hmask), wshift);
        __m512i t00, t10, t01, t11;
        pairs16(texels, x0, y0, c8.wmask, t00, t10);
        pairs16(texels, x0, y1, c8.wmask, t01, t11);
        if constexpr ((F & KEY) != 0) {
            t00 = unkeyed16(t00, texel), t10 = unkeyed16(t10, texel);
            t01 = unkeyed16(t01, texel), t11 = unkeyed16(t11, texel);
        }
        __m512i fx_lo, fx_hi, fy_lo, fy_hi;
        spread16<1, true>(us, fx_lo, fx_hi);
        spread16<1, true>(vs, fy_lo, fy_hi);
        lo = mix16x16(mix16x16(_mm512_unpacklo_epi8(t00, zero), _mm512_unpacklo_epi8(t10, zero), fx_lo),
                      mix16x16(_mm512_unpacklo_epi8(t01, zero), _mm512_unpacklo_epi8(t11, zero), fx_lo), fy_lo);
        hi = mix16x16(mix16x16(_mm512_unpackhi_epi8(t00, zero), _mm512_unpackhi_epi8(t10, zero), fx_hi),
                      mix16x16(_mm512_unpackhi_epi8(t01, zero), _mm512_unpackhi_epi8(t11, zero), fx_hi), fy_hi);
    } else {
        lo = _mm512_unpacklo_epi8(texel, zero);
        hi = _mm512_unpackhi_epi8(texel, zero);
    }
    __m512i colour_lo = flat, colour_hi = flat;
    if constexpr ((F & GOURAUD) != 0)
        colour_lanes16(_mm512_add_epi32(cr, one), _mm512_add_epi32(cg, one), _mm512_add_epi32(cb, one), colour_lo,
                       colour_hi);
    lo = _mm512_srli_epi16(_mm512_mullo_epi16(lo, colour_lo), 8);
    hi = _mm512_srli_epi16(_mm512_mullo_epi16(hi, colour_hi), 8);
    if constexpr ((F & FOG) != 0) {
        if (_mm512_test_epi32_mask(k, k) != 0) {  // some are in the fog
            const __m512i fog_colour = wide(c8.fog_colour);
            __m512i k_lo, k_hi;
            spread16<0, false>(k, k_lo, k_hi);
            lo = mix16x16(lo, fog_colour, k_lo);
            hi = mix16x16(hi, fog_colour, k_hi);
        }
    }
    __m512i c = _mm512_packus_epi16(lo, hi);  // 0x..RRGGBB per pixel, in order
    return _mm512_or_si512(
        _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(c, 8), _mm512_set1_epi32(0xF800)),
                        _mm512_and_si512(_mm512_srli_epi32(c, 5), _mm512_set1_epi32(0x07E0))),
        _mm512_and_si512(_mm512_srli_epi32(c, 3), _mm512_set1_epi32(0x001F)));
}

// Where the sixteen lanes of a step lie: four quads of up to four pixels
// (the waiting quads), or sixteen pixels of one row.
struct FourQuads {
    const Quads& q;
    AVX512_INLINE __m512i below() const {
        auto quad = [](const uint16_t* a) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)); };
        const __m128i b01 = _mm_unpacklo_epi64(quad(q.zp[0]), quad(q.zp[1]));
        const __m128i b23 = _mm_unpacklo_epi64(quad(q.zp[2]), quad(q.zp[3]));
        return _mm512_cvtepu16_epi32(_mm256_inserti128_si256(_mm256_castsi128_si256(b01), b23, 1));
    }
    // The pixels and depth values (one in each 32-bit lane), written where they pass.
    AVX512_INLINE void write(__mmask16 pass, __m512i c565, __m512i d) const {
        const __m256i c = _mm512_cvtepi32_epi16(c565), z = _mm512_cvtepi32_epi16(d);
        const __m128i c01 = _mm256_castsi256_si128(c), c23 = _mm256_extracti128_si256(c, 1);
        const __m128i z01 = _mm256_castsi256_si128(z), z23 = _mm256_extracti128_si256(z, 1);
        const __m128i cq[4] = {c01, _mm_unpackhi_epi64(c01, c01), c23, _mm_unpackhi_epi64(c23, c23)};
        const __m128i zq[4] = {z01, _mm_unpackhi_epi64(z01, z01), z23, _mm_unpackhi_epi64(z23, z23)};
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const __mmask8 m = __mmask8((pass >> (4 * k)) & 0xF);
            _mm_mask_storeu_epi16(q.p[k], m, cq[k]);
            _mm_mask_storeu_epi16(q.zp[k], m, zq[k]);
        }
    }
};
struct OneRow16 {
    uint16_t *p, *zp;
    AVX512_INLINE __m512i below() const {
        return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(zp)));
    }
    AVX512_INLINE void write(__mmask16 pass, __m512i c565, __m512i d) const {
        _mm256_mask_storeu_epi16(p, pass, _mm512_cvtepi32_epi16(c565));
        _mm256_mask_storeu_epi16(zp, pass, _mm512_cvtepi32_epi16(d));
    }
};

// One step of sixteen pixels (as step8): `at` the planes' values at each
// lane's row start, `ddx` their steps along it, j how many pixels past the
// start each lane lies, `in_row` the lanes that hold a pixel.
template <unsigned F, typename Place>
AVX512_INLINE void step16(const Steps8& st, const Pixels& px, const __m512 at[A_COUNT], const __m512 ddx[A_COUNT],
                          __m512 j, __mmask16 in_row, __m512i flat, const Place& place) {
    const Wide8& w = *st.w;
    const Pixels8& c8 = w.c8;
#define VALUE(I) _mm512_add_ps(at[I], _mm512_mul_ps(ddx[I], j))
    __m512 z = _mm512_div_ps(all16(1.0f), _mm512_max_ps(VALUE(A_INVZ), all16(1e-12f)));
    __m512i d = _mm512_cvttps_epi32(clamp16(_mm512_mul_ps(_mm512_sub_ps(z, wide(w.front)), wide(w.depth_scale)), 0.0f, 65535.0f));
    __mmask16 pass = _mm512_mask_cmple_epi32_mask(in_row, d, place.below());
    if (pass == 0) return;
    __m512i k = _mm512_setzero_si512();
    if constexpr ((F & FOG) != 0) {
        __m512 fog;
        if (!w.table_fog) fog = clamp16(VALUE(A_FOG), 0, 1);
        else if (w.fog_range)
            fog = clamp16(_mm512_mul_ps(_mm512_sub_ps(z, wide(w.fog_start)), wide(w.fog_scale)), 0, 1);
        else fog = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(z, wide(w.fog_end), _CMP_GE_OS), all16(1.0f));
        k = _mm512_cvttps_epi32(_mm512_mul_ps(fog, all16(256.0f)));
        if constexpr ((F & KEY) == 0) {
            if (all_in_fog16(k)) {
                place.write(pass, wide(c8.fog_565), d);
                return;
            }
        }
    }
    __m512 u = VALUE(A_U), v = VALUE(A_V);
    if (st.perspective) u = _mm512_mul_ps(u, z), v = _mm512_mul_ps(v, z);
    const __m512 limit = all16(near_texels);
    const __mmask16 near_u = _mm512_cmp_ps_mask(_mm512_abs_ps(u), limit, _CMP_LT_OQ),
                    near_v = _mm512_cmp_ps_mask(_mm512_abs_ps(v), limit, _CMP_LT_OQ);
    if (__mmask16(near_u & near_v) != 0xFFFF) {
        u = far_texels_wrapped16(u, near_u, wide(w.inv_w), wide(w.tex_w));
        v = far_texels_wrapped16(v, near_v, wide(w.inv_h), wide(w.tex_h));
    }
    u = _mm512_mul_ps(u, all16(65536.0f));
    v = _mm512_mul_ps(v, all16(65536.0f));
    __m512i cr = _mm512_setzero_si512(), cg = cr, cb = cr;
    if constexpr ((F & GOURAUD) != 0) {
        cr = _mm512_cvttps_epi32(clamp16(VALUE(A_R), 0, 255));
        cg = _mm512_cvttps_epi32(clamp16(VALUE(A_G), 0, 255));
        cb = _mm512_cvttps_epi32(clamp16(VALUE(A_B), 0, 255));
    }
#undef VALUE
    const __m512i c565 = shade16<F>(px, c8, flat, pass, _mm512_cvttps_epi32(u),
                                    _mm512_cvttps_epi32(v), cr, cg, cb, k);
    place.write(pass, c565, d);
}

// Draws the waiting quads in one step.
template <unsigned F>
AVX512_FN void draw_quads(Quads& q) {
    const int n = q.n;
    q.n = 0, q.earlier = 0;
    if (n == 0) return;
    for (int k = n; k < 4; ++k) q.count[k] = 0, q.p[k] = q.p[0], q.zp[k] = q.zp[0];
    const __m512i lane4 = _mm512_set_epi32(3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0);
    __m512 at[A_COUNT], ddx[A_COUNT];
#pragma GCC unroll 10
    for (int a = 0; a < A_COUNT; ++a)
        if (uses<F>(a)) at[a] = spread_quads(q.at[a]), ddx[a] = spread_quads(q.ddx[a]);
    // Each quad's flat colour in its four pixels' lanes (a 128-bit lane).
    const __m512i flat = _mm512_permutexvar_epi64(_mm512_set_epi64(3, 3, 2, 2, 1, 1, 0, 0),
                                                  _mm512_castsi256_si512(_mm256_load_si256(reinterpret_cast<const __m256i*>(q.flat))));
    step16<F>(q.st, q.px, at, ddx, _mm512_add_ps(spread_quads(q.j), _mm512_cvtepi32_ps(lane4)),
              _mm512_cmpgt_epi32_mask(spread_quads(q.count), lane4), flat, FourQuads{q});
}

// Whether pixels [p, p + count) meet a quad of an earlier face's.
inline bool meets_earlier(const Quads& q, const uint16_t* p, int count) {
    for (int m = 0; m < q.earlier; ++m)
        if (p < q.p[m] + q.count[m] && q.p[m] < p + count) return true;
    return false;
}

// As rows8, but each row that rows8 draws in steps is cut into quads of up
// to four pixels, drawn four quads a step. A quad of an earlier face's that
// one of this face's would meet is drawn first.
template <unsigned F, typename OtherRow>
AVX512_FN void rows16(const Steps8& st, const Pixels& px, const RowEdges& e, const RasterTarget& t, int y_first,
                      int y_end, OtherRow&& other_row) {
    const Triangle& tri = *st.tri;
    Quads& q = waiting_quads;
    if (q.n == 0) q.px = px, q.st = st, q.draw = &draw_quads<F>;
    q.earlier = q.n;
    for (int y = y_first; y < y_end;) {
        EightRows r;
        __m256 planes[A_COUNT];
        eight_rows<F>(e, tri, t, y, y_end, r, planes);
        if (unsigned rows = r.rows) {
            const int32_t *first = r.first, *end = r.end;
            alignas(32) float values[A_COUNT][8];  // each plane's value at each row's first pixel
#pragma GCC unroll 10
            for (int a = 0; a < A_COUNT; ++a)
                if (uses<F>(a)) _mm256_store_ps(values[a], planes[a]);
            do {
                const int k = __builtin_ctz(rows);
                rows &= rows - 1;
                const int row_y = y + k, row_x0 = first[k], count = end[k] - row_x0;
                uint16_t* p = t.pixels + std::ptrdiff_t(row_y) * t.pitch + row_x0;
                uint16_t* zp = t.depth + std::ptrdiff_t(row_y) * t.depth_pitch + row_x0;
                // The rows rows8 draws in steps (the others go as they go there).
                const bool short_step = count <= 4 && row_x0 + 4 <= t.clip_x1;
                const bool long_steps = !short_step && count > 4 && row_x0 + ((count + 7) & ~7) <= t.clip_x1;
                if (!short_step && !long_steps) {
                    draw_quads<F>(q);
                    alignas(16) float row[A_PADDED] = {};
#pragma GCC unroll 10
                    for (int a = 0; a < A_COUNT; ++a)
                        if (uses<F>(a)) row[a] = values[a][k];
                    other_row(row_y, row_x0, row_x0 + count, row);
                    continue;
                }
                int i = 0;
                if (count >= 16) {  // sixteen pixels a step, the rest in quads
                    if (meets_earlier(q, p, count)) draw_quads<F>(q);
                    __m512 at[A_COUNT], ddx[A_COUNT];
#pragma GCC unroll 10
                    for (int a = 0; a < A_COUNT; ++a)
                        if (uses<F>(a)) at[a] = all16(values[a][k]), ddx[a] = all16(tri.ddx[a]);
                    const __m512 lane16 = _mm512_set_ps(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
                    for (; i + 16 <= count; i += 16)
                        step16<F>(st, px, at, ddx, _mm512_add_ps(lane16, all16(float(i))), 0xFFFF,
                                  _mm512_set1_epi64(int64_t(st.flat)), OneRow16{p + i, zp + i});
                }
                for (; i < count; i += 4) {
                    const int pixels = std::min(4, count - i);
                    uint16_t* qp = p + i;
                    if (meets_earlier(q, qp, pixels)) draw_quads<F>(q);
                    if (q.n == 4) draw_quads<F>(q);
                    const int s = q.n++;
#pragma GCC unroll 10
                    for (int a = 0; a < A_COUNT; ++a)
                        if (uses<F>(a)) q.at[a][s] = values[a][k], q.ddx[a][s] = tri.ddx[a];
                    q.j[s] = float(i);
                    q.count[s] = pixels;
                    q.flat[s] = st.flat;
                    q.p[s] = qp;
                    q.zp[s] = zp + i;
                }
            } while (rows);
        }
        y += r.n;
        if (y < y_end) y = row_in_strips(t, y);  // past the end of a strip: on to this target's next one
    }
    if (!held_row.holding) draw_quads<F>(q);
}
#pragma GCC diagnostic pop
#endif
#endif

// Shades one pixel and writes it if it passes the depth test (and its texel
// is not keyed): d its depth value, u and v its texel in 16.16, r, g, b and
// sr, sg, sb its colours (0 .. 255), k its fog (0 .. 256).
template <unsigned F>
[[gnu::always_inline]] inline void shade1(const Pixels& px, uint16_t* p, uint16_t* zp, int32_t d, uint32_t u, uint32_t v,
                                          int32_t r, int32_t g, int32_t b, int32_t sr, int32_t sg, int32_t sb, int32_t k) {
    const uint32_t* texels = px.texels;
    const uint32_t wmask = px.wmask, hmask = px.hmask;
    const int wshift = px.wshift;
    const uint32_t alpha = px.alpha, keep = px.keep;
    if (d <= int32_t(*zp)) {
        uint32_t R, G, B;
        bool draw = true;
        if constexpr ((F & TEX) != 0) {
            uint32_t texel = texels[(((v >> 16) & hmask) << wshift) | ((u >> 16) & wmask)];
            if constexpr ((F & KEY) != 0) draw = (texel >> 24) == 0;
            if constexpr ((F & LINEAR) != 0) {
                // The four texels around the sample point, centres at half
                // texels. A keyed texel among them takes the colour of the
                // nearest, so no key colour bleeds into a cut-out's edge.
                uint32_t us = u - 0x8000, vs = v - 0x8000;
                uint32_t x0 = (us >> 16) & wmask, x1 = (x0 + 1) & wmask;
                uint32_t y0 = ((vs >> 16) & hmask) << wshift, y1 = (((vs >> 16) + 1) & hmask) << wshift;
                uint32_t t00 = texels[y0 | x0], t10 = texels[y0 | x1];
                uint32_t t01 = texels[y1 | x0], t11 = texels[y1 | x1];
                if constexpr ((F & KEY) != 0) {
                    if (t00 >> 24) t00 = texel;
                    if (t10 >> 24) t10 = texel;
                    if (t01 >> 24) t01 = texel;
                    if (t11 >> 24) t11 = texel;
                }
                uint32_t fx = (us >> 8) & 255, fy = (vs >> 8) & 255;
                texel = mix_texels(mix_texels(t00, t10, fx), mix_texels(t01, t11, fx), fy);
            }
            uint32_t cr = uint32_t(r) + 1, cg = uint32_t(g) + 1, cb = uint32_t(b) + 1;
            R = (((texel >> 16) & 255) * cr) >> 8;
            G = (((texel >> 8) & 255) * cg) >> 8;
            B = ((texel & 255) * cb) >> 8;
            if constexpr ((F & SPEC) != 0) {
                R = std::min<uint32_t>(255, R + uint32_t(sr));
                G = std::min<uint32_t>(255, G + uint32_t(sg));
                B = std::min<uint32_t>(255, B + uint32_t(sb));
            }
        } else {
            R = uint32_t(r);
            G = uint32_t(g);
            B = uint32_t(b);
        }
        if (draw) {
            if constexpr ((F & FOG) != 0) {
                R = uint32_t(int32_t(R) + (((px.fog_r - int32_t(R)) * k) >> 8));
                G = uint32_t(int32_t(G) + (((px.fog_g - int32_t(G)) * k) >> 8));
                B = uint32_t(int32_t(B) + (((px.fog_b - int32_t(B)) * k) >> 8));
            }
            if constexpr ((F & BLEND) != 0) {
                uint32_t dst = *p;
                uint32_t dr8 = ((dst >> 8) & 0xF8) | (dst >> 13);
                uint32_t dg8 = ((dst >> 3) & 0xFC) | ((dst >> 9) & 3);
                uint32_t db8 = ((dst << 3) & 0xF8) | ((dst >> 2) & 7);
                R = (R * alpha + dr8 * keep) >> 8;
                G = (G * alpha + dg8 * keep) >> 8;
                B = (B * alpha + db8 * keep) >> 8;
            }
            *p = uint16_t(pack_565(R, G, B));
            if constexpr ((F & BLEND) == 0) *zp = uint16_t(d < 0 ? 0 : d);
        }
    }
}

// Draws pixels x .. x + count - 1 of one row from the run's stepped values.
template <unsigned F>
[[gnu::always_inline]] inline void fill_one(const Pixels& px, uint16_t* p, uint16_t* zp, int count, RunState& s) {
    for (int i = 0; i < count; ++i) {
        shade1<F>(px, p + i, zp + i, s.z >> depth_shift, s.u, s.v, s.r >> 16, s.g >> 16, s.b >> 16, s.sr >> 16,
                  s.sg >> 16, s.sb >> 16, s.fog >> 16);
        s.z = int32_t(uint32_t(s.z) + uint32_t(s.dz));  // may pass the range after the last pixel
        if constexpr ((F & TEX) != 0) s.u += s.du, s.v += s.dv;
        if constexpr ((F & GOURAUD) != 0) s.r += s.dr, s.g += s.dg, s.b += s.db;
        if constexpr ((F & SPEC) != 0) s.sr += s.dsr, s.sg += s.dsg, s.sb += s.dsb;
        if constexpr ((F & FOG) != 0) s.fog += s.dfog;
    }
}

// A triangle's pixels; `sixteen` when its rows go sixteen pixels a step
// (draw_polygon chooses).
template <unsigned F, bool sixteen>
[[gnu::always_inline]] inline void triangle(const RasterTarget& t, const RasterFace& f, const ScreenVertex& va,
                                            const ScreenVertex& vb, const ScreenVertex& vc, const float flat[3]) {
    const ScreenVertex* p[3] = {&va, &vb, &vc};
    if (p[1]->y < p[0]->y) std::swap(p[0], p[1]);
    if (p[2]->y < p[1]->y) std::swap(p[1], p[2]);
    if (p[1]->y < p[0]->y) std::swap(p[0], p[1]);
    const ScreenVertex &a = *p[0], &b = *p[1], &c = *p[2];
    float e1x = b.x - a.x, e1y = b.y - a.y, e2x = c.x - a.x, e2y = c.y - a.y;
    float area = e1x * e2y - e2x * e1y;
    if (!(std::fabs(area) > 1e-7f)) return;

    // The rows the triangle covers in this target (and in its band of rows).
    float guard_lo_y = float(t.clip_y0) - 1, guard_hi_y = float(t.clip_y1) + 1;
    int y_first = std::max(t.clip_y0, ceil_int(clamp(a.y, guard_lo_y, guard_hi_y) - 0.5f));
    int y_end = std::min(t.clip_y1, ceil_int(clamp(c.y, guard_lo_y, guard_hi_y) - 0.5f));
    if (y_first >= y_end) return;
    if (t.strip_period > 1) {
        // Start at the first row of one of this target's strips.
        int strip = y_first >> t.band_shift, next = next_strip(t, strip);
        if (next != strip) y_first = next << t.band_shift;
        if (y_first >= y_end) return;
    }

    Triangle tri;
    tri.x0 = a.x;
    tri.y0 = a.y;
    float tw = 1, th = 1;
    if constexpr ((F & TEX) != 0) tw = float(f.texture->width), th = float(f.texture->height);
    // Each plane's value at a corner (0 for a plane the face leaves out).
    auto value = [&](const ScreenVertex& s, int plane) -> float {
        if constexpr ((F & TEX) != 0) {
            if (plane == A_U) return f.perspective ? s.u * tw * s.invz : s.u * tw;
            if (plane == A_V) return f.perspective ? s.v * th * s.invz : s.v * th;
        }
        if constexpr ((F & GOURAUD) != 0) {
            if (plane == A_R) return s.r;
            if (plane == A_G) return s.g;
            if (plane == A_B) return s.b;
        }
        if constexpr ((F & SPEC) != 0) {
            if (plane == A_SR) return s.sr;
            if (plane == A_SG) return s.sg;
            if (plane == A_SB) return s.sb;
        }
        if constexpr ((F & FOG) != 0) {
            if (plane == A_FOG) return s.fog;
        }
        return plane == A_INVZ ? s.invz : 0.0f;
    };
    // Four planes' values at a corner, put together in registers (written
    // to memory one by one, they would be read back late as one).
    auto group = [&](const ScreenVertex& s, int g) {
        return lanes_of(value(s, g), value(s, g + 1), value(s, g + 2), value(s, g + 3));
    };
    // 1 / area and the edges' slopes, with one division.
    const bool top_half = b.y > a.y, bottom_half = c.y > b.y;
    alignas(16) float quotients[4];
    divide4({1, c.x - a.x, b.x - a.x, c.x - b.x},
            {area, c.y - a.y, top_half ? b.y - a.y : 1.0f, bottom_half ? c.y - b.y : 1.0f}, quotients);
    float inv_area = quotients[0];
    each_group<F>([&](int g) {
        Lanes a4 = group(a, g), d1 = group(b, g) - a4, d2 = group(c, g) - a4;
        store_lanes(tri.ddx + g, (d1 * lanes(e2y) - d2 * lanes(e1y)) * lanes(inv_area));
        store_lanes(tri.ddy + g, (d2 * lanes(e1x) - d1 * lanes(e2x)) * lanes(inv_area));
        store_lanes(tri.base + g, a4);
    });

    Pixels px;
    if constexpr ((F & TEX) != 0) {
        const Texture::Texels& tx = *f.texture;
        px.texels = tx.texels.data();
        px.wmask = tx.width_mask;
        px.hmask = tx.height_mask;
        px.wshift = tx.width_shift;
    }
    px.flat_r = int32_t(flat[0] * 65536.0f);
    px.flat_g = int32_t(flat[1] * 65536.0f);
    px.flat_b = int32_t(flat[2] * 65536.0f);
    px.alpha = f.alpha;
    px.keep = 256 - f.alpha;
    px.fog_r = int32_t(t.fog_r), px.fog_g = int32_t(t.fog_g), px.fog_b = int32_t(t.fog_b);
#if defined(__SSE2__) && !defined(KELVARA_SCALAR_RASTER)
    // The four-pixel steps' constants, made when first needed.
    alignas(16) Pixels4 four;
    bool four_made = false;
    auto c4 = [&]() -> const Pixels4& {
        if (!four_made) four.make(px, *f.texture, t), four_made = true;
        return four;
    };
#endif
    // The runs' and the four-pixel steps' numbers, worked out when first needed.
    static_assert(std::is_trivially_destructible_v<RowSetup<F>>);
    alignas(RowSetup<F>) unsigned char setup_space[sizeof(RowSetup<F>)];
    const RowSetup<F>* row_setup = nullptr;
    auto made_setup = [&]() -> const RowSetup<F>& {
        if (!row_setup) row_setup = new (setup_space) RowSetup<F>(t, f, tri);
        return *row_setup;
    };
#if KELVARA_AVX2
    // The eight-pixel steps' numbers, made when first needed.
    alignas(32) Steps8 steps;
    bool steps_made = false;
    auto steps8 = [&]() -> const Steps8& {
        if (!steps_made) make_steps8(steps, px, f, t, tri), steps_made = true;
        return steps;
    };
#endif

    // Draws one run of the row's runs.
    auto fill = [&](uint16_t* prow, uint16_t* zrow, int x, int count, RunState s) {
        if constexpr ((F & GOURAUD) == 0) s.r = px.flat_r, s.g = px.flat_g, s.b = px.flat_b;
        uint16_t* pp = prow + x;
        uint16_t* zp = zrow + x;
#if defined(__SSE2__) && !defined(KELVARA_SCALAR_RASTER)
        if constexpr (four_at_a_time<F>) {
#if KELVARA_AVX2
            if (have_avx2) {
                int whole = x + ((count + 7) & ~7) <= t.clip_x1 ? count : count & ~7;
                if (whole) fill_eight<F>(px, steps8(), pp, zp, whole, s);
                pp += whole, zp += whole, x += whole, count -= whole;
                if (!count) return;
            }
#endif
            // The last step of four may run past the run inside the clip
            // rectangle; at its right edge the odd pixels go one at a time.
            int whole = x + ((count + 3) & ~3) <= t.clip_x1 ? count : count & ~3;
            if (whole) fill_four<F>(px, c4(), pp, zp, whole, s);
            if (whole < count) fill_one<F>(px, pp + whole, zp + whole, count - whole, s);
            return;
        }
#endif
#if KELVARA_AVX2
        if constexpr (eight_in_runs<F>) {
            if (have_avx2) {  // the last pixels at the clip rectangle's right edge one at a time
                int whole = x + ((count + 7) & ~7) <= t.clip_x1 ? count : count & ~7;
                if (whole) fill_eight<F>(px, steps8(), pp, zp, whole, s);
                pp += whole, zp += whole, count -= whole;
            }
        }
#endif
        fill_one<F>(px, pp, zp, count, s);
    };

    float long_slope = quotients[1];
    float top_slope = top_half ? quotients[2] : 0;
    float bottom_slope = bottom_half ? quotients[3] : 0;
    float guard_lo_x = float(t.clip_x0) - 1, guard_hi_x = float(t.clip_x1) + 1;

    // Draws pixels x0 .. x1 - 1 of row y, `row` the planes' values at the first.
    auto draw_row = [&](int y, int x0, int x1, const float* row) {
        uint16_t* prow = t.pixels + std::ptrdiff_t(y) * t.pitch;
        uint16_t* zrow = t.depth + std::ptrdiff_t(y) * t.depth_pitch;
        if constexpr (four_at_a_time<F>) {
            // Every pixel's values computed exactly, four at a time (rows8
            // takes the rows it can eight a step); the last step may run past
            // the row inside the clip rectangle. At the rectangle's right edge
            // the row goes in runs.
            int count = x1 - x0;
            if (x0 + ((count + 3) & ~3) <= t.clip_x1) {
                const RowSetup<F>& setup = made_setup();
                for (int i = 0; i < count; i += 4) {
                    const Lanes j = lane_ramp(float(i));
                    auto value = [&](int I) { return lanes(row[I]) + setup.ddx[I] * j; };
                    Lanes z = lanes(1.0f) / lane_max(value(A_INVZ), lanes(1e-12f));
                    Lanes depth = lane_clamp((z - setup.front) * setup.depth_scale, 0.0f, 65535.0f);
                    uint16_t* pp = prow + x0 + i;
                    uint16_t* zp = zrow + x0 + i;
                    auto texel = [&](Lanes& u, Lanes& v) {
                        u = value(A_U), v = value(A_V);
                        if (setup.perspective) u = u * z, v = v * z;
                        u = texels_for_fixed(u, setup.inv_w, setup.tex_w) * lanes(65536.0f);
                        v = texels_for_fixed(v, setup.inv_h, setup.tex_h) * lanes(65536.0f);
                    };
                    Lanes u, v, r = lanes(0), g = r, b = r, fog = r;
#if defined(__SSE2__) && !defined(KELVARA_SCALAR_RASTER)
                    __m128i d = _mm_cvttps_epi32(depth);
                    __m128i below = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(zp)),
                                                       _mm_setzero_si128());
                    __m128i pass = _mm_andnot_si128(_mm_cmpgt_epi32(d, below),
                                                    _mm_cmpgt_epi32(_mm_set1_epi32(count - i), _mm_set_epi32(3, 2, 1, 0)));
                    if (_mm_movemask_epi8(pass) == 0) continue;
#endif
                    texel(u, v);
                    if constexpr ((F & GOURAUD) != 0) {
                        r = lane_clamp(value(A_R), 0, 255);
                        g = lane_clamp(value(A_G), 0, 255);
                        b = lane_clamp(value(A_B), 0, 255);
                    }
                    if constexpr ((F & FOG) != 0) fog = setup.fog(z, value(A_FOG)) * lanes(256.0f);
#if defined(__SSE2__) && !defined(KELVARA_SCALAR_RASTER)
                    shade4<F>(px, c4(), pp, zp, pass, d, _mm_cvttps_epi32(u), _mm_cvttps_epi32(v), _mm_cvttps_epi32(r),
                              _mm_cvttps_epi32(g), _mm_cvttps_epi32(b), _mm_cvttps_epi32(fog));
#else
                    alignas(16) int32_t di[4], ui[4], vi[4], ri[4], gi[4], bi[4], ki[4];
                    store_ints(di, depth), store_ints(ui, u), store_ints(vi, v), store_ints(ki, fog);
                    store_ints(ri, r), store_ints(gi, g), store_ints(bi, b);
                    for (int l = 0; l < 4 && i + l < count; ++l) {
                        if constexpr ((F & GOURAUD) == 0) ri[l] = px.flat_r >> 16, gi[l] = px.flat_g >> 16, bi[l] = px.flat_b >> 16;
                        shade1<F>(px, pp + l, zp + l, di[l], uint32_t(ui[l]), uint32_t(vi[l]), ri[l], gi[l], bi[l], 0, 0,
                                  0, ki[l]);
                    }
#endif
                }
                return;
            }
        }
        // Exact values at x0, every 16 pixels after it and the last pixel,
        // four points at a time; the runs between them are stepped linearly.
        const int last = x1 - 1;
        alignas(16) int32_t at[4];
        Runs runs;
        for (int x = x0;;) {
            for (int k = 0; k < 4; ++k) at[k] = std::min(x + k * run_length, last);
            made_setup().runs(row, x0, at, runs);
            int k = 0;
            for (; k < 3; ++k) {
                int from = at[k], to = at[k + 1];
                if (to == from) {  // a single pixel
                    fill(prow, zrow, from, 1, runs.template run<F>(k));
                    break;
                }
                fill(prow, zrow, from, to == last ? to - from + 1 : to - from, runs.template run<F>(k));
                if (to == last) break;
            }
            if (k < 3) break;
            x = at[3];
        }
    };

#if KELVARA_AVX2
    if constexpr (four_at_a_time<F>) {
        if (have_avx2) {
            const RowEdges edges{a.x, a.y, b.x, b.y, long_slope, top_slope, bottom_slope, guard_lo_x, guard_hi_x};
#if KELVARA_AVX512
            if constexpr (sixteen) {
                rows16<F>(steps8(), px, edges, t, y_first, y_end, draw_row);
                return;
            }
#endif
            rows8<F>(steps8(), px, edges, t, y_first, y_end, draw_row);
            return;
        }
    }
#endif

    // The rows' ends are worked out a batch at a time before any is drawn:
    // each row's are a chain of conversions, and the rows do not wait on
    // each other that way.
    struct Span {
        alignas(16) float row[A_PADDED];  // the planes' values at the row's first pixel
        int y, x0, x1;
    };
    constexpr int batch = 16;
    Span spans[batch];
    bool past_end = false;
    for (int y = y_first; y < y_end && !past_end;) {
        int spans_made = 0;
        for (; y < y_end && spans_made < batch; ++y) {
            if (y != y_first) {
                y = row_in_strips(t, y);  // past the end of a strip: on to this target's next one
                if (y >= y_end) {
                    past_end = true;
                    break;
                }
            }
            float yc = float(y) + 0.5f;
            float xl = a.x + (yc - a.y) * long_slope;
            float xs = yc < b.y ? a.x + (yc - a.y) * top_slope : b.x + (yc - b.y) * bottom_slope;
            float left = clamp(std::min(xl, xs), guard_lo_x, guard_hi_x);
            float right = clamp(std::max(xl, xs), guard_lo_x, guard_hi_x);
            int x0 = std::max(t.clip_x0, ceil_int(left - 0.5f));
            int x1 = std::min(t.clip_x1, ceil_int(right - 0.5f));
            if (x0 >= x1) continue;
            Span& sp = spans[spans_made++];
            sp.y = y, sp.x0 = x0, sp.x1 = x1;
            float fx = float(x0) + 0.5f - tri.x0, fy = yc - tri.y0;
            each_group<F>([&](int g) {
                store_lanes(sp.row + g,
                            load_lanes(tri.base + g) + load_lanes(tri.ddx + g) * lanes(fx) + load_lanes(tri.ddy + g) * lanes(fy));
            });
        }
        for (int span = 0; span < spans_made; ++span) draw_row(spans[span].y, spans[span].x0, spans[span].x1, spans[span].row);
    }
}

template <unsigned F>
void draw_triangle(const RasterTarget& t, const RasterFace& f, const ScreenVertex& va, const ScreenVertex& vb,
                   const ScreenVertex& vc, const float flat[3]) {
    triangle<F, false>(t, f, va, vb, vc, flat);
}
#if KELVARA_AVX512
// As draw_triangle, the face set up with the sixteen-pixel steps'
// instructions (and the same numbers).
template <unsigned F>
AVX512_FN void draw_triangle16(const RasterTarget& t, const RasterFace& f, const ScreenVertex& va,
                               const ScreenVertex& vb, const ScreenVertex& vc, const float flat[3]) {
    triangle<F, true>(t, f, va, vb, vc, flat);
}
#endif

using TriangleFn = void (*)(const RasterTarget&, const RasterFace&, const ScreenVertex&, const ScreenVertex&,
                            const ScreenVertex&, const float*);

template <size_t... I>
constexpr std::array<TriangleFn, sizeof...(I)> make_table(std::index_sequence<I...>) {
    return {&draw_triangle<unsigned(I)>...};
}
constexpr auto triangle_fns = make_table(std::make_index_sequence<FLAG_COUNT>{});
#if KELVARA_AVX512
template <size_t... I>
constexpr std::array<TriangleFn, sizeof...(I)> make_table16(std::index_sequence<I...>) {
    return {(four_at_a_time<unsigned(I)> ? &draw_triangle16<unsigned(I)> : &draw_triangle<unsigned(I)>)...};
}
constexpr auto triangle_fns16 = make_table16(std::make_index_sequence<FLAG_COUNT>{});
#endif

}  // namespace

bool set_sixteen_pixel_steps(bool on) {
#if KELVARA_AVX512
    draw_held_row();
    have_avx512 = on && machine_has_avx512;
    return have_avx512;
#else
    (void)on;
    return false;
#endif
}

bool set_eight_pixel_steps(bool on) {
#if KELVARA_AVX2
    draw_held_row();
    have_avx2 = on && machine_has_avx2;
    return have_avx2;
#else
    (void)on;
    return false;
#endif
}

void hold_short_rows(bool on) {
#if KELVARA_AVX2
    HeldRow& h = held_row;
    if (on == h.holding) return;
    draw_held_row();
    h.holding = on;
    h.serial = 0;  // the next polygon sets what may join
    h.pixels = nullptr;
#else
    (void)on;
#endif
}

void draw_polygon(const RasterTarget& target, const RasterFace& face, const ScreenVertex* v, int count) {
    if (count < 3 || !target.pixels || !target.depth) return;
    unsigned flags = 0;
    if (face.texture && !face.texture->texels.empty()) {
        flags |= TEX;
        if (face.texture->has_transparent) flags |= KEY;
        if (face.specular) flags |= SPEC;
        if (face.bilinear) flags |= LINEAR;
    }
    if (face.gouraud) flags |= GOURAUD;
    if (target.fog) flags |= FOG;
    if (face.blend) flags |= BLEND;
    float flat[3] = {clamp(v[0].r, 0, 255), clamp(v[0].g, 0, 255), clamp(v[0].b, 0, 255)};
    [[maybe_unused]] bool sixteen = false;  // rows sixteen pixels a step, in quads
#if KELVARA_AVX512
    sixteen = have_avx512 && have_avx2;
#endif
#if KELVARA_AVX2
    HeldRow& h = held_row;
    if (h.holding) {
        // A row held back may only share a step with one of a face drawn with
        // the same numbers; quads keep their own face's flat colour.
        const bool same_flat = sixteen || (flat[0] == h.flat[0] && flat[1] == h.flat[1] && flat[2] == h.flat[2]);
        const bool same = flags == h.kind && face.texture == h.texture && face.perspective == h.perspective &&
                          target.serial != 0 && target.serial == h.serial && target.pixels == h.pixels && same_flat;
        if (!same) {
            draw_held_row();
            h.kind = flags, h.texture = face.texture, h.perspective = face.perspective;
            h.serial = target.serial, h.pixels = target.pixels;
            h.flat[0] = flat[0], h.flat[1] = flat[1], h.flat[2] = flat[2];
        }
    }
#endif
    TriangleFn fn = triangle_fns[flags];
#if KELVARA_AVX512
    if (sixteen) fn = triangle_fns16[flags];
#endif
    for (int i = 1; i + 1 < count; ++i) fn(target, face, v[0], v[i], v[i + 1], flat);
}

}  // namespace scene::detail
