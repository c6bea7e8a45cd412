// Sprite banks of the 8-bit menu pages ("menu/menu_1.dpx", "menu/so.dpx").
#include <algorithm>

#include "formats.h"

namespace assetgen {

// Packs indexed pixels into runs and literals, and writes a palette and its packed images as one
// bank. An item's first byte gives its kind: 1 a long run, 2 to 205 a short run, 206 to 255 a
// literal of 1 to 50 pixels. Short non-zero runs wait in a buffer, flushed before a run item goes
// out to keep the pixel order.
Bytes encode_sprite_items(const std::vector<uint8_t>& px) {
    Bytes out;
    size_t n = px.size(), i = 0;
    std::vector<uint8_t> literal;
    auto flush_literal = [&] {
        size_t k = 0;
        while (k < literal.size()) {
            size_t m = std::min<size_t>(50, literal.size() - k);
            // 120 literals go out as 50, 50 and 20, headed by 255, 255 and 225.
            out.push_back(static_cast<uint8_t>(205 + m));
            out.insert(out.end(), literal.begin() + ptrdiff_t(k), literal.begin() + ptrdiff_t(k + m));
            k += m;
        }
        literal.clear();
    };
    while (i < n) {
        size_t j = i;
        while (j < n && px[j] == px[i]) ++j;
        size_t run = j - i;
        uint8_t colour = px[i];
        // Transparent pixels are always runs; other colours only when the run pays off.
        if (colour == 0 || run >= 3) {
            flush_literal();
            while (run > 0) {
                // 65536 pixels split into 65535 and 1; that 1 takes the long form whatever its
                // colour.
                size_t c = std::min<size_t>(run, 65535);
                if (c >= 2 && c <= 205) {
                    out.push_back(static_cast<uint8_t>(c));
                    out.push_back(colour);
                } else {
                    // long run: beyond 205 pixels, or a single transparent pixel
                    out.push_back(1);
                    out.push_back(static_cast<uint8_t>(c & 0xFF));
                    out.push_back(static_cast<uint8_t>(c >> 8));
                    out.push_back(colour);
                }
                run -= c;
            }
        } else {
            literal.insert(literal.end(), run, colour);
        }
        i = j;
    }
    flush_literal();
    return out;
}

Bytes encode_sprite_bank(const Palette& pal, const std::vector<Indexed>& images) {
    Bytes out;
    ByteWriter w(out);
    for (const Rgb8& c : pal) {
        // Keeps the top 6 bits: 255 becomes 63.
        w.u8(c.r >> 2);
        w.u8(c.g >> 2);
        w.u8(c.b >> 2);
    }
    w.u16(static_cast<unsigned>(images.size()));
    for (const Indexed& img : images) {
        w.u8(0);
        w.u16(static_cast<unsigned>(img.w));
        w.u16(static_cast<unsigned>(img.h));
        // No packed length is stored, so px must hold w * h pixels for a reader to find the next
        // image.
        Bytes items = encode_sprite_items(img.px);
        out.insert(out.end(), items.begin(), items.end());
    }
    return out;
}

}  // namespace assetgen
