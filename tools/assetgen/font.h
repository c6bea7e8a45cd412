// TrueType outlines for the text in the generated pictures (DejaVu Sans from
// the font folder). Glyph outlines are read from the font's glyf table and
// filled with the anti-aliased outline filler of draw.h.
#pragma once
#include <filesystem>
#include <string_view>

#include "bytes.h"
#include "draw.h"

namespace assetgen {

class Font {
public:
    // Loads a TrueType file; false (with a message) when it is missing or not a font we can read.
    bool load(const std::filesystem::path& path);
    bool loaded() const { return !data_.empty(); }

    // Width in pixels of `text` at `size` pixels per em.
    float width(std::string_view text, float size) const;
    // Outline of `text` with its baseline starting at (x, y), `size` pixels per em.
    Outline outline(std::string_view text, float x, float y, float size, float slant = 0) const;
    float ascent(float size) const { return ascent_ * size / units_; }

private:
    int glyph_index(uint32_t code) const;
    float advance(int glyph) const;
    void glyph_contours(int glyph, float ox, float oy, float scale, float slant, Outline& out, int depth,
                        const float m[4]) const;
    unsigned u16(size_t at) const { return at + 1 < data_.size() ? (data_[at] << 8 | data_[at + 1]) : 0; }
    int s16(size_t at) const { return static_cast<int16_t>(u16(at)); }
    uint32_t u32(size_t at) const { return (uint32_t(u16(at)) << 16) | u16(at + 2); }

    Bytes data_;
    size_t glyf_ = 0, loca_ = 0, hmtx_ = 0, cmap4_ = 0;
    int units_ = 2048, long_loca_ = 0, n_hmetrics_ = 0, n_glyphs_ = 0, ascent_ = 0;
};

struct Fonts {
    Font regular, bold;
};

// The fonts the painters use; loaded once by main (and by the tests).
Fonts& fonts();
bool load_fonts(const std::filesystem::path& dir);

enum class Align { left, center, right };

struct TextStyle {
    float size = 24;
    Color color{1, 1, 1};
    bool bold = false;
    float slant = 0;           // oblique lean (0.2 is a usual italic)
    float shadow = 0;          // drop shadow offset in pixels (0 = none)
    Color shadow_color{0, 0, 0};
    float outline = 0;         // dark outline thickness in pixels (0 = none)
    Color outline_color{0, 0, 0};
    Align align = Align::left;
};

// Draws `text` with its baseline at y; returns the drawn width.
float draw_text(Image& img, std::string_view text, float x, float y, const TextStyle& st);
float text_width(std::string_view text, const TextStyle& st);
// Text filled with a vertical gradient from `top` (at the cap height) to `bottom` (at the baseline).
float draw_text_gradient(Image& img, std::string_view text, float x, float y, const TextStyle& st, Color top,
                         Color bottom);

}  // namespace assetgen
