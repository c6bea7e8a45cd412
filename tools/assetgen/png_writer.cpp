// Portable network graphics: the desktop icons. 8 bits a channel, RGBA when
// the picture carries coverage, else RGB; no filtering, one zlib stream at
// the highest level, so the same picture always gives the same bytes.
#include <zlib.h>

#include "formats.h"

namespace assetgen {

namespace {

void put_be32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A chunk: length, type, data, and the CRC of type and data.
void put_chunk(Bytes& out, const char type[4], const Bytes& data) {
    put_be32(out, static_cast<uint32_t>(data.size()));
    size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + type_at, static_cast<uInt>(out.size() - type_at));
    put_be32(out, static_cast<uint32_t>(crc));
}

}  // namespace

Bytes encode_png(const Image& img) {
    const bool with_alpha = !img.alpha.empty();
    const int channels = with_alpha ? 4 : 3;

    Bytes raw;  // each row: filter type 0, then the pixels
    raw.reserve(size_t(img.h) * (1 + size_t(img.w) * channels));
    for (int y = 0; y < img.h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < img.w; ++x) {
            const Color& c = img.at(x, y);
            raw.push_back(to_byte(c.r));
            raw.push_back(to_byte(c.g));
            raw.push_back(to_byte(c.b));
            if (with_alpha) raw.push_back(to_byte(img.alpha[size_t(y) * img.w + x]));
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    packed.resize(packed_size);

    Bytes header;
    put_be32(header, static_cast<uint32_t>(img.w));
    put_be32(header, static_cast<uint32_t>(img.h));
    header.push_back(8);                     // bits per channel
    header.push_back(with_alpha ? 6 : 2);    // colour type: RGBA or RGB
    header.push_back(0);                     // deflate
    header.push_back(0);                     // adaptive filtering (every row uses none)
    header.push_back(0);                     // not interlaced

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

}  // namespace assetgen
