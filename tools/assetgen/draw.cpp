/*
 * Paints anti-aliased shapes and light effects into an Image. The shape helpers build closed point
 * lists and pass them to fill_outline, which ends in fill_outline_shaded, the scanline filler that
 * measures coverage and blends. The gradient, glow, blit, blur, crop and resize routines bypass
 * that filler and work on pixels directly. Pixel x covers the range x to x + 1, so shapes may
 * start and end at fractional positions.
 */
#include "draw.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {
constexpr int kSubRows = 5;  // sub-scanlines per pixel row for anti-aliasing

// One edge crossing on a sample line; dir is 1 where the contour runs towards larger y and -1
// where it runs back.
struct Crossing {
    float x;
    int dir;
};

// Adds coverage `amount` for the horizontal span [xa, xb) into `cov` (index 0 = column x0).
void add_span(std::vector<float>& cov, int x0, float xa, float xb, float amount) {
    int n = static_cast<int>(cov.size());
    // With x0 = 10, a span from 12.25 to 14.5 becomes 2.25 to 4.5 and adds 0.75, 1 and 0.5 times
    // amount to entries 2, 3 and 4.
    xa -= x0;
    xb -= x0;
    if (xb <= 0 || xa >= n) return;
    xa = std::max(xa, 0.0f);
    xb = std::min(xb, static_cast<float>(n));
    int ia = static_cast<int>(xa), ib = static_cast<int>(xb);
    // A span inside one pixel adds its bare width; the two partial ends below would overstate it
    // by a whole pixel.
    if (ia == ib) {
        cov[ia] += (xb - xa) * amount;
        return;
    }
    cov[ia] += (ia + 1 - xa) * amount;
    for (int i = ia + 1; i < ib; ++i) cov[i] += amount;
    // A span clipped at the right edge has ib == n, one past the last entry.
    if (ib < n) cov[ib] += (xb - ib) * amount;
}
}  // namespace

// Finds where the contours cross kSubRows sample lines per row and gathers the inside spans in
// cov. A pixel is blended at most once per call, so contours overlapping within one Outline do not
// add up, while separate calls do.
void fill_outline_shaded(Image& img, const Outline& shape, const std::function<Color(int, int)>& colour, float opacity) {
    float minx = 1e30f, miny = 1e30f, maxx = -1e30f, maxy = -1e30f;
    for (auto& ct : shape.contours)
        for (auto& p : ct) {
            minx = std::min(minx, p.x); maxx = std::max(maxx, p.x);
            miny = std::min(miny, p.y); maxy = std::max(maxy, p.y);
        }
    if (minx > maxx) return;
    int x0 = std::max(0, static_cast<int>(std::floor(minx)));
    int x1 = std::min(img.w - 1, static_cast<int>(std::ceil(maxx)));
    int y0 = std::max(0, static_cast<int>(std::floor(miny)));
    int y1 = std::min(img.h - 1, static_cast<int>(std::ceil(maxy)));
    if (x0 > x1 || y0 > y1) return;
    std::vector<float> cov(size_t(x1 - x0 + 1));
    std::vector<Crossing> xs;
    for (int y = y0; y <= y1; ++y) {
        std::fill(cov.begin(), cov.end(), 0.0f);
        for (int s = 0; s < kSubRows; ++s) {
            // Samples lie in the middle of their sub-rows: 7.1, 7.3, 7.5, 7.7 and 7.9 for row 7.
            float sy = y + (s + 0.5f) / kSubRows;
            xs.clear();
            for (auto& ct : shape.contours) {
                size_t n = ct.size();
                for (size_t i = 0; i < n; ++i) {
                    Pt a = ct[i], b = ct[(i + 1) % n];
                    if (a.y == b.y) continue;
                    // The direction must be read before the swap, which puts the smaller y first.
                    int dir = a.y < b.y ? 1 : -1;
                    if (dir < 0) std::swap(a, b);
                    // Including the smaller y but not the larger counts a vertex shared by two
                    // edges once when the contour passes through it.
                    if (sy < a.y || sy >= b.y) continue;
                    float t = (sy - a.y) / (b.y - a.y);
                    xs.push_back({a.x + (b.x - a.x) * t, dir});
                }
            }
            std::sort(xs.begin(), xs.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
            int wind = 0;
            float span_start = 0;
            for (const Crossing& cr : xs) {
                int before = wind;
                wind += cr.dir;
                // Windings of 0, 1, 2, 1, 0 across nested contours give one span, from the first
                // crossing to the last.
                if (before == 0 && wind != 0) span_start = cr.x;
                else if (before != 0 && wind == 0) add_span(cov, x0, span_start, cr.x, 1.0f / kSubRows);
            }
        }
        for (int x = x0; x <= x1; ++x) {
            float a = cov[size_t(x - x0)];
            if (a > 0.001f) img.blend(x, y, colour(x, y), std::min(a, 1.0f) * opacity);
        }
    }
}

void fill_outline(Image& img, const Outline& shape, Color c, float opacity) {
    fill_outline_shaded(img, shape, [c](int, int) { return c; }, opacity);
}

void fill_polygon(Image& img, const std::vector<Pt>& pts, Color c, float opacity) {
    Outline o;
    o.add(pts);
    fill_outline(img, o, c, opacity);
}

void fill_rect(Image& img, float x0, float y0, float x1, float y1, Color c, float opacity) {
    fill_polygon(img, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, c, opacity);
}

void fill_round_rect(Image& img, float x0, float y0, float x1, float y1, float r, Color c, float opacity) {
    fill_outline(img, round_rect_outline(x0, y0, x1, y1, r), c, opacity);
}

// Limits r to half the shorter side, so a 10 by 4 rectangle asked for radius 5 gets 2. The outline
// is four quarter arcs of nine points, and the edges joining them form the straight sides.
Outline round_rect_outline(float x0, float y0, float x1, float y1, float r) {
    r = std::max(0.0f, std::min({r, (x1 - x0) / 2, (y1 - y0) / 2}));
    std::vector<Pt> pts;
    const float cx[4] = {x1 - r, x0 + r, x0 + r, x1 - r};
    const float cy[4] = {y0 + r, y0 + r, y1 - r, y1 - r};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= 8; ++i) {
            float a = static_cast<float>(M_PI) / 2 * (k + i / 8.0f);
            pts.push_back({cx[k] + r * std::cos(a), cy[k] - r * std::sin(a)});
        }
    Outline o;
    o.add(pts);
    return o;
}

void fill_ellipse(Image& img, float cx, float cy, float rx, float ry, Color c, float opacity) {
    std::vector<Pt> pts;
    int n = std::max(16, static_cast<int>((rx + ry) * 1.5f));
    for (int i = 0; i < n; ++i) {
        float a = 2 * static_cast<float>(M_PI) * i / n;
        pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    fill_polygon(img, pts, c, opacity);
}

void fill_ring(Image& img, float cx, float cy, float ro, float ri, Color c, float opacity) {
    Outline o;
    std::vector<Pt> outer, inner;
    int n = std::max(24, static_cast<int>(ro * 3));
    for (int i = 0; i < n; ++i) {
        float a = 2 * static_cast<float>(M_PI) * i / n;
        outer.push_back({cx + ro * std::cos(a), cy + ro * std::sin(a)});
        // The inner circle runs the opposite way, so its winding cancels the outer one to zero and
        // leaves the hole empty. Running both the same way would fill the disc.
        inner.push_back({cx + ri * std::cos(-a), cy + ri * std::sin(-a)});
    }
    o.add(outer);
    o.add(inner);
    fill_outline(img, o, c, opacity);
}

void draw_line(Image& img, float x0, float y0, float x1, float y1, float width, Color c, float opacity) {
    float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-6f) return;
    // Half the width along the unit normal: a left-to-right line of width 4 gets (0, 2). The ends
    // are cut square at the given points.
    float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    fill_polygon(img, {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c, opacity);
}

// Needs at least one stop, in ascending t; values outside the stops take the nearest end colour.
// With stops at 0, 0.5 and 1, t = 0.75 mixes the last two half and half.
Color gradient_at(const std::vector<Stop>& stops, float t) {
    if (t <= stops.front().t) return stops.front().c;
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].t) {
            float u = (t - stops[i - 1].t) / std::max(1e-6f, stops[i].t - stops[i - 1].t);
            return mix(stops[i - 1].c, stops[i].c, u);
        }
    return stops.back().c;
}

void vertical_gradient(Image& img, int y0, int y1, const std::vector<Stop>& stops) {
    for (int y = std::max(0, y0); y <= std::min(img.h - 1, y1); ++y) {
        // Measured from the unclipped y0, so a gradient running off the image keeps its slope: for
        // rows -10 to 30, row 0 has t = 0.25.
        Color c = gradient_at(stops, y1 == y0 ? 0.0f : float(y - y0) / float(y1 - y0));
        for (int x = 0; x < img.w; ++x) img.at(x, y) = c;
    }
}

void glow(Image& img, float cx, float cy, float r, Color c, float strength) {
    int x0 = std::max(0, int(cx - r)), x1 = std::min(img.w - 1, int(cx + r) + 1);
    int y0 = std::max(0, int(cy - r)), y1 = std::min(img.h - 1, int(cy + r) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy)) / r;
            if (d < 1) {
                // The squared falloff gives a quarter of the strength at half the radius. The
                // light is added to the pixel, not mixed with it.
                float a = (1 - d) * (1 - d) * strength;
                Color& p = img.at(x, y);
                p = add(p, scale(c, a));
                if (!img.alpha.empty()) {
                    float& q = img.alpha[size_t(y) * img.w + x];
                    q = std::min(1.0f, q + a);
                }
            }
        }
}

void blit(Image& dst, const Image& src, int x, int y, float opacity) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i) {
            float a = src.alpha.empty() ? 1.0f : src.alpha[size_t(j) * src.w + i];
            dst.blend(x + i, y + j, src.at(i, j), a * opacity);
        }
}

// Each pass averages along rows, then along columns, which equals a square box at less cost.
// Results go to tmp because neighbours still need the unblurred values.
void blur(Image& img, int radius, int passes) {
    if (radius <= 0) return;
    std::vector<Color> tmp(img.px.size());
    auto pass = [&](bool horizontal) {
        int n = horizontal ? img.w : img.h, m = horizontal ? img.h : img.w;
        for (int j = 0; j < m; ++j) {
            for (int i = 0; i < n; ++i) {
                Color s{};
                int cnt = 0;
                for (int k = -radius; k <= radius; ++k) {
                    // Edge pixels repeat beyond the border: at i = 0 with radius 2, pixel 0 counts
                    // three times, so borders do not darken.
                    int q = std::clamp(i + k, 0, n - 1);
                    const Color& c = horizontal ? img.at(q, j) : img.at(j, q);
                    s = add(s, c);
                    ++cnt;
                }
                (horizontal ? tmp[size_t(j) * img.w + i] : tmp[size_t(i) * img.w + j]) = scale(s, 1.0f / cnt);
            }
        }
        img.px = tmp;
    };
    for (int p = 0; p < passes; ++p) {
        pass(true);
        pass(false);
    }
}

Image crop(const Image& img, int x, int y, int w, int h) {
    Image out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (img.inside(x + i, y + j)) out.at(i, j) = img.at(x + i, y + j);
    return out;
}

Image resize(const Image& img, int w, int h) {
    Image out(w, h);
    float sx = float(img.w) / w, sy = float(img.h) / h;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // average over the source footprint (at least one sample)
            float fx0 = i * sx, fx1 = (i + 1) * sx, fy0 = j * sy, fy1 = (j + 1) * sy;
            Color s{};
            float wsum = 0;
            for (int y = int(fy0); y < std::max(int(std::ceil(fy1)), int(fy0) + 1) && y < img.h; ++y)
                for (int x = int(fx0); x < std::max(int(std::ceil(fx1)), int(fx0) + 1) && x < img.w; ++x) {
                    float wx = std::min(fx1, float(x + 1)) - std::max(fx0, float(x));
                    float wy = std::min(fy1, float(y + 1)) - std::max(fy0, float(y));
                    // Weights are overlap areas: shrinking width 3 to 2, column 0 takes source
                    // pixel 0 fully and pixel 1 by half. The floor keeps wsum above zero when
                    // rounding leaves no overlap.
                    float wgt = std::max(wx, 0.01f) * std::max(wy, 0.01f);
                    s = add(s, scale(img.at(x, y), wgt));
                    wsum += wgt;
                }
            out.at(i, j) = scale(s, 1.0f / wsum);
        }
    return out;
}

}  // namespace assetgen
