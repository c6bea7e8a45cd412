/*
 * Builds one palette of up to 255 colours from a set of weighted images, then maps an image onto
 * such a palette, with optional error diffusion. Both halves keep entry 0 out of the colour
 * search: pixels with alpha under 0.5 are left out of the histogram and later keep index 0.
 */
#include "quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace assetgen {

namespace {
struct Bin {
    // Axis 0 is bits 10-14 (red), axis 1 bits 5-9 (green), axis 2 bits 0-4 (blue).
    uint16_t key;  // 5 bits per component
    double count;
};

struct Box {
    std::vector<Bin> bins;
    int axis_range(int axis) const {
        int lo = 31, hi = 0;
        for (const Bin& b : bins) {
            int v = (b.key >> (10 - 5 * axis)) & 31;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return hi - lo;
    }
    double weight() const {
        double w = 0;
        for (const Bin& b : bins) w += b.count;
        return w;
    }
};

int component(uint16_t key, int axis) { return (key >> (10 - 5 * axis)) & 31; }

// Squared distance with green weighted most and blue least. On a tie the lowest index wins, so the
// copies of entry 1 that pad a short palette are never returned.
int nearest(const Palette& pal, int r, int g, int b) {
    int best = 1, best_d = 1 << 30;
    for (int i = 1; i < 256; ++i) {
        int dr = pal[size_t(i)].r - r, dg = pal[size_t(i)].g - g, db = pal[size_t(i)].b - b;
        int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}
}  // namespace

Palette median_cut_palette(const std::vector<WeightedImage>& images) {
    std::vector<double> hist(32768, 0.0);
    for (const WeightedImage& wi : images) {
        const Image& img = *wi.image;
        for (size_t i = 0; i < img.px.size(); ++i) {
            if (!img.alpha.empty() && img.alpha[i] < 0.5f) continue;
            const Color& c = img.px[i];
            // Bytes (200, 100, 50) become 25, 12 and 6, giving key 25990.
            int key = (to_byte(c.r) >> 3) << 10 | (to_byte(c.g) >> 3) << 5 | (to_byte(c.b) >> 3);
            hist[size_t(key)] += wi.weight;
        }
    }
    Box all;
    for (int k = 0; k < 32768; ++k)
        if (hist[size_t(k)] > 0) all.bins.push_back({uint16_t(k), hist[size_t(k)]});
    std::vector<Box> boxes{all};
    // The limit is 255 because entry 0 is not a colour slot.
    while (boxes.size() < 255) {
        // split the box with the largest weighted spread
        int pick = -1;
        double best = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].bins.size() < 2) continue;
            int range = std::max({boxes[i].axis_range(0), boxes[i].axis_range(1), boxes[i].axis_range(2)});
            // The square root damps population: range 10 with weight 400 scores 200 and beats
            // range 20 with weight 64, which scores 160.
            double score = range * std::sqrt(boxes[i].weight());
            if (score > best) {
                best = score;
                pick = static_cast<int>(i);
            }
        }
        // Every box is down to a single bin, so there are fewer distinct keys than slots.
        if (pick < 0) break;
        Box& b = boxes[size_t(pick)];
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (b.axis_range(a) > b.axis_range(axis)) axis = a;
        std::sort(b.bins.begin(), b.bins.end(), [axis](const Bin& l, const Bin& r) {
            int lv = component(l.key, axis), rv = component(r.key, axis);
            // The key breaks ties, so the order, and with it the palette, is repeatable.
            return lv != rv ? lv < rv : l.key < r.key;
        });
        double half = b.weight() / 2, acc = 0;
        size_t cut = 1;
        // Stopping before the last bin leaves both parts non-empty: counts 1, 1, 6 cut after the
        // second bin.
        for (size_t i = 0; i + 1 < b.bins.size(); ++i) {
            acc += b.bins[i].count;
            cut = i + 1;
            if (acc >= half) break;
        }
        Box other;
        other.bins.assign(b.bins.begin() + ptrdiff_t(cut), b.bins.end());
        // Trim b before the push_back below, which may reallocate boxes and leave b dangling.
        b.bins.resize(cut);
        boxes.push_back(std::move(other));
    }
    Palette pal{};
    for (size_t i = 0; i < boxes.size(); ++i) {
        double w = 0, r = 0, g = 0, bl = 0;
        for (const Bin& b : boxes[i].bins) {
            w += b.count;
            // The +4 takes the middle of the 8-wide bin: 25 stands for 200-207 and counts as 204.
            r += b.count * (component(b.key, 0) * 8 + 4);
            g += b.count * (component(b.key, 1) * 8 + 4);
            bl += b.count * (component(b.key, 2) * 8 + 4);
        }
        pal[i + 1] = {uint8_t(std::clamp(r / w, 0.0, 255.0)), uint8_t(std::clamp(g / w, 0.0, 255.0)),
                      uint8_t(std::clamp(bl / w, 0.0, 255.0))};
    }
    for (size_t i = boxes.size() + 1; i < 256; ++i) pal[i] = pal[1];
    return pal;
}

Indexed map_to_palette(const Image& img, const Palette& pal, bool dither) {
    Indexed out;
    out.w = img.w;
    out.h = img.h;
    out.palette = pal;
    out.px.assign(img.px.size(), 0);
    // One slot per 4x4x4 colour cell, -1 while unset; the first colour met in a cell decides the
    // index for the whole cell.
    std::vector<int16_t> cache(1 << 18, -1);
    auto lookup = [&](int r, int g, int b) {
        int key = (r >> 2) << 12 | (g >> 2) << 6 | (b >> 2);
        if (cache[size_t(key)] < 0) cache[size_t(key)] = static_cast<int16_t>(nearest(pal, r, g, b));
        return static_cast<uint8_t>(cache[size_t(key)]);
    };
    // Pixel x uses slot x + 1, so the spare slot at each end takes error spilling past the row
    // without bounds checks.
    std::vector<std::array<float, 3>> err_cur(size_t(img.w) + 2), err_next(size_t(img.w) + 2);
    for (int y = 0; y < img.h; ++y) {
        // After the swap this buffer still holds the finished row's error.
        std::fill(err_next.begin(), err_next.end(), std::array<float, 3>{0, 0, 0});
        for (int x = 0; x < img.w; ++x) {
            size_t i = size_t(y) * img.w + x;
            if (!img.alpha.empty() && img.alpha[i] < 0.5f) continue;
            const Color& c = img.px[i];
            float v[3] = {c.r * 255, c.g * 255, c.b * 255};
            if (dither)
                for (int k = 0; k < 3; ++k) v[k] += err_cur[size_t(x) + 1][size_t(k)];
            int r = std::clamp(int(v[0] + 0.5f), 0, 255), g = std::clamp(int(v[1] + 0.5f), 0, 255),
                b = std::clamp(int(v[2] + 0.5f), 0, 255);
            uint8_t idx = lookup(r, g, b);
            out.px[i] = idx;
            if (dither) {
                const Rgb8& p = pal[idx];
                float e[3] = {v[0] - p.r, v[1] - p.g, v[2] - p.b};
                for (int k = 0; k < 3; ++k) {
                    // Limits how far error can build up and smear: 80 becomes 48, which spreads as
                    // 21, 9, 15 and 3.
                    e[k] = std::clamp(e[k], -48.0f, 48.0f);
                    err_cur[size_t(x) + 2][size_t(k)] += e[k] * 7 / 16;
                    err_next[size_t(x)][size_t(k)] += e[k] * 3 / 16;
                    err_next[size_t(x) + 1][size_t(k)] += e[k] * 5 / 16;
                    err_next[size_t(x) + 2][size_t(k)] += e[k] * 1 / 16;
                }
            }
        }
        std::swap(err_cur, err_next);
    }
    return out;
}

}  // namespace assetgen
