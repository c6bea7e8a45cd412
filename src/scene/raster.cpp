// The triangle rasterizer.
//
// Each triangle is set up as planes over the screen (value = base + x slope +
// y slope) for 1/z and for what its kind of face needs of the texture
// coordinates, the colours and the vertex fog. A span is cut into runs of up
// to 16 pixels; at the ends of each run the depth, the perspective-correct
// texture coordinates and the table fog are computed exactly, and stepped
// linearly in between, so the per-pixel work is a few additions, the depth
// test, a texel fetch and the 5-6-5 write.
#include "scene/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#if defined(__SSE2__) && !defined(KELVARA_SCALAR_RASTER)
#include <emmintrin.h>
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

enum Attribute { A_INVZ, A_U, A_V, A_R, A_G, A_B, A_SR, A_SG, A_SB, A_FOG, A_COUNT };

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

constexpr int run_length = 16;

struct Triangle {
    float x0, y0;  // the plane's reference point
    float ddx[A_COUNT], ddy[A_COUNT], base[A_COUNT];
};

// Exact values at one pixel of a span.
struct Point {
    float depth;
    float u, v;  // texels
    float r, g, b, sr, sg, sb;
    float fog;   // 0..1
};

inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// std::ceil and std::floor for values well inside the int range, without the
// library call.
inline int ceil_int(float v) {
    int i = int(v);
    return i + (v > float(i));
}
inline float floor_small(float v) {
    if (!(std::fabs(v) < 1.0e9f)) return std::floor(v);
    int i = int(v);
    return float(i - (v < float(i)));
}

template <unsigned F>
struct Span {
    const RasterTarget& t;
    const RasterFace& f;
    const Triangle& tri;
    float row[A_COUNT];  // plane values at the span's first pixel
    int x_first;

    Point at(int x) const {
        float dx = float(x - x_first);
        Point p;
        float invz = std::max(row[A_INVZ] + tri.ddx[A_INVZ] * dx, 1e-12f);
        float z = 1.0f / invz;
        p.depth = clamp((z - t.front) * t.depth_scale, 0.0f, 65535.0f);
        if constexpr ((F & TEX) != 0) {
            float u = row[A_U] + tri.ddx[A_U] * dx, v = row[A_V] + tri.ddx[A_V] * dx;
            if (f.perspective) u *= z, v *= z;
            p.u = u;
            p.v = v;
        }
        if constexpr ((F & GOURAUD) != 0) {
            p.r = clamp(row[A_R] + tri.ddx[A_R] * dx, 0, 255);
            p.g = clamp(row[A_G] + tri.ddx[A_G] * dx, 0, 255);
            p.b = clamp(row[A_B] + tri.ddx[A_B] * dx, 0, 255);
        }
        if constexpr ((F & SPEC) != 0) {
            p.sr = clamp(row[A_SR] + tri.ddx[A_SR] * dx, 0, 255);
            p.sg = clamp(row[A_SG] + tri.ddx[A_SG] * dx, 0, 255);
            p.sb = clamp(row[A_SB] + tri.ddx[A_SB] * dx, 0, 255);
        }
        if constexpr ((F & FOG) != 0) {
            if (t.table_fog)
                p.fog = t.fog_end > t.fog_start ? clamp((z - t.fog_start) / (t.fog_end - t.fog_start), 0, 1)
                                                : (z >= t.fog_end ? 1.0f : 0.0f);
            else
                p.fog = clamp(row[A_FOG] + tri.ddx[A_FOG] * dx, 0, 1);
        }
        return p;
    }
};

inline int32_t fixed(float v) { return int32_t(clamp(v, -32767.0f, 32767.0f) * 65536.0f); }

// Mixes two texels' red and blue (or green) by w/256 of b.
inline uint32_t mix_pairs(uint32_t a, uint32_t b, uint32_t w) {
    return (((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
}
inline uint32_t mix_texels(uint32_t a, uint32_t b, uint32_t w) {
    return mix_pairs(a, b, w) | (mix_pairs(a >> 8, b >> 8, w) << 8);
}

// The stepped values of a run: 16.16 fixed point, stepped per pixel.
struct RunState {
    uint32_t z, dz;  // depth
    uint32_t u, v, du, dv;  // texels (wrapping)
    int32_t r, g, b, dr, dg, db;
    int32_t sr, sg, sb, dsr, dsg, dsb;
    int32_t fog, dfog;  // 0 .. 256 << 16
};

#if defined(__SSE2__) && !defined(KELVARA_SCALAR_RASTER)
// The SSE2 path draws four pixels a step for textured faces that neither
// blend nor add a specular colour (nearly all of a course); the numbers are
// those of the one-pixel loop below, so both draw the same pixels (compile
// with KELVARA_SCALAR_RASTER defined to draw everything one pixel a step and
// compare).
template <unsigned F>
constexpr bool four_at_a_time = (F & TEX) != 0 && (F & (BLEND | SPEC)) == 0;

inline __m128i lanes_of(uint32_t base, uint32_t step) {
    return _mm_add_epi32(_mm_set1_epi32(int32_t(base)),
                         _mm_set_epi32(int32_t(3 * step), int32_t(2 * step), int32_t(step), 0));
}
// Each 32-bit lane's low 16 bits (values 0 .. 65535) as four 16-bit values.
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

// Draws the first `count` pixels (a multiple of four) and steps `s` past them.
template <unsigned F>
void fill_four(const RasterTarget& t, const Texture::Texels& tx, uint16_t* p, uint16_t* zp, int count, RunState& s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wmask = _mm_set1_epi32(int32_t(tx.width_mask)), hmask = _mm_set1_epi32(int32_t(tx.height_mask));
    const __m128i wshift = _mm_cvtsi32_si128(tx.width_shift);
    const uint32_t* texels = tx.texels.data();
    __m128i z = lanes_of(s.z, s.dz), u = lanes_of(s.u, s.du), v = lanes_of(s.v, s.dv);
    const __m128i z4 = _mm_set1_epi32(int32_t(4 * s.dz)), u4 = _mm_set1_epi32(int32_t(4 * s.du)),
                  v4 = _mm_set1_epi32(int32_t(4 * s.dv));
    __m128i r = lanes_of(uint32_t(s.r), uint32_t(s.dr)), g = lanes_of(uint32_t(s.g), uint32_t(s.dg)),
            b = lanes_of(uint32_t(s.b), uint32_t(s.db));
    const __m128i r4 = _mm_set1_epi32(4 * s.dr), g4 = _mm_set1_epi32(4 * s.dg), b4 = _mm_set1_epi32(4 * s.db);
    __m128i fog = lanes_of(uint32_t(s.fog), uint32_t(s.dfog));
    const __m128i fog4 = _mm_set1_epi32(4 * s.dfog);
    const __m128i fog_colour = _mm_set_epi16(0, int16_t(t.fog_r), int16_t(t.fog_g), int16_t(t.fog_b), 0,
                                             int16_t(t.fog_r), int16_t(t.fog_g), int16_t(t.fog_b));
    // The flat colour multiplier, c + 1 per channel (blue, green, red, none).
    const int16_t fr = int16_t((s.r >> 16) + 1), fg = int16_t((s.g >> 16) + 1), fb = int16_t((s.b >> 16) + 1);
    const __m128i flat_colour = _mm_set_epi16(0, fr, fg, fb, 0, fr, fg, fb);
    const __m128i one = _mm_set1_epi32(1);

    for (int i = 0; i < count; i += 4) {
        __m128i d = _mm_srli_epi32(z, 16);
        __m128i below = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(zp + i)), zero);
        __m128i pass = _mm_xor_si128(_mm_cmpgt_epi32(d, below), _mm_set1_epi32(-1));
        if (_mm_movemask_epi8(pass) != 0) {
            __m128i texel = gather(texels, texel_index(u, v, wmask, hmask, wshift));
            if constexpr ((F & KEY) != 0) pass = _mm_and_si128(pass, _mm_cmpeq_epi32(_mm_srli_epi32(texel, 24), zero));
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
            __m128i colour_lo = flat_colour, colour_hi = flat_colour;
            if constexpr ((F & GOURAUD) != 0) {
                __m128i cb = _mm_add_epi32(_mm_srai_epi32(b, 16), one), cg = _mm_add_epi32(_mm_srai_epi32(g, 16), one);
                __m128i cr = _mm_add_epi32(_mm_srai_epi32(r, 16), one);
                __m128i bg = _mm_unpacklo_epi16(_mm_packs_epi32(cb, cb), _mm_packs_epi32(cg, cg));
                __m128i rn = _mm_unpacklo_epi16(_mm_packs_epi32(cr, cr), zero);
                colour_lo = _mm_unpacklo_epi32(bg, rn);
                colour_hi = _mm_unpackhi_epi32(bg, rn);
            }
            lo = _mm_srli_epi16(_mm_mullo_epi16(lo, colour_lo), 8);
            hi = _mm_srli_epi16(_mm_mullo_epi16(hi, colour_hi), 8);
            if constexpr ((F & FOG) != 0) {
                __m128i k_lo, k_hi;
                spread(_mm_srai_epi32(fog, 16), k_lo, k_hi);
                lo = mix16(lo, fog_colour, k_lo);
                hi = mix16(hi, fog_colour, k_hi);
            }
            __m128i c = _mm_packus_epi16(lo, hi);  // 0x..RRGGBB per pixel
            __m128i c565 = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 8), _mm_set1_epi32(0xF800)),
                             _mm_and_si128(_mm_srli_epi32(c, 5), _mm_set1_epi32(0x07E0))),
                _mm_and_si128(_mm_srli_epi32(c, 3), _mm_set1_epi32(0x001F)));
            __m128i m16 = _mm_packs_epi32(pass, pass);
            __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + i),
                             _mm_or_si128(_mm_and_si128(m16, narrow(c565)), _mm_andnot_si128(m16, old)));
            __m128i old_z = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(zp + i));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(zp + i),
                             _mm_or_si128(_mm_and_si128(m16, narrow(d)), _mm_andnot_si128(m16, old_z)));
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
    s.z += n * s.dz, s.u += n * s.du, s.v += n * s.dv;
    if constexpr ((F & GOURAUD) != 0) {
        s.r = int32_t(uint32_t(s.r) + n * uint32_t(s.dr));
        s.g = int32_t(uint32_t(s.g) + n * uint32_t(s.dg));
        s.b = int32_t(uint32_t(s.b) + n * uint32_t(s.db));
    }
    if constexpr ((F & FOG) != 0) s.fog = int32_t(uint32_t(s.fog) + n * uint32_t(s.dfog));
}
#endif

// Draws pixels x .. x + count - 1 of one row, stepping from the values of
// point a towards those of point b, `steps` pixels further on.
template <unsigned F>
void fill_run(const RasterTarget& t, const RasterFace& f, uint16_t* prow, uint16_t* zrow, int x, int count,
              const Point& a, const Point& b, int steps, const float flat[3]) {
    float inv = steps > 0 ? 1.0f / float(steps) : 0.0f;
    RunState s{};
    s.z = uint32_t(a.depth * 65536.0f);
    s.dz = uint32_t(int32_t((b.depth - a.depth) * inv * 65536.0f));

    const uint32_t* texels = nullptr;
    uint32_t wmask = 0, hmask = 0;
    int wshift = 0;
    if constexpr ((F & TEX) != 0) {
        const Texture::Texels& tx = *f.texture;
        texels = tx.texels.data();
        wmask = tx.width_mask;
        hmask = tx.height_mask;
        wshift = tx.width_shift;
        // Whole turns of the texture are taken off so the fixed-point values
        // stay small (the sides are powers of two: the divisions are exact).
        float bu = floor_small(a.u * (1.0f / float(tx.width))) * float(tx.width);
        float bv = floor_small(a.v * (1.0f / float(tx.height))) * float(tx.height);
        s.u = uint32_t(fixed(a.u - bu));
        s.v = uint32_t(fixed(a.v - bv));
        s.du = uint32_t(fixed((b.u - a.u) * inv));
        s.dv = uint32_t(fixed((b.v - a.v) * inv));
    }
    // A colour channel from a towards b in 16.16.
    auto channel = [inv](float from, float to, int32_t& value, int32_t& step) {
        value = int32_t(from * 65536.0f);
        step = int32_t((to - from) * inv * 65536.0f);
    };
    if constexpr ((F & GOURAUD) != 0) {
        channel(a.r, b.r, s.r, s.dr);
        channel(a.g, b.g, s.g, s.dg);
        channel(a.b, b.b, s.b, s.db);
    } else {
        s.r = int32_t(flat[0] * 65536.0f);
        s.g = int32_t(flat[1] * 65536.0f);
        s.b = int32_t(flat[2] * 65536.0f);
    }
    if constexpr ((F & SPEC) != 0) {
        channel(a.sr, b.sr, s.sr, s.dsr);
        channel(a.sg, b.sg, s.sg, s.dsg);
        channel(a.sb, b.sb, s.sb, s.dsb);
    }
    if constexpr ((F & FOG) != 0) {
        s.fog = int32_t(a.fog * 256.0f * 65536.0f);
        s.dfog = int32_t((b.fog - a.fog) * inv * 256.0f * 65536.0f);
    }
    const uint32_t alpha = f.alpha, keep = 256 - f.alpha;
    const int32_t fog_r = int32_t(t.fog_r), fog_g = int32_t(t.fog_g), fog_b = int32_t(t.fog_b);

    uint16_t* p = prow + x;
    uint16_t* zp = zrow + x;
    int i = 0;
#if defined(__SSE2__) && !defined(KELVARA_SCALAR_RASTER)
    if constexpr (four_at_a_time<F>) {
        i = count & ~3;
        if (i) fill_four<F>(t, *f.texture, p, zp, i, s);
    }
#endif
    for (; i < count; ++i) {
        uint32_t d = s.z >> 16;
        if (d <= zp[i]) {
            uint32_t R, G, B;
            bool draw = true;
            if constexpr ((F & TEX) != 0) {
                const uint32_t u = s.u, v = s.v;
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
                uint32_t cr = uint32_t(s.r >> 16) + 1, cg = uint32_t(s.g >> 16) + 1, cb = uint32_t(s.b >> 16) + 1;
                R = (((texel >> 16) & 255) * cr) >> 8;
                G = (((texel >> 8) & 255) * cg) >> 8;
                B = ((texel & 255) * cb) >> 8;
                if constexpr ((F & SPEC) != 0) {
                    R = std::min<uint32_t>(255, R + uint32_t(s.sr >> 16));
                    G = std::min<uint32_t>(255, G + uint32_t(s.sg >> 16));
                    B = std::min<uint32_t>(255, B + uint32_t(s.sb >> 16));
                }
            } else {
                R = uint32_t(s.r >> 16);
                G = uint32_t(s.g >> 16);
                B = uint32_t(s.b >> 16);
            }
            if (draw) {
                if constexpr ((F & FOG) != 0) {
                    int32_t k = s.fog >> 16;
                    R = uint32_t(int32_t(R) + (((fog_r - int32_t(R)) * k) >> 8));
                    G = uint32_t(int32_t(G) + (((fog_g - int32_t(G)) * k) >> 8));
                    B = uint32_t(int32_t(B) + (((fog_b - int32_t(B)) * k) >> 8));
                }
                if constexpr ((F & BLEND) != 0) {
                    uint32_t dst = p[i];
                    uint32_t dr8 = ((dst >> 8) & 0xF8) | (dst >> 13);
                    uint32_t dg8 = ((dst >> 3) & 0xFC) | ((dst >> 9) & 3);
                    uint32_t db8 = ((dst << 3) & 0xF8) | ((dst >> 2) & 7);
                    R = (R * alpha + dr8 * keep) >> 8;
                    G = (G * alpha + dg8 * keep) >> 8;
                    B = (B * alpha + db8 * keep) >> 8;
                }
                p[i] = uint16_t(((R & 0xF8) << 8) | ((G & 0xFC) << 3) | (B >> 3));
                if constexpr ((F & BLEND) == 0) zp[i] = uint16_t(d);
            }
        }
        s.z += s.dz;
        if constexpr ((F & TEX) != 0) s.u += s.du, s.v += s.dv;
        if constexpr ((F & GOURAUD) != 0) s.r += s.dr, s.g += s.dg, s.b += s.db;
        if constexpr ((F & SPEC) != 0) s.sr += s.dsr, s.sg += s.dsg, s.sb += s.dsb;
        if constexpr ((F & FOG) != 0) s.fog += s.dfog;
    }
}

template <unsigned F>
void draw_triangle(const RasterTarget& t, const RasterFace& f, const ScreenVertex& va, const ScreenVertex& vb,
                   const ScreenVertex& vc, const float flat[3]) {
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
    const int band_rows = 1 << t.band_shift;
    if (t.band_count > 1) {
        // Start at the first row of one of this band's strips.
        int strip = y_first >> t.band_shift;
        int skip = ((t.band_index - strip) % t.band_count + t.band_count) % t.band_count;
        if (skip) y_first = (strip + skip) << t.band_shift;
        if (y_first >= y_end) return;
    }

    Triangle tri;
    tri.x0 = a.x;
    tri.y0 = a.y;
    float tw = 1, th = 1;
    if constexpr ((F & TEX) != 0) tw = float(f.texture->width), th = float(f.texture->height);
    auto values = [&](const ScreenVertex& s, float out[A_COUNT]) {
        out[A_INVZ] = s.invz;
        if constexpr ((F & TEX) != 0) {
            float uu = s.u * tw, vv = s.v * th;
            if (f.perspective) uu *= s.invz, vv *= s.invz;
            out[A_U] = uu;
            out[A_V] = vv;
        }
        if constexpr ((F & GOURAUD) != 0) out[A_R] = s.r, out[A_G] = s.g, out[A_B] = s.b;
        if constexpr ((F & SPEC) != 0) out[A_SR] = s.sr, out[A_SG] = s.sg, out[A_SB] = s.sb;
        if constexpr ((F & FOG) != 0) out[A_FOG] = s.fog;
    };
    float va_[A_COUNT], vb_[A_COUNT], vc_[A_COUNT];
    values(a, va_);
    values(b, vb_);
    values(c, vc_);
    float inv_area = 1.0f / area;
    each_plane<F>([&](auto I) {
        float d1 = vb_[I] - va_[I], d2 = vc_[I] - va_[I];
        tri.ddx[I] = (d1 * e2y - d2 * e1y) * inv_area;
        tri.ddy[I] = (d2 * e1x - d1 * e2x) * inv_area;
        tri.base[I] = va_[I];
    });

    float long_slope = (c.x - a.x) / (c.y - a.y);
    float top_slope = b.y > a.y ? (b.x - a.x) / (b.y - a.y) : 0;
    float bottom_slope = c.y > b.y ? (c.x - b.x) / (c.y - b.y) : 0;
    float guard_lo_x = float(t.clip_x0) - 1, guard_hi_x = float(t.clip_x1) + 1;

    for (int y = y_first; y < y_end; ++y) {
        if (t.band_count > 1 && (y & (band_rows - 1)) == 0 && y != y_first) {
            // Past the end of a strip: on to this band's next one.
            y += (t.band_count - 1) << t.band_shift;
            if (y >= y_end) break;
        }
        float yc = float(y) + 0.5f;
        float xl = a.x + (yc - a.y) * long_slope;
        float xs = yc < b.y ? a.x + (yc - a.y) * top_slope : b.x + (yc - b.y) * bottom_slope;
        float left = clamp(std::min(xl, xs), guard_lo_x, guard_hi_x);
        float right = clamp(std::max(xl, xs), guard_lo_x, guard_hi_x);
        int x0 = std::max(t.clip_x0, ceil_int(left - 0.5f));
        int x1 = std::min(t.clip_x1, ceil_int(right - 0.5f));
        if (x0 >= x1) continue;

        Span<F> span{t, f, tri, {}, x0};
        float fx = float(x0) + 0.5f - tri.x0, fy = yc - tri.y0;
        each_plane<F>([&](auto I) { span.row[I] = tri.base[I] + tri.ddx[I] * fx + tri.ddy[I] * fy; });

        uint16_t* prow = t.pixels + std::ptrdiff_t(y) * t.pitch;
        uint16_t* zrow = t.depth + std::ptrdiff_t(y) * t.depth_pitch;
        int last = x1 - 1;
        Point from = span.at(x0);
        for (int x = x0; x <= last;) {
            int next = std::min(x + run_length, last);
            if (next == x) {  // a single pixel left
                fill_run<F>(t, f, prow, zrow, x, 1, from, from, 0, flat);
                break;
            }
            Point to = span.at(next);
            int count = next == last ? next - x + 1 : next - x;
            fill_run<F>(t, f, prow, zrow, x, count, from, to, next - x, flat);
            from = to;
            x += count;
        }
    }
}

using TriangleFn = void (*)(const RasterTarget&, const RasterFace&, const ScreenVertex&, const ScreenVertex&,
                            const ScreenVertex&, const float*);

template <size_t... I>
constexpr std::array<TriangleFn, sizeof...(I)> make_table(std::index_sequence<I...>) {
    return {&draw_triangle<unsigned(I)>...};
}
constexpr auto triangle_fns = make_table(std::make_index_sequence<FLAG_COUNT>{});

}  // namespace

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
    TriangleFn fn = triangle_fns[flags];
    for (int i = 1; i + 1 < count; ++i) fn(target, face, v[0], v[i], v[i + 1], flat);
}

}  // namespace scene::detail
