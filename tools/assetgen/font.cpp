/*
 * Reads TrueType files and turns UTF-8 text into filled shapes on an Image. Font::load locates the
 * tables and keeps the raw bytes; later calls decode characters, map them to glyphs and read
 * contours straight from those bytes. Font::outline collects a whole string into one Outline,
 * which draw_text and draw_text_gradient pass to the polygon filler. Both fonts live in one shared
 * Fonts object, so load_fonts has to run before text is measured or drawn.
 */
#include "font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace assetgen {

// Returns false and leaves data_ empty when the file is unreadable, a needed table is absent or no
// format 4 character map is found.
bool Font::load(const std::filesystem::path& path) {
    data_.clear();
    Bytes d;
    if (!read_file(path, d) || d.size() < 12) {
        std::fprintf(stderr, "kelvara-assets: cannot read the font %s\n", path.c_str());
        return false;
    }
    data_ = std::move(d);
    unsigned tables = u16(4);
    size_t head = 0, hhea = 0, maxp = 0, cmap = 0;
    for (unsigned i = 0; i < tables; ++i) {
        // The table directory follows the 12-byte header in 16-byte records, with the tag first
        // and the file offset at byte 8.
        size_t rec = 12 + 16 * i;
        if (rec + 16 > data_.size()) break;
        std::string_view tag(reinterpret_cast<const char*>(&data_[rec]), 4);
        size_t off = u32(rec + 8);
        if (tag == "head") head = off;
        else if (tag == "hhea") hhea = off;
        else if (tag == "maxp") maxp = off;
        else if (tag == "cmap") cmap = off;
        else if (tag == "glyf") glyf_ = off;
        else if (tag == "loca") loca_ = off;
        else if (tag == "hmtx") hmtx_ = off;
    }
    // Offset 0 is the file header and never a table, so zero can stand for absent.
    if (!head || !hhea || !maxp || !cmap || !glyf_ || !loca_ || !hmtx_) {
        std::fprintf(stderr, "kelvara-assets: %s is not a TrueType font with outlines\n", path.c_str());
        data_.clear();
        return false;
    }
    units_ = u16(head + 18);
    // Non-zero means that loca holds 32-bit offsets; zero means 16-bit ones.
    long_loca_ = s16(head + 50);
    ascent_ = s16(hhea + 4);
    n_hmetrics_ = u16(hhea + 34);
    n_glyphs_ = u16(maxp + 4);
    unsigned subtables = u16(cmap + 2);
    for (unsigned i = 0; i < subtables; ++i) {
        size_t rec = cmap + 4 + 8 * i;
        unsigned platform = u16(rec), encoding = u16(rec + 2);
        size_t off = cmap + u32(rec + 4);
        // A platform 3 map wins wherever it is listed; a platform 0 map is taken only while
        // nothing else has been chosen.
        if (platform == 3 && (encoding == 1 || encoding == 0) && u16(off) == 4) cmap4_ = off;
        if (!cmap4_ && platform == 0 && u16(off) == 4) cmap4_ = off;
    }
    // units_ later divides the text size, so it must be positive.
    if (!cmap4_ || units_ <= 0) {
        std::fprintf(stderr, "kelvara-assets: %s has no usable character map\n", path.c_str());
        data_.clear();
        return false;
    }
    return true;
}

// Looks a character up in the format 4 map, which covers codes up to 0xFFFF. Glyph 0, the
// missing-glyph shape, is returned for anything unmapped.
int Font::glyph_index(uint32_t code) const {
    if (code > 0xFFFF) return 0;
    unsigned segs = u16(cmap4_ + 6) / 2;
    size_t ends = cmap4_ + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
    for (unsigned i = 0; i < segs; ++i) {
        unsigned end = u16(ends + 2 * i);
        // Segments are sorted by end code, so the first one ending at or after code is the only
        // candidate.
        if (code > end) continue;
        unsigned start = u16(starts + 2 * i);
        if (code < start) return 0;
        unsigned delta = u16(deltas + 2 * i), range = u16(ranges + 2 * i);
        // The sum wraps at 65536, which lets a delta act as negative: code 65 with delta 65507
        // gives glyph 36.
        if (range == 0) return (code + delta) & 0xFFFF;
        // The range value is a byte distance counted from its own slot in the ranges array, hence
        // the base of ranges + 2 * i.
        size_t at = ranges + 2 * i + range + 2 * (code - start);
        unsigned g = u16(at);
        return g ? (g + delta) & 0xFFFF : 0;
    }
    return 0;
}

float Font::advance(int glyph) const {
    // Glyphs beyond the last metrics record share its advance, as in fixed-width fonts. The result
    // is in font units, not pixels.
    int i = glyph < n_hmetrics_ ? glyph : n_hmetrics_ - 1;
    return static_cast<float>(u16(hmtx_ + 4 * i));
}

// Appends one glyph's contours to out with its origin at (ox, oy). Composite glyphs call this
// again for their parts, passing on the combined matrix m; the depth limit ends fonts whose parts
// refer back to themselves.
void Font::glyph_contours(int glyph, float ox, float oy, float scale, float slant, Outline& out, int depth,
                          const float m[4]) const {
    if (glyph < 0 || glyph >= n_glyphs_ || depth > 4) return;
    // Short entries store half the byte offset, so 50 means byte 100. The table has one entry more
    // than there are glyphs, so glyph + 1 also works for the last.
    size_t start = long_loca_ ? u32(loca_ + 4 * glyph) : 2 * size_t(u16(loca_ + 2 * glyph));
    size_t end = long_loca_ ? u32(loca_ + 4 * glyph + 4) : 2 * size_t(u16(loca_ + 2 * glyph + 2));
    if (end <= start) return;  // empty glyph (space)
    size_t g = glyf_ + start;
    if (g + 10 > data_.size()) return;
    int contours = s16(g);
    // Maps font units (after the component matrix) to picture pixels; y grows downwards.
    auto place = [&](float fx, float fy) {
        float tx = m[0] * fx + m[2] * fy, ty = m[1] * fx + m[3] * fy;
        // Slant shifts x in proportion to height, so the baseline stays put: at 0.2, a point 1000
        // units up moves 200 units right.
        return Pt{ox + (tx + slant * ty) * scale, oy - ty * scale};
    };
    if (contours < 0) {
        size_t p = g + 10;
        unsigned flags;
        do {
            flags = u16(p);
            int sub = u16(p + 2);
            p += 4;
            float dx, dy;
            // Offsets and scales vary in size with the flags, so p must pass them even for a part
            // that is not drawn, or the next record would be misread.
            if (flags & 1) { dx = s16(p); dy = s16(p + 2); p += 4; }
            else { dx = static_cast<int8_t>(data_[p]); dy = static_cast<int8_t>(data_[p + 1]); p += 2; }
            float sm[4] = {1, 0, 0, 1};
            // Scales are fixed-point with 16384 as 1, so 8192 halves the part.
            if (flags & 8) { sm[0] = sm[3] = s16(p) / 16384.0f; p += 2; }
            else if (flags & 0x40) { sm[0] = s16(p) / 16384.0f; sm[3] = s16(p + 2) / 16384.0f; p += 4; }
            else if (flags & 0x80) {
                sm[0] = s16(p) / 16384.0f; sm[1] = s16(p + 2) / 16384.0f;
                sm[2] = s16(p + 4) / 16384.0f; sm[3] = s16(p + 6) / 16384.0f; p += 8;
            }
            // The part's own matrix acts first and the parent's second; swapping them would
            // distort nested parts.
            float cm[4] = {m[0] * sm[0] + m[2] * sm[1], m[1] * sm[0] + m[3] * sm[1],
                           m[0] * sm[2] + m[2] * sm[3], m[1] * sm[2] + m[3] * sm[3]};
            Pt o = place(dx, dy);
            if (flags & 2) glyph_contours(sub, o.x, o.y, scale, slant, out, depth + 1, cm);
        } while (flags & 0x20);
        return;
    }
    std::vector<int> end_pts(static_cast<size_t>(contours));
    for (int i = 0; i < contours; ++i) end_pts[size_t(i)] = u16(g + 10 + 2 * i);
    // Contour ends are point indices in rising order, so the last one plus 1 is the point count.
    int n_points = contours ? end_pts.back() + 1 : 0;
    size_t p = g + 10 + 2 * contours;
    p += 2 + u16(p);  // instructions
    std::vector<uint8_t> flags;
    while (static_cast<int>(flags.size()) < n_points && p < data_.size()) {
        uint8_t f = data_[p++];
        flags.push_back(f);
        // Bit 8 says that the next byte counts further copies of this flag.
        if (f & 8) {
            int rep = data_[p++];
            for (int r = 0; r < rep; ++r) flags.push_back(f);
        }
    }
    flags.resize(size_t(n_points));
    std::vector<float> xs(static_cast<size_t>(n_points)), ys(static_cast<size_t>(n_points));
    int v = 0;
    for (int i = 0; i < n_points; ++i) {
        uint8_t f = flags[size_t(i)];
        // Coordinates are stored as steps from the previous point. With bit 2 set the step is one
        // byte and bit 16 is its sign, so 30 without bit 16 means -30; with bit 2 clear, bit 16
        // means no step at all.
        if (f & 2) { int d = data_[p++]; v += (f & 16) ? d : -d; }
        else if (!(f & 16)) { v += s16(p); p += 2; }
        xs[size_t(i)] = float(v);
    }
    // The y steps start only after all x steps, so this needs its own loop and a fresh running
    // value.
    v = 0;
    for (int i = 0; i < n_points; ++i) {
        uint8_t f = flags[size_t(i)];
        if (f & 4) { int d = data_[p++]; v += (f & 32) ? d : -d; }
        else if (!(f & 32)) { v += s16(p); p += 2; }
        ys[size_t(i)] = float(v);
    }
    int first = 0;
    for (int c = 0; c < contours; ++c) {
        int last = end_pts[size_t(c)];
        int n = last - first + 1;
        if (n < 2) { first = last + 1; continue; }
        struct P { float x, y; bool on; };
        std::vector<P> pts;
        for (int i = first; i <= last; ++i) pts.push_back({xs[size_t(i)], ys[size_t(i)], (flags[size_t(i)] & 1) != 0});
        // start at an on-curve point (or the midpoint of the first two off-curve points)
        size_t s = 0;
        while (s < pts.size() && !pts[s].on) ++s;
        P start_pt = s < pts.size() ? pts[s] : P{(pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2, true};
        std::vector<Pt> poly;
        poly.push_back(place(start_pt.x, start_pt.y));
        P cur = start_pt;
        bool have_ctrl = false;
        P ctrl{};
        // Flattens a quadratic curve from cur into six straight pieces and moves cur to its end.
        // The start is not added, as poly already holds it.
        auto quad_to = [&](P c1, P to) {
            for (int k = 1; k <= 6; ++k) {
                float t = k / 6.0f, u = 1 - t;
                float qx = u * u * cur.x + 2 * u * t * c1.x + t * t * to.x;
                float qy = u * u * cur.y + 2 * u * t * c1.y + t * t * to.y;
                poly.push_back(place(qx, qy));
            }
            cur = to;
        };
        size_t count = pts.size();
        size_t begin = s < pts.size() ? s : 0;
        for (size_t k = 1; k <= count; ++k) {
            P q = pts[(begin + k) % count];
            if (s >= pts.size() && k == count) q = start_pt;
            if (q.on) {
                if (have_ctrl) quad_to(ctrl, q);
                else { poly.push_back(place(q.x, q.y)); cur = q; }
                have_ctrl = false;
            } else {
                // Two control points in a row imply a curve point halfway: (0, 10) and (10, 10)
                // join at (5, 10).
                if (have_ctrl) quad_to(ctrl, P{(ctrl.x + q.x) / 2, (ctrl.y + q.y) / 2, true});
                ctrl = q;
                have_ctrl = true;
            }
        }
        if (have_ctrl) quad_to(ctrl, start_pt);
        out.add(std::move(poly));
        first = last + 1;
    }
}

namespace {
// Decodes one UTF-8 character starting at text[i]; advances i.
uint32_t next_char(std::string_view text, size_t& i) {
    uint8_t c = static_cast<uint8_t>(text[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    // The mask keeps the lead byte's payload: E2 82 AC starts as 2, becomes 130, then 8364. Text
    // ending in mid-character returns what was read so far.
    uint32_t v = c & (0x3F >> extra);
    for (int k = 0; k < extra && i < text.size(); ++k) v = (v << 6) | (static_cast<uint8_t>(text[i++]) & 0x3F);
    return v;
}
}  // namespace

float Font::width(std::string_view text, float size) const {
    if (!loaded()) return 0;
    float w = 0;
    for (size_t i = 0; i < text.size();) w += advance(glyph_index(next_char(text, i)));
    // Advances are summed in font units and scaled once: 1000 units at size 20 in a 1000-unit font
    // make 20 pixels.
    return w * size / units_;
}

// Here x is the pen's start and y the baseline. Glyphs share one Outline, so overlapping
// neighbours are filled as one shape.
Outline Font::outline(std::string_view text, float x, float y, float size, float slant) const {
    Outline out;
    if (!loaded()) return out;
    float scale = size / units_;
    const float identity[4] = {1, 0, 0, 1};
    for (size_t i = 0; i < text.size();) {
        int g = glyph_index(next_char(text, i));
        glyph_contours(g, x, y, scale, slant, out, 0, identity);
        x += advance(g) * scale;
    }
    return out;
}

// Created on first use and shared by loading, measuring and drawing.
Fonts& fonts() {
    static Fonts f;
    return f;
}

bool load_fonts(const std::filesystem::path& dir) {
    // The bold file is not tried if the regular one fails.
    return fonts().regular.load(dir / "DejaVuSans.ttf") && fonts().bold.load(dir / "DejaVuSans-Bold.ttf");
}

float text_width(std::string_view text, const TextStyle& st) {
    return (st.bold ? fonts().bold : fonts().regular).width(text, st.size);
}

// Paints shadow, outline and face in that order, since each must cover the one before. Returns the
// plain advance width, without shadow or outline.
float draw_text(Image& img, std::string_view text, float x, float y, const TextStyle& st) {
    const Font& f = st.bold ? fonts().bold : fonts().regular;
    float w = f.width(text, st.size);
    if (st.align == Align::center) x -= w / 2;
    else if (st.align == Align::right) x -= w;
    if (st.shadow > 0) {
        Outline o = f.outline(text, x + st.shadow, y + st.shadow, st.size, st.slant);
        fill_outline(img, o, st.shadow_color, 0.6f);
    }
    if (st.outline > 0) {
        // Eight full copies, shifted 45 degrees apart by the outline width, build the border
        // around the face.
        for (int k = 0; k < 8; ++k) {
            float a = static_cast<float>(M_PI) / 4 * k;
            Outline o = f.outline(text, x + st.outline * std::cos(a), y + st.outline * std::sin(a), st.size, st.slant);
            fill_outline(img, o, st.outline_color, 1.0f);
        }
    }
    fill_outline(img, f.outline(text, x, y, st.size, st.slant), st.color, 1.0f);
    return w;
}

float draw_text_gradient(Image& img, std::string_view text, float x, float y, const TextStyle& st, Color top,
                         Color bottom) {
    TextStyle plain = st;
    const Font& f = st.bold ? fonts().bold : fonts().regular;
    float w = f.width(text, st.size);
    if (st.align == Align::center) x -= w / 2;
    else if (st.align == Align::right) x -= w;
    // x is already aligned, so draw_text must not shift it again: text 80 wide centred on 100
    // starts at 60, and a second shift would put it at 20.
    plain.align = Align::left;
    plain.color = bottom;
    // shadow and outline as usual, then the gradient face over them
    TextStyle under = plain;
    draw_text(img, text, x, y, under);
    float cap = f.ascent(st.size) * 0.75f;
    fill_outline_shaded(img, f.outline(text, x, y, st.size, st.slant), [&](int, int py) {
        // Runs from top at cap pixels above the baseline to bottom at the baseline; with y = 100
        // and cap = 20, row 90 is an even mix. Descenders stay at the bottom colour.
        float t = std::clamp((py - (y - cap)) / std::max(1.0f, cap), 0.0f, 1.0f);
        return mix(top, bottom, t);
    });
    return w;
}

}  // namespace assetgen
