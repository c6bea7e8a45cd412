// The sprite-bank table: one entry per image of the current page's bank data.
#include <cstdio>

#include "raster/raster.h"

Sprite_Image Sprite_Bank[SPRITE_BANK_SIZE];
int32_t Sprite_Bank_Count;

namespace {

constexpr size_t IMAGE_HEADER_BYTES = 4;  // width, height

// Bytes of the item starting with `b0`.
size_t Item_Bytes(uint8_t b0) {
    if (b0 == 1) return 4;
    if (b0 <= 205) return 2;
    return 1 + (b0 - 205);
}

}  // namespace

int Scan_Sprite_Bank(const uint8_t* data, size_t bytes) {
    for (Sprite_Image& image : Sprite_Bank) image = {};
    Sprite_Bank_Count = 0;
    if (bytes < 2) {
        std::fprintf(stderr, "kelvara: sprite bank has no image count\n");
        return 0;
    }
    int images = data[0] | data[1] << 8;
    if (images > SPRITE_BANK_SIZE) {
        std::fprintf(stderr, "kelvara: sprite bank holds %d images; only the first %d are used\n",
                     images, SPRITE_BANK_SIZE);
        images = SPRITE_BANK_SIZE;
    }
    size_t pos = 2;
    for (int i = 0; i < images; ++i) {
        pos += 1;  // the separator byte
        if (pos > bytes || bytes - pos < IMAGE_HEADER_BYTES) {
            std::fprintf(stderr, "kelvara: sprite bank ends inside the header of image %d\n", i);
            return 0;
        }
        const uint8_t* header = data + pos;
        pos += IMAGE_HEADER_BYTES;
        const size_t start = pos;
        // The items run up to the next image's separator; the last image may
        // also end with the data.
        while (pos < bytes && data[pos] != 0) {
            const size_t item = Item_Bytes(data[pos]);
            if (bytes - pos < item) {
                std::fprintf(stderr, "kelvara: sprite bank ends inside an item of image %d\n", i);
                return 0;
            }
            pos += item;
        }
        Sprite_Image& image = Sprite_Bank[i];
        image.width = static_cast<uint16_t>(header[0] | header[1] << 8);
        image.height = static_cast<uint16_t>(header[2] | header[3] << 8);
        image.pixels = data + start;
        image.pixel_bytes = pos - start;
        Sprite_Bank_Count = i + 1;
    }
    return 1;
}
