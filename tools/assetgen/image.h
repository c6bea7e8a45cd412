// Pictures in memory: full-colour images the painters draw into, and
// palette-indexed images for the 8-bit menu pages and sprite banks.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace assetgen {

struct Color {
    float r = 0, g = 0, b = 0;
};

inline Color rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }
inline Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Color scale(Color a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline Color add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline uint8_t to_byte(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// A full-colour picture, rows from the top, components 0..1.
struct Image {
    int w = 0, h = 0;
    std::vector<Color> px;
    std::vector<float> alpha;  // coverage, used by sprite pictures only (empty = opaque)

    Image() = default;
    Image(int width, int height, Color fill = {}) : w(width), h(height), px(size_t(width) * height, fill) {}
    Color& at(int x, int y) { return px[size_t(y) * w + x]; }
    const Color& at(int x, int y) const { return px[size_t(y) * w + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // Blends colour c over pixel (x, y) with opacity a; outside pixels are ignored.
    void blend(int x, int y, Color c, float a) {
        if (!inside(x, y) || a <= 0) return;
        a = std::min(a, 1.0f);
        Color& p = at(x, y);
        p = mix(p, c, a);
        if (!alpha.empty()) {
            float& q = alpha[size_t(y) * w + x];
            q = q + (1 - q) * a;
        }
    }
    void enable_alpha() { alpha.assign(px.size(), 0.0f); }
};

struct Rgb8 {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb8&) const = default;
};
using Palette = std::array<Rgb8, 256>;

// A palette-indexed picture, rows from the top.
struct Indexed {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    Palette palette{};
};

}  // namespace assetgen
