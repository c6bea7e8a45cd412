// 16-bit targa pictures of the race display, menu pages and after-race screens.
#include <algorithm>

#include "formats.h"

namespace assetgen {

uint16_t to_x1r5g5b5(Color c, int x, int y) {
    // 4x4 ordered dither so gradients keep their smoothness at five bits.
    static const float bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    float d = (bayer[y & 3][x & 3] + 0.5f) / 16.0f;
    auto q = [d](float v) {
        int n = static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 31.0f + d);
        return std::min(n, 31);
    };
    return static_cast<uint16_t>(q(c.r) << 10 | q(c.g) << 5 | q(c.b));
}

Bytes encode_targa16(const Image& img) {
    Bytes out;
    out.reserve(18 + size_t(img.w) * img.h * 2);
    ByteWriter w(out);
    w.u8(0);   // no image identification field
    w.u8(0);   // no colour map
    w.u8(2);   // uncompressed true colour
    w.zeros(5);  // colour map specification
    w.u16(0);  // x origin
    w.u16(0);  // y origin
    w.u16(static_cast<unsigned>(img.w));
    w.u16(static_cast<unsigned>(img.h));
    w.u8(16);
    w.u8(0x20);  // top-left origin, no attribute bits
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) w.u16(to_x1r5g5b5(img.at(x, y), x, y));
    return out;
}

}  // namespace assetgen
