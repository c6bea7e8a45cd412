// The race palette file "stunt_1/xs_sr1.col".
#include "formats.h"

namespace assetgen {

Bytes encode_race_palette(const Palette& pal) {
    Bytes out;
    ByteWriter w(out);
    // The 8-byte head is skipped by the game; we keep a tag and the entry count in it.
    w.text("KPAL");
    w.u16(0x0300);
    w.u16(256);
    for (const Rgb8& c : pal) {
        w.u8(c.r);
        w.u8(c.g);
        w.u8(c.b);
    }
    return out;
}

}  // namespace assetgen
