// Windows bitmaps: the 8-bit menu pictures (top row stored first) and the
// texture bitmaps (ordinary bottom-up layout).
#include <cstdio>

#include "formats.h"

namespace assetgen {

namespace {
// The pixel data starts after a 14-byte file header, a 40-byte info header and, for 8 bits, 256
// colours of 4 bytes. A 640 x 480 8-bit picture gives offset 1078 and a file of 1078 + 307200 =
// 308278 bytes, the size the folder check demands.
void file_and_info_header(ByteWriter& w, int width, int height, int bits, uint32_t pixel_bytes) {
    uint32_t table = bits == 8 ? 1024 : 0;
    uint32_t offset = 14 + 40 + table;
    w.text("BM");
    w.u32(offset + pixel_bytes);
    w.u32(0);
    w.u32(offset);
    w.u32(40);
    w.i32(width);
    w.i32(height);
    w.u16(1);
    w.u16(static_cast<unsigned>(bits));
    w.u32(0);  // no compression
    w.u32(pixel_bytes);
    w.i32(2835);  // 72 dpi
    w.i32(2835);
    w.u32(bits == 8 ? 256 : 0);
    w.u32(0);
}

void colour_table(ByteWriter& w, const Palette& pal) {
    for (const Rgb8& c : pal) {
        w.u8(c.b);
        w.u8(c.g);
        w.u8(c.r);
        w.u8(0);
    }
}
}  // namespace

// Rows are copied in one block without padding, which is why the width must be a multiple of 4.
// Bad input returns an empty vector, so callers have to test for that.
Bytes encode_menu_bitmap(const Indexed& img) {
    Bytes out;
    if (img.w % 4 != 0 || img.px.size() != size_t(img.w) * img.h) {
        std::fprintf(stderr, "kelvara-assets: menu bitmap width %d is not a multiple of 4\n", img.w);
        return out;
    }
    ByteWriter w(out);
    file_and_info_header(w, img.w, img.h, 8, uint32_t(img.w) * img.h);
    colour_table(w, img.palette);
    out.insert(out.end(), img.px.begin(), img.px.end());
    return out;
}

Bytes encode_bmp8(const Indexed& img) {
    Bytes out;
    ByteWriter w(out);
    // Rows are padded to a multiple of 4 bytes: width 5 gives stride 8 and three zero bytes.
    int stride = (img.w + 3) & ~3;
    file_and_info_header(w, img.w, img.h, 8, uint32_t(stride) * img.h);
    colour_table(w, img.palette);
    for (int y = img.h - 1; y >= 0; --y) {
        auto row = img.px.begin() + ptrdiff_t(y) * img.w;
        out.insert(out.end(), row, row + img.w);
        w.zeros(size_t(stride - img.w));
    }
    return out;
}

Bytes encode_bmp24(const Image& img) {
    Bytes out;
    ByteWriter w(out);
    // Width 5 needs 15 bytes, rounded up to 16.
    int stride = (img.w * 3 + 3) & ~3;
    file_and_info_header(w, img.w, img.h, 24, uint32_t(stride) * img.h);
    for (int y = img.h - 1; y >= 0; --y) {
        for (int x = 0; x < img.w; ++x) {
            const Color& c = img.at(x, y);
            w.u8(to_byte(c.b));
            w.u8(to_byte(c.g));
            w.u8(to_byte(c.r));
        }
        w.zeros(size_t(stride - img.w * 3));
    }
    return out;
}

}  // namespace assetgen
