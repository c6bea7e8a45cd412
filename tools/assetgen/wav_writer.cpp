// PCM WAV files with the canonical 44-byte header the sound loader reads.
#include "formats.h"

namespace assetgen {

Bytes encode_wav(const Sound& s) {
    Bytes out;
    uint32_t data_bytes = static_cast<uint32_t>(s.samples.size() * 2);
    unsigned block = static_cast<unsigned>(s.channels * 2);
    ByteWriter w(out);
    w.text("RIFF");
    w.u32(36 + data_bytes);
    w.text("WAVE");
    w.text("fmt ");
    w.u32(16);
    w.u16(1);  // PCM
    w.u16(static_cast<unsigned>(s.channels));
    w.u32(static_cast<uint32_t>(s.rate));
    w.u32(static_cast<uint32_t>(s.rate) * block);
    w.u16(block);
    w.u16(16);
    w.text("data");
    w.u32(data_bytes);
    for (int16_t v : s.samples) w.u16(static_cast<uint16_t>(v));
    return out;
}

}  // namespace assetgen
