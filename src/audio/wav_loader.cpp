// The WAV reader: a canonical 44-byte header and the sample data right after
// it, copied into a new static buffer of the slot.
//
// Only five header fields are read (channels at 22, rate at 24, block
// alignment at 32, bits at 34, data length at 40); chunk tags are not looked
// at, so a file with other chunks before its data plays whatever bytes follow
// the header. A header whose numbers no buffer can hold, or whose data would
// run past the end of the file, is refused before any buffer is made.
#include <cstdio>
#include <string>

#include "audio/audio.h"
#include "shell/failure.h"

namespace {

constexpr long WAV_HEADER_BYTES = 44;

uint16_t Read_U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Read_U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

struct Wav_Header {
    uint16_t channels;         // more than 1: stereo
    uint32_t samples_per_sec;  // Hz
    uint16_t block_align;      // bytes per sample frame
    uint16_t bits_per_sample;  // 8 or 16
    uint32_t data_length;      // bytes of sample data from byte 44
};

// Why no sound buffer can hold this header's sound, or null when one can.
const char* Header_Fault(const Wav_Header& h, long file_bytes, char* text, size_t size) {
    if (h.channels == 0 || h.channels > 2) {
        std::snprintf(text, size, "%u channels (a sound effect has 1 or 2)", h.channels);
    } else if (h.bits_per_sample != 8 && h.bits_per_sample != 16) {
        std::snprintf(text, size, "%u bits per sample (a sound effect has 8 or 16)", h.bits_per_sample);
    } else if (h.block_align != h.channels * h.bits_per_sample / 8) {
        std::snprintf(text, size, "a block alignment of %u bytes does not fit %u-bit samples in %u channel%s",
                      h.block_align, h.bits_per_sample, h.channels, h.channels == 1 ? "" : "s");
    } else if (h.samples_per_sec < platform::sound_limits::min_frequency ||
               h.samples_per_sec > platform::sound_limits::max_frequency) {
        std::snprintf(text, size, "%u samples per second (a sound effect has %u to %u)", h.samples_per_sec,
                      platform::sound_limits::min_frequency, platform::sound_limits::max_frequency);
    } else if (h.data_length < platform::sound_limits::min_buffer_bytes) {
        std::snprintf(text, size, "%u bytes of sample data is too short to play", h.data_length);
    } else if (h.data_length > static_cast<unsigned long>(file_bytes - WAV_HEADER_BYTES)) {
        std::snprintf(text, size, "its %u bytes of sample data run past the end of the file (%ld bytes)",
                      h.data_length, file_bytes);
    } else {
        return nullptr;
    }
    return text;
}

// Fills the buffer from the file's byte 44 on; 0 on a failed seek, lock or
// short read.
int Fill_Buffer(FILE* file, platform::SoundBuffer& buffer, uint32_t length, const std::string& path) {
    if (std::fseek(file, WAV_HEADER_BYTES, SEEK_SET) != 0) return 0;
    platform::SoundLock lock;
    if (platform::Result r = buffer.lock(0, length, lock, platform::sound_lock::from_write_cursor);
        r != platform::ok) {
        REPORT_DS(r);
        return 0;
    }
    int filled = std::fread(lock.part1, 1, lock.bytes1, file) == lock.bytes1;
    if (filled && lock.bytes2 != 0) filled = std::fread(lock.part2, 1, lock.bytes2, file) == lock.bytes2;
    if (!filled) std::fprintf(stderr, "kelvara: %s: the sample data could not be read whole\n", path.c_str());
    if (platform::Result r = buffer.unlock(lock); r != platform::ok) {
        REPORT_DS(r);
        return 0;
    }
    return filled;
}

}  // namespace

int Load_Sound(const char* name, int32_t slot) {
    if (!name || slot < 0 || slot >= SOUND_SLOT_COUNT || !DS_Sound) return 0;
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';

    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "kelvara: cannot open the sound %s\n", path.c_str());
        return 0;
    }
    uint8_t raw[WAV_HEADER_BYTES];
    long file_bytes = -1;
    if (std::fread(raw, 1, sizeof raw, file) == sizeof raw && std::fseek(file, 0, SEEK_END) == 0)
        file_bytes = std::ftell(file);
    if (file_bytes < WAV_HEADER_BYTES) {
        std::fprintf(stderr, "kelvara: %s: shorter than a 44-byte WAV header\n", path.c_str());
        std::fclose(file);
        return 0;
    }
    const Wav_Header header{Read_U16(raw + 22), Read_U32(raw + 24), Read_U16(raw + 32), Read_U16(raw + 34),
                            Read_U32(raw + 40)};
    char why[160];
    if (Header_Fault(header, file_bytes, why, sizeof why)) {
        std::fprintf(stderr, "kelvara: %s: %s\n", path.c_str(), why);
        std::fclose(file);
        return 0;
    }

    platform::SoundBufferDesc desc;
    desc.flags = platform::sound_caps::ctrl_frequency | platform::sound_caps::ctrl_pan |
                 platform::sound_caps::ctrl_volume;
    desc.buffer_bytes = header.data_length;
    desc.format.format_tag = 1;
    desc.format.channels = header.channels > 1 ? 2 : 1;
    desc.format.samples_per_sec = header.samples_per_sec;
    desc.format.block_align = header.block_align;
    desc.format.avg_bytes_per_sec = header.samples_per_sec * header.block_align;
    desc.format.bits_per_sample = header.bits_per_sample;
    if (platform::Result r = DS_Sound->create_sound_buffer(desc, Sound_Slots[slot]); r != platform::ok) {
        REPORT_DS(r);
        std::fclose(file);
        return 0;
    }
    int filled = Fill_Buffer(file, *Sound_Slots[slot], header.data_length, path);
    std::fclose(file);
    return filled;
}
