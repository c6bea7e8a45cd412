/*
 * Draws a line of text into a surface with FreeType and measures fonts. text_out asks sized_font
 * for the metrics at one size and slant, which asks FontLibrary for the face, and then glyph for
 * each character's ink mask, rendered once and kept. A face is shared by all sizes and slants, so
 * set_font_size has to run before metrics are read or a glyph is loaded from it. The faces and
 * masks live in one process-wide library without a lock of its own.
 */
#include "platform/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/display.h"
#include "platform/fault.h"

namespace platform {
namespace {

std::string g_font_dir = "fonts";

// A glyph as text_out draws it: ink or not per pixel of its bitmap, placed
// from the pen.
struct Glyph {
    // `tried` without `loaded` marks a character that failed once; it is not loaded again.
    bool tried = false, loaded = false;
    // Whole pixels: `left` runs from the pen to the bitmap's first column, `top` from the baseline
    // up to its first row.
    int advance = 0, left = 0, top = 0;
    unsigned rows = 0, width = 0;
    std::vector<uint8_t> ink;  // rows x width, 1 for ink
};

// One face at one size and slant: its line metrics and the glyphs drawn so far.
struct SizedFont {
    int ascent = 0, line_height = 0;
    Glyph glyphs[256];
};

struct FontLibrary {
    FT_Library library = nullptr;
    std::map<std::string, FT_Face> faces;  // by file name
    // Weight counts only as bold or not, so weights 400 and 500 at one height share an entry.
    std::map<std::tuple<bool, int, bool>, std::unique_ptr<SizedFont>> sized;  // bold, height, italic
    bool reported = false;

    // Faces go first: FT_Done_FreeType also frees the faces still open in the library, and
    // releasing one after that would touch freed memory.
    ~FontLibrary() {
        for (auto& [name, face] : faces) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Only a face that loaded is stored, so after a failure the next call tries the file again,
    // while `reported` keeps the message to a single line.
    FT_Face face(bool bold) {
        const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
        if (auto it = faces.find(file); it != faces.end()) return it->second;
        if (!library && FT_Init_FreeType(&library) != 0) return nullptr;
        std::string path = g_font_dir + "/" + file;
        FT_Face f = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &f) != 0) {
            if (!reported) std::fprintf(stderr, "kelvara: cannot load the font %s\n", path.c_str());
            reported = true;
            return nullptr;
        }
        faces[file] = f;
        return f;
    }
};

FontLibrary& fonts() {
    static FontLibrary lib;
    return lib;
}

// A font's height is its character cell, ascent and descent together, as a
// window font's height is; the letters themselves are a little smaller.
// Oblique is the regular face sheared by about 12 degrees.
void set_font_size(FT_Face face, const FontSpec& spec) {
    // FreeType counts in 1/64 pixel, so a height of 16 is requested as 1024. The zero width
    // follows the height's scale, and a height of 0 or less becomes 16.
    FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_CELL, 0, (spec.height > 0 ? spec.height : 16) * 64, 0, 0};
    FT_Request_Size(face, &request);
    // The matrix is 16.16 fixed point: 0x3800 is 0.21875, so a point 16 pixels above the baseline
    // moves 3.5 to the right. It is set for upright text too, to clear a slant left on the shared
    // face.
    FT_Matrix shear{0x10000, spec.italic ? 0x3800 : 0, 0, 0x10000};
    FT_Set_Transform(face, &shear, nullptr);
}

// The face at the font's size and slant, with its line metrics; null without the font file.
SizedFont* sized_font(const FontSpec& wanted, FT_Face& face) {
    const bool bold = wanted.weight >= 700;
    face = fonts().face(bold);
    if (!face) return nullptr;
    // Entries are not erased and each SizedFont has its own allocation, so the returned pointer
    // stays good as the map grows.
    auto& slot = fonts().sized[{bold, wanted.height, wanted.italic}];
    if (!slot) {
        slot = std::make_unique<SizedFont>();
        set_font_size(face, wanted);
        slot->ascent = static_cast<int>(face->size->metrics.ascender >> 6);
        slot->line_height = static_cast<int>(face->size->metrics.height >> 6);
    }
    return slot.get();
}

// A character's glyph, rendered the first time it is asked for.
const Glyph& glyph(SizedFont& font, FT_Face face, const FontSpec& wanted, unsigned char ch) {
    Glyph& g = font.glyphs[ch];
    if (g.tried) return g;
    g.tried = true;
    // The face may have been left at another size or slant since this font's metrics were read.
    set_font_size(face, wanted);
    if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.loaded = true;
    g.advance = static_cast<int>(slot->advance.x >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.rows = bm.rows;
    g.width = bm.width;
    // A blank such as the space has no pixels and leaves this empty; only its advance matters.
    // FreeType's rows lie `pitch` bytes apart, while the mask is packed at `width`. Coverage runs
    // from 0 to 255, and 128 or more counts as ink.
    g.ink.resize(size_t(bm.rows) * bm.width);
    // Text is not antialiased on these displays: a pixel is ink or not.
    for (unsigned row = 0; row < bm.rows; ++row)
        for (unsigned col = 0; col < bm.width; ++col)
            g.ink[size_t(row) * bm.width + col] = bm.buffer[row * bm.pitch + col] >= 128 ? 1 : 0;
    return g;
}

// Takes the smallest squared distance in red, green and blue. On a tie the lower index wins, as
// only a strictly smaller distance replaces the best. Without a palette the colour's low byte is
// itself the index.
uint8_t nearest_palette_index(const Palette* pal, ColorRef c) {
    if (!pal) return static_cast<uint8_t>(c & 0xFF);
    int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    int best = 0;
    long best_d = -1;
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = pal->entries[i];
        long d = (e.red - r) * (e.red - r) + (e.green - g) * (e.green - g) + (e.blue - b) * (e.blue - b);
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

// Red moves from the lowest byte to the top five bits: 0x000000FF becomes 0xF800, and 0x00336699
// becomes 0x9B26.
uint16_t to_565(ColorRef c) {
    uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

}  // namespace

// Read when a face is first loaded; a face already loaded stays in use.
void set_font_dir(const std::string& dir) {
    g_font_dir = dir;
}

FontSpec default_window_font() { return FontSpec{16, 400, false}; }

TextContext::TextContext(Surface* target) : target_(target) {}

Result TextContext::get_text_metrics(TextMetrics& out) {
    if (Result r = check_fault("text.metrics"); r != ok) return r;
    FT_Face face = fonts().face(font_.weight >= 700);
    if (!face) return err::generic;
    // This resizes the shared face but harms no cached font, since glyph sets the size again
    // before it renders.
    set_font_size(face, font_);
    out.height = static_cast<int>(face->size->metrics.height >> 6);
    out.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    // The average advance of the lower-case letters and the space.
    long total = 0;
    int count = 0;
    for (char ch = 'a'; ch <= 'z'; ++ch) {
        if (FT_Load_Char(face, static_cast<FT_ULong>(ch), FT_LOAD_DEFAULT) == 0) {
            total += face->glyph->advance.x >> 6;
            ++count;
        }
    }
    // Letters that failed to load are left out of the average, which is rounded down: 210 pixels
    // over 26 letters give 8. If none loaded, half the height stands in.
    out.average_char_width = count ? static_cast<int>(total / count) : font_.height / 2;
    return ok;
}

Result TextContext::text_out(int x, int y, std::string_view text) {
    if (Result r = check_fault("text.out"); r != ok) return r;
    if (!target_) return err::invalid_object;
    FT_Face face = nullptr;
    // Fetched before the lock, so a missing font returns with nothing to unlock.
    SizedFont* font = sized_font(font_, face);
    if (!font) return err::generic;
    SurfaceLock lk;
    if (Result r = target_->lock(lk); r != ok) return r;
    const int w = static_cast<int>(lk.width), h = static_cast<int>(lk.height);
    const int ascent = font->ascent;
    const int line_h = font->line_height;
    const bool sixteen = lk.bits_per_pixel == 16;
    auto* base = static_cast<uint8_t*>(lk.bits);
    // Colours are converted once per call, which keeps the 256-entry search out of the pixel
    // loops.
    const uint8_t fg8 = nearest_palette_index(target_->palette(), text_color_);
    const uint8_t bg8 = nearest_palette_index(target_->palette(), background_color_);
    const uint16_t fg16 = to_565(text_color_), bg16 = to_565(background_color_);

    int pen = x;
    for (char raw : text) {
        unsigned char ch = static_cast<unsigned char>(raw);
        if (ch == '\r' || ch == '\n') continue;  // line ends are not drawn
        const Glyph& g = glyph(*font, face, font_, ch);
        // A character without a glyph takes no room: the pen stays where it is.
        if (!g.loaded) continue;
        int advance = g.advance;
        // The cell, one advance wide and one line high, is filled before the ink so that the
        // letter lands on top.
        if (mode_ == BackgroundMode::opaque) {
            for (int yy = y; yy < y + line_h; ++yy) {
                if (yy < 0 || yy >= h) continue;
                for (int xx = pen; xx < pen + advance; ++xx) {
                    if (xx < 0 || xx >= w) continue;
                    uint8_t* p = base + static_cast<size_t>(yy) * lk.pitch;
                    if (sixteen) std::memcpy(p + xx * 2, &bg16, 2);
                    else p[xx] = bg8;
                }
            }
        }
        for (unsigned row = 0; row < g.rows; ++row) {
            // With y 10, ascent 15 and top 12 the first row lands on 13. The casts keep the sum
            // signed, so rows above the surface come out negative and are skipped.
            int yy = y + ascent - g.top + static_cast<int>(row);
            if (yy < 0 || yy >= h) continue;
            uint8_t* p = base + static_cast<size_t>(yy) * lk.pitch;
            const uint8_t* ink = g.ink.data() + size_t(row) * g.width;
            for (unsigned col = 0; col < g.width; ++col) {
                int xx = pen + g.left + static_cast<int>(col);
                if (xx < 0 || xx >= w || !ink[col]) continue;
                if (sixteen) std::memcpy(p + xx * 2, &fg16, 2);
                else p[xx] = fg8;
            }
        }
        pen += advance;
    }
    // No path returns between the lock and here, so each successful lock is released.
    target_->unlock();
    return ok;
}

}  // namespace platform
