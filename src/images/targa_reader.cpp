// 16-bit uncompressed targa pictures of the race display: an 18-byte header
// (no identification field, no colour map), then little-endian x-5-5-5 pixels,
// top row first. Each reader variant reads a fixed number of pixel bytes.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/data.h"
#include "images/images.h"

namespace {

int Read_Targa(void* buffer, const char* name, size_t pixel_bytes) {
    const std::string path = Game_Path(name);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "kelvara: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return 0;
    }
    unsigned char header[TARGA_HEADER_BYTES];
    const size_t header_got = std::fread(header, 1, sizeof header, file);
    // A picture smaller than the variant (a 512x384 one read as 640x480) just
    // stops at the end of its file.
    size_t pixels_got = 0;
    if (header_got == sizeof header) pixels_got = std::fread(buffer, 1, pixel_bytes, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        std::fprintf(stderr, "kelvara: reading %s failed\n", path.c_str());
        return 0;
    }
    if (header_got != sizeof header) {
        std::fprintf(stderr, "kelvara: %s is shorter than a targa header\n", path.c_str());
        return 0;
    }
    // A picture the end of its file cut short (not merely one smaller than
    // the variant reads) fills only what it holds; say so once.
    const size_t promised = static_cast<size_t>(header[12] | header[13] << 8) * (header[14] | header[15] << 8) * 2;
    if (pixels_got < pixel_bytes && pixels_got < promised) {
        std::fprintf(stderr, "kelvara: %s holds %zu of its %zu pixel bytes; the rest of the picture stays dark\n",
                     path.c_str(), pixels_got, std::min(promised, pixel_bytes));
    }
    Convert_Targa_Pixels(buffer, pixel_bytes / 2);
    return 1;
}

uint16_t To_565(uint16_t v) { return ((v >> 10) & 31) << 11 | (v & 0x3E0) << 1 | (v & 31); }
uint16_t To_556(uint16_t v) { return ((v >> 10) & 31) << 11 | (v & 0x3E0) << 1 | (v & 31) << 1; }
uint16_t To_655(uint16_t v) { return (v & 0x7C00) << 1 | (v & 0x3E0) | (v & 31); }
uint16_t To_555(uint16_t v) { return v; }

using Converter = uint16_t (*)(uint16_t);

Converter Converter_For(uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask) {
    if (red_mask == 0xF800 && green_mask == 0x07E0 && blue_mask == 0x001F) return To_565;
    if (red_mask == 0xF800 && green_mask == 0x07C0 && blue_mask == 0x003F) return To_556;
    if (red_mask == 0xFC00 && green_mask == 0x03E0 && blue_mask == 0x001F) return To_655;
    return To_555;  // the file's own layout; bit 15 is kept
}

}  // namespace

uint16_t Convert_Targa_Pixel(uint16_t value, uint32_t red_mask, uint32_t green_mask,
                             uint32_t blue_mask) {
    return Converter_For(red_mask, green_mask, blue_mask)(value);
}

namespace {

template <uint16_t (*Convert)(uint16_t)>
void Convert_All(unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i, bytes += 2) {
        const uint16_t value = Convert(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
        bytes[0] = static_cast<unsigned char>(value);
        bytes[1] = static_cast<unsigned char>(value >> 8);
    }
}

}  // namespace

void Convert_Targa_Pixels(void* pixels, size_t count) {
    unsigned char* bytes = static_cast<unsigned char*>(pixels);
    const Converter convert = Converter_For(Red_Mask, Green_Mask, Blue_Mask);
    if (convert == To_565) Convert_All<To_565>(bytes, count);
    else if (convert == To_556) Convert_All<To_556>(bytes, count);
    else if (convert == To_655) Convert_All<To_655>(bytes, count);
}

int Read_Targa_Panorama(void* buffer, const char* name) {
    return Read_Targa(buffer, name, PANORAMA_BYTES);
}

int Read_Targa_640(void* buffer, const char* name) {
    return Read_Targa(buffer, name, SCREEN_640_BYTES);
}

int Read_Targa_512(void* buffer, const char* name) {
    return Read_Targa(buffer, name, SCREEN_512_BYTES);
}

int Read_Targa_Sized(void* buffer, const char* name, int32_t width, int32_t height) {
    if (width < 0 || height < 0) return 0;
    return Read_Targa(buffer, name, static_cast<size_t>(width) * static_cast<size_t>(height) * 2);
}
