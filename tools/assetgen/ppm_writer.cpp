// Binary portable pixmaps: the sky-dome textures.
#include "formats.h"

namespace assetgen {

Bytes encode_ppm(const Image& img) {
    Bytes out;
    ByteWriter w(out);
    w.text("P6\n" + std::to_string(img.w) + " " + std::to_string(img.h) + "\n255\n");
    for (const Color& c : img.px) {
        w.u8(to_byte(c.r));
        w.u8(to_byte(c.g));
        w.u8(to_byte(c.b));
    }
    return out;
}

}  // namespace assetgen
