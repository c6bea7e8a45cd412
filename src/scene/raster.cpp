// The triangle rasterizer.
//
// Each triangle is set up as planes over the screen (value = base + x slope +
// y slope) for 1/z, the texture coordinates, the colours and the vertex fog.
// A span is cut into runs of up to 16 pixels; at the ends of each run the
// depth, the perspective-correct texture coordinates and the table fog are
// computed exactly, and stepped linearly in between, so the per-pixel work is
// a few additions, the depth test, a texel fetch and the 5-6-5 write.
#include "scene/raster.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <utility>

namespace scene::detail {
namespace {

enum Flag : unsigned { TEX = 1, KEY = 2, GOURAUD = 4, FOG = 8, BLEND = 16, SPEC = 32, FLAG_COUNT = 64 };

enum Attribute { A_INVZ, A_U, A_V, A_R, A_G, A_B, A_SR, A_SG, A_SB, A_FOG, A_COUNT };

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
        float u = row[A_U] + tri.ddx[A_U] * dx, v = row[A_V] + tri.ddx[A_V] * dx;
        if (f.perspective) u *= z, v *= z;
        p.u = u;
        p.v = v;
        p.r = clamp(row[A_R] + tri.ddx[A_R] * dx, 0, 255);
        p.g = clamp(row[A_G] + tri.ddx[A_G] * dx, 0, 255);
        p.b = clamp(row[A_B] + tri.ddx[A_B] * dx, 0, 255);
        p.sr = clamp(row[A_SR] + tri.ddx[A_SR] * dx, 0, 255);
        p.sg = clamp(row[A_SG] + tri.ddx[A_SG] * dx, 0, 255);
        p.sb = clamp(row[A_SB] + tri.ddx[A_SB] * dx, 0, 255);
        if (t.table_fog)
            p.fog = t.fog_end > t.fog_start ? clamp((z - t.fog_start) / (t.fog_end - t.fog_start), 0, 1)
                                            : (z >= t.fog_end ? 1.0f : 0.0f);
        else
            p.fog = clamp(row[A_FOG] + tri.ddx[A_FOG] * dx, 0, 1);
        return p;
    }
};

inline int32_t fixed(float v) { return int32_t(clamp(v, -32767.0f, 32767.0f) * 65536.0f); }

// Draws pixels x .. x + count - 1 of one row, stepping from the values of
// point a towards those of point b, `steps` pixels further on.
template <unsigned F>
void fill_run(const RasterTarget& t, const RasterFace& f, uint16_t* prow, uint16_t* zrow, int x, int count,
              const Point& a, const Point& b, int steps, const float flat[3]) {
    float inv = steps > 0 ? 1.0f / float(steps) : 0.0f;
    float dz = a.depth, ddz = (b.depth - a.depth) * inv;

    uint32_t u = 0, v = 0, du = 0, dv = 0;
    const uint32_t* texels = nullptr;
    uint32_t wmask = 0, hmask = 0;
    int wshift = 0;
    if constexpr (F & TEX) {
        const Texture::Texels& tx = *f.texture;
        texels = tx.texels.data();
        wmask = tx.width_mask;
        hmask = tx.height_mask;
        wshift = tx.width_shift;
        // Whole turns of the texture are taken off so the fixed-point values stay small.
        float bu = std::floor(a.u / float(tx.width)) * float(tx.width);
        float bv = std::floor(a.v / float(tx.height)) * float(tx.height);
        u = uint32_t(fixed(a.u - bu));
        v = uint32_t(fixed(a.v - bv));
        du = uint32_t(fixed((b.u - a.u) * inv));
        dv = uint32_t(fixed((b.v - a.v) * inv));
    }
    int32_t r, g, bl, dr = 0, dg = 0, db = 0;
    if constexpr (F & GOURAUD) {
        r = int32_t(a.r * 65536.0f);
        g = int32_t(a.g * 65536.0f);
        bl = int32_t(a.b * 65536.0f);
        dr = int32_t((b.r - a.r) * inv * 65536.0f);
        dg = int32_t((b.g - a.g) * inv * 65536.0f);
        db = int32_t((b.b - a.b) * inv * 65536.0f);
    } else {
        r = int32_t(flat[0] * 65536.0f);
        g = int32_t(flat[1] * 65536.0f);
        bl = int32_t(flat[2] * 65536.0f);
    }
    int32_t sr = 0, sg = 0, sb = 0, dsr = 0, dsg = 0, dsb = 0;
    if constexpr (F & SPEC) {
        sr = int32_t(a.sr * 65536.0f);
        sg = int32_t(a.sg * 65536.0f);
        sb = int32_t(a.sb * 65536.0f);
        dsr = int32_t((b.sr - a.sr) * inv * 65536.0f);
        dsg = int32_t((b.sg - a.sg) * inv * 65536.0f);
        dsb = int32_t((b.sb - a.sb) * inv * 65536.0f);
    }
    int32_t fog = 0, dfog = 0;
    if constexpr (F & FOG) {
        fog = int32_t(a.fog * 256.0f * 65536.0f);
        dfog = int32_t((b.fog - a.fog) * inv * 256.0f * 65536.0f);
    }
    const uint32_t alpha = f.alpha, keep = 256 - f.alpha;

    uint16_t* p = prow + x;
    uint16_t* zp = zrow + x;
    for (int i = 0; i < count; ++i) {
        uint32_t d = uint32_t(dz);
        if (d <= zp[i]) {
            uint32_t R, G, B;
            bool draw = true;
            if constexpr (F & TEX) {
                uint32_t texel = texels[(((v >> 16) & hmask) << wshift) | ((u >> 16) & wmask)];
                if constexpr (F & KEY) draw = (texel >> 24) == 0;
                uint32_t cr = uint32_t(r >> 16) + 1, cg = uint32_t(g >> 16) + 1, cb = uint32_t(bl >> 16) + 1;
                R = (((texel >> 16) & 255) * cr) >> 8;
                G = (((texel >> 8) & 255) * cg) >> 8;
                B = ((texel & 255) * cb) >> 8;
                if constexpr (F & SPEC) {
                    R = std::min<uint32_t>(255, R + uint32_t(sr >> 16));
                    G = std::min<uint32_t>(255, G + uint32_t(sg >> 16));
                    B = std::min<uint32_t>(255, B + uint32_t(sb >> 16));
                }
            } else {
                R = uint32_t(r >> 16);
                G = uint32_t(g >> 16);
                B = uint32_t(bl >> 16);
            }
            if (draw) {
                if constexpr (F & FOG) {
                    int32_t k = fog >> 16;
                    R = uint32_t(int32_t(R) + (((int32_t(t.fog_r) - int32_t(R)) * k) >> 8));
                    G = uint32_t(int32_t(G) + (((int32_t(t.fog_g) - int32_t(G)) * k) >> 8));
                    B = uint32_t(int32_t(B) + (((int32_t(t.fog_b) - int32_t(B)) * k) >> 8));
                }
                if constexpr (F & BLEND) {
                    uint32_t dst = p[i];
                    uint32_t dr8 = ((dst >> 8) & 0xF8) | (dst >> 13);
                    uint32_t dg8 = ((dst >> 3) & 0xFC) | ((dst >> 9) & 3);
                    uint32_t db8 = ((dst << 3) & 0xF8) | ((dst >> 2) & 7);
                    R = (R * alpha + dr8 * keep) >> 8;
                    G = (G * alpha + dg8 * keep) >> 8;
                    B = (B * alpha + db8 * keep) >> 8;
                }
                p[i] = uint16_t(((R & 0xF8) << 8) | ((G & 0xFC) << 3) | (B >> 3));
                if constexpr (!(F & BLEND)) zp[i] = uint16_t(d);
            }
        }
        dz += ddz;
        if constexpr (F & TEX) u += du, v += dv;
        if constexpr (F & GOURAUD) r += dr, g += dg, bl += db;
        if constexpr (F & SPEC) sr += dsr, sg += dsg, sb += dsb;
        if constexpr (F & FOG) fog += dfog;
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

    Triangle tri;
    tri.x0 = a.x;
    tri.y0 = a.y;
    float tw = 1, th = 1;
    if constexpr (F & TEX) tw = float(f.texture->width), th = float(f.texture->height);
    auto values = [&](const ScreenVertex& s, float out[A_COUNT]) {
        out[A_INVZ] = s.invz;
        float uu = s.u * tw, vv = s.v * th;
        if (f.perspective) uu *= s.invz, vv *= s.invz;
        out[A_U] = uu;
        out[A_V] = vv;
        out[A_R] = s.r, out[A_G] = s.g, out[A_B] = s.b;
        out[A_SR] = s.sr, out[A_SG] = s.sg, out[A_SB] = s.sb;
        out[A_FOG] = s.fog;
    };
    float va_[A_COUNT], vb_[A_COUNT], vc_[A_COUNT];
    values(a, va_);
    values(b, vb_);
    values(c, vc_);
    float inv_area = 1.0f / area;
    for (int i = 0; i < A_COUNT; ++i) {
        float d1 = vb_[i] - va_[i], d2 = vc_[i] - va_[i];
        tri.ddx[i] = (d1 * e2y - d2 * e1y) * inv_area;
        tri.ddy[i] = (d2 * e1x - d1 * e2x) * inv_area;
        tri.base[i] = va_[i];
    }

    float guard_lo_y = float(t.clip_y0) - 1, guard_hi_y = float(t.clip_y1) + 1;
    int y_first = std::max(t.clip_y0, int(std::ceil(clamp(a.y, guard_lo_y, guard_hi_y) - 0.5f)));
    int y_end = std::min(t.clip_y1, int(std::ceil(clamp(c.y, guard_lo_y, guard_hi_y) - 0.5f)));
    float long_slope = (c.x - a.x) / (c.y - a.y);
    float top_slope = b.y > a.y ? (b.x - a.x) / (b.y - a.y) : 0;
    float bottom_slope = c.y > b.y ? (c.x - b.x) / (c.y - b.y) : 0;
    float guard_lo_x = float(t.clip_x0) - 1, guard_hi_x = float(t.clip_x1) + 1;

    for (int y = y_first; y < y_end; ++y) {
        float yc = float(y) + 0.5f;
        float xl = a.x + (yc - a.y) * long_slope;
        float xs = yc < b.y ? a.x + (yc - a.y) * top_slope : b.x + (yc - b.y) * bottom_slope;
        float left = clamp(std::min(xl, xs), guard_lo_x, guard_hi_x);
        float right = clamp(std::max(xl, xs), guard_lo_x, guard_hi_x);
        int x0 = std::max(t.clip_x0, int(std::ceil(left - 0.5f)));
        int x1 = std::min(t.clip_x1, int(std::ceil(right - 0.5f)));
        if (x0 >= x1) continue;

        Span span{t, f, tri, {}, x0};
        float fx = float(x0) + 0.5f - tri.x0, fy = yc - tri.y0;
        for (int i = 0; i < A_COUNT; ++i) span.row[i] = tri.base[i] + tri.ddx[i] * fx + tri.ddy[i] * fy;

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
    }
    if (face.gouraud) flags |= GOURAUD;
    if (target.fog) flags |= FOG;
    if (face.blend) flags |= BLEND;
    float flat[3] = {clamp(v[0].r, 0, 255), clamp(v[0].g, 0, 255), clamp(v[0].b, 0, 255)};
    TriangleFn fn = triangle_fns[flags];
    for (int i = 1; i + 1 < count; ++i) fn(target, face, v[0], v[i], v[i + 1], flat);
}

}  // namespace scene::detail
