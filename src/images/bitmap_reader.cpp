// 8-bit bitmaps of the menu pages: a 14-byte file header, a 40-byte info
// header, 256 colours of {blue, green, red, reserved}, then the pixels with
// no row padding (the menu's pictures are 640 wide).
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/data.h"
#include "images/images.h"

namespace {

constexpr size_t FILE_HEADER_BYTES = 14;
constexpr size_t INFO_HEADER_BYTES = 40;
constexpr size_t COLOUR_TABLE_BYTES = 256 * 4;

// Little-endian: bytes 80 02 00 00 in hex give 640. The top byte is widened to unsigned before its
// shift, so a set high bit gives a negative number without overflowing an int.
int32_t Read_I32(const unsigned char* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | bytes[1] << 8 |
                                bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace

int Read_Bitmap_8(void* buffer, const char* name, size_t buffer_bytes) {
    const std::string path = Game_Path(name);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "kelvara: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return 0;
    }
    unsigned char file_header[FILE_HEADER_BYTES];
    unsigned char info[INFO_HEADER_BYTES];
    unsigned char colours[COLOUR_TABLE_BYTES];
    // The first fault found skips the later reads, so every path after the open reaches the one
    // fclose below.
    const char* fault = nullptr;
    if (std::fread(file_header, 1, sizeof file_header, file) != sizeof file_header ||
        std::fread(info, 1, sizeof info, file) != sizeof info) {
        fault = "cut short in its headers";
    } else if (file_header[0] != 'B' || file_header[1] != 'M') {
        fault = "not a bitmap (it does not start with \"BM\")";
    }
    // 64 bits wide, so the product of two 32-bit sizes cannot overflow before it is compared with
    // buffer_bytes.
    int64_t width = 0, height = 0;
    if (!fault) {
        // Offsets count from the info header: width at 4, height at 8, bits per pixel at 14. A
        // negative height, which marks rows stored top down, is refused below.
        width = Read_I32(info + 4);
        height = Read_I32(info + 8);
        const int bit_count = info[14] | info[15] << 8;
        if (bit_count != 8) {
            fault = "not 8 bits per pixel";
        } else if (width < 0 || height < 0 ||
                   static_cast<uint64_t>(width * height) > buffer_bytes) {
            fault = "larger than its picture buffer";
        }
    }
    // The table is read straight after the 40 header bytes and the pixels straight after the
    // table; the offsets and sizes stored in the headers are not consulted.
    if (!fault && std::fread(colours, 1, sizeof colours, file) != sizeof colours) {
        fault = "cut short in its colour table";
    }
    if (!fault) {
        const size_t pixel_bytes = static_cast<size_t>(width * height);
        // The pixels go directly into the caller's buffer, so a file cut short here returns 0 with
        // the buffer already partly overwritten.
        if (std::fread(buffer, 1, pixel_bytes, file) != pixel_bytes) fault = "cut short in its pixels";
    }
    std::fclose(file);
    if (fault) {
        std::fprintf(stderr, "kelvara: bitmap %s is %s\n", path.c_str(), fault);
        return 0;
    }
    for (int i = 0; i < 256; ++i) {
        Shared_Palette[i].red = colours[i * 4 + 2];
        Shared_Palette[i].green = colours[i * 4 + 1];
        Shared_Palette[i].blue = colours[i * 4 + 0];
    }
    return 1;
}
