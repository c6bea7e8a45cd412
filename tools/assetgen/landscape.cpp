#include "landscape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rng.h"

namespace assetgen {

void paint_stars(Image& img, uint32_t seed, int y_max, int count, float brightness) {
    Rng r(seed);
    for (int i = 0; i < count; ++i) {
        float x = static_cast<float>(r.uniform() * img.w), y = static_cast<float>(r.uniform() * y_max);
        float b = static_cast<float>(r.range(0.25, 1.0)) * brightness * (1.0f - 0.6f * y / std::max(1, y_max));
        Color c = mix(Color{0.8f, 0.85f, 1.0f}, Color{1.0f, 0.95f, 0.85f}, static_cast<float>(r.uniform()));
        int xi = static_cast<int>(x), yi = static_cast<int>(y);
        img.blend(xi, yi, c, b);
        if (b > 0.8f) {
            img.blend(xi + 1, yi, c, b * 0.35f);
            img.blend(xi - 1, yi, c, b * 0.35f);
            img.blend(xi, yi + 1, c, b * 0.35f);
            img.blend(xi, yi - 1, c, b * 0.35f);
        }
    }
}

void paint_aurora(Image& img, uint32_t seed, int y0, int y1, Color c1, Color c2, float strength, bool wrap) {
    int period = wrap ? 8 : 0;
    for (int x = 0; x < img.w; ++x) {
        double u = double(x) / img.w * 8;
        double curtain = fbm(u, 0.5, seed, 3, period);
        double centre = y0 + (y1 - y0) * (0.35 + 0.4 * fbm(u * 0.5, 3.5, seed + 7, 2, wrap ? 4 : 0));
        double rays = 0.6 + 0.4 * value_noise(double(x) / img.w * 160, 1.5, seed + 3, wrap ? 160 : 0);
        for (int y = std::max(0, y0); y < std::min(img.h, y1); ++y) {
            double d = (y - centre) / ((y1 - y0) * 0.35);
            double band = d < 0 ? std::exp(-d * d * 1.5) : std::exp(-d * d * 6);
            float a = static_cast<float>(band * curtain * curtain * rays * strength);
            Color c = mix(c2, c1, static_cast<float>(std::clamp(0.5 + d * 0.6, 0.0, 1.0)));
            Color& p = img.at(x, y);
            p = add(p, scale(c, a));
        }
    }
}

void paint_range(Image& img, uint32_t seed, const RangeStyle& st, bool wrap) {
    // When wrapping, every noise layer must repeat exactly once across the
    // picture: an even period keeps the half-frequency layer whole too.
    int period = wrap ? std::max(2, 2 * static_cast<int>(std::lround(img.w / st.feature / 2))) : 0;
    float feature = wrap ? float(img.w) / period : st.feature;
    // Ridge line: sharp peaks (ridged noise) over broad massifs.
    auto ridge = [&](double x) {
        double u = x / feature;
        double broad = fbm(u * 0.5, 0.25, seed, 2, period ? std::max(1, period / 2) : 0);
        double peaks = 0, amp = 0.6, norm = 0;
        int p = period;
        double f = 1;
        for (int o = 0; o < 5; ++o) {
            double n = value_noise(u * f, 3.5 + o, seed + 17 * o, p);
            peaks += amp * (1 - std::fabs(2 * n - 1));
            norm += amp;
            amp *= 0.45;
            f *= 2;
            if (p) p *= 2;
        }
        peaks /= norm;
        return st.base_y - st.height * static_cast<float>(0.15 + 0.85 * (0.45 * broad + 0.55 * peaks * peaks * 1.4));
    };
    // The ridge line over the picture and a margin either side, for the
    // slopes measured wide below the peaks.
    const int margin = static_cast<int>(std::ceil(st.height)) + 8;
    std::vector<float> top(size_t(img.w + 2 * margin));
    for (int x = -margin; x < img.w + margin; ++x) top[size_t(x + margin)] = static_cast<float>(ridge(x + 0.5));
    auto ridge_at = [&](float x) {
        const float c = std::clamp(x, float(-margin), float(img.w + margin - 1));
        const int i = std::min(static_cast<int>(std::floor(c)), img.w + margin - 2);
        const float f = c - float(i);
        return top[size_t(i + margin)] * (1 - f) + top[size_t(i + 1 + margin)] * f;
    };
    // Light on a face: the mountain's side falls away from the ridge, so its
    // slope across the picture is the ridge's slope measured over a width that
    // grows with the depth below the ridge. Near the crest the light follows
    // every notch; lower down whole flanks are lit or shaded, in cones under
    // the peaks, and not in columns of one brightness.
    const int texture_period = wrap ? std::max(1, img.w / 36) : 0;
    const double texture_scale = wrap ? double(texture_period) / img.w : 1.0 / 36;
    for (int x = 0; x < img.w; ++x) {
        const float t = top[size_t(x + margin)];
        for (int y = std::max(0, int(std::floor(t))); y < img.h; ++y) {
            float cover = std::clamp(float(y + 1) - t, 0.0f, 1.0f);
            float below = (y - t) / st.height;
            float depth = std::clamp((y - t) / std::max(1.0f, st.base_y - t), 0.0f, 1.0f);
            const float w = 2.0f + 0.6f * std::max(0.0f, float(y) - t);
            const float slope = (ridge_at(float(x) + w) - ridge_at(float(x) - w)) / (2 * w) * st.light_from;
            // rock bands and snow texture: patches as wide as they are tall, a
            // little drawn out down the fall line
            double g = fbm(x * texture_scale + (y - t) * 0.012 * st.light_from, y / 40.0, seed + 11, 4, texture_period);
            float face = std::clamp(0.55f - slope * 2.2f + float(g - 0.5) * 0.5f, 0.0f, 1.0f);
            float alt = std::clamp((st.base_y - y) / st.height, 0.0f, 1.0f);
            // bare rock on the steep shaded flanks, where snow does not hold
            bool rock = g > 0.58 + 0.3 * alt - 0.25 * std::min(1.0f, below * 3) +
                                0.35f * (face - 0.4f) &&
                        below > 0.05f;
            Color c = rock ? mix(scale(st.rock, 0.75f), st.rock, face) : mix(st.shade, st.snow, face);
            c = mix(c, st.haze, st.haze_amount * depth + 0.15f * (1 - alt));
            img.blend(x, y, c, cover);
        }
    }
}

void paint_pines(Image& img, uint32_t seed, float base_y, float height, Color c, int count, bool wrap, Color snow,
                 float snow_amount) {
    Rng r(seed);
    for (int i = 0; i < count; ++i) {
        float x = static_cast<float>(r.uniform() * img.w);
        float h = height * static_cast<float>(r.range(0.55, 1.1));
        float w = h * static_cast<float>(r.range(0.32, 0.42));
        float by = base_y + static_cast<float>(r.range(-0.08, 0.12)) * height;
        for (int copy = 0; copy < (wrap ? 2 : 1); ++copy) {
            // the wrapped copy stands one picture width away, on the other side
            float cx = copy == 0 ? x : (x > img.w / 2 ? x - img.w : x + img.w);
            // three stacked tiers, each a triangle with a snowy upper edge
            for (int t = 0; t < 4; ++t) {
                float ty = by - h * (0.15f + 0.22f * t);
                float tw = w * (1.0f - 0.22f * t);
                float tt = ty - h * 0.42f;
                fill_polygon(img, {{cx - tw / 2, ty}, {cx + tw / 2, ty}, {cx, tt}}, c);
                fill_polygon(img, {{cx - tw * 0.3f, ty - h * 0.16f}, {cx + tw * 0.05f, ty - h * 0.12f}, {cx, tt}}, snow,
                             snow_amount);
            }
            fill_rect(img, cx - w * 0.06f, by - h * 0.16f, cx + w * 0.06f, by, scale(c, 0.7f));
        }
    }
}

void paint_snowfield(Image& img, uint32_t seed, int y0, Color near_c, Color far_c, bool wrap) {
    for (int y = std::max(0, y0); y < img.h; ++y) {
        float t = float(y - y0) / std::max(1, img.h - y0);
        int period = wrap ? std::max(1, img.w / 90) : 0;
        double sx = wrap ? double(period) / img.w : 1.0 / 90;
        for (int x = 0; x < img.w; ++x) {
            double n = fbm(x * sx, y / 18.0, seed, 4, period);
            Color c = mix(far_c, near_c, std::pow(t, 0.7f));
            c = scale(c, static_cast<float>(0.9 + 0.18 * n));
            img.at(x, y) = c;
        }
    }
}

void paint_snowfall(Image& img, uint32_t seed, int count, float opacity) {
    Rng r(seed);
    for (int i = 0; i < count; ++i) {
        float x = static_cast<float>(r.uniform() * img.w), y = static_cast<float>(r.uniform() * img.h);
        float s = static_cast<float>(r.range(0.6, 2.2));
        fill_ellipse(img, x, y, s, s, {1, 1, 1}, opacity * static_cast<float>(r.range(0.3, 1.0)));
    }
}

}  // namespace assetgen
