// The sky panorama: a 2560-column picture covering one full turn, copied into
// the 3D view band of the back buffer every frame before the scene is drawn
// over it. The band follows the racer's heading.
#include <cstring>

#include "raster/raster.h"

namespace {

constexpr int PANORAMA_ROW_BYTES = PANORAMA_WIDTH * 2;  // 5120

struct Band {
    int first_screen_row;
    int rows;
    int width;  // pixels
    int first_picture_row;
};

constexpr Band BAND_640 = {86, 350, 640, 0};
constexpr Band BAND_512 = {69, 280, 512, 70};  // the sky's top 70 rows are off screen

void Draw_Band(const Band& band, void* destination, const void* picture, int32_t heading,
               int32_t row_skip) {
    const int band_bytes = band.width * 2;
    const ptrdiff_t pitch = band_bytes + row_skip;
    const int start_bytes = Panorama_Start_Column(heading) * 2;
    // The band row reads from the start column up to the picture's right edge,
    // then goes on from its left edge.
    const int before_wrap = band_bytes < PANORAMA_ROW_BYTES - start_bytes
                                ? band_bytes
                                : PANORAMA_ROW_BYTES - start_bytes;
    const int after_wrap = band_bytes - before_wrap;

    uint8_t* out = static_cast<uint8_t*>(destination) + band.first_screen_row * pitch;
    const uint8_t* row = static_cast<const uint8_t*>(picture) +
                         static_cast<ptrdiff_t>(band.first_picture_row) * PANORAMA_ROW_BYTES;
    for (int r = 0; r < band.rows; ++r) {
        std::memcpy(out, row + start_bytes, before_wrap);
        if (after_wrap > 0) std::memcpy(out + before_wrap, row, after_wrap);
        out += pitch;
        row += PANORAMA_ROW_BYTES;
    }
}

}  // namespace

int32_t Panorama_Start_Column(int32_t heading) {
    heading &= 4095;
    if (heading == 0) return 0;
    // (4096 - heading) x 5 / 8 rounded down, in fixed point as the game always did it.
    const uint64_t product = (static_cast<uint64_t>(4096 - heading) << 16) * 40960u;
    return static_cast<int32_t>(product >> 32);
}

void Draw_Panorama_640(void* destination, const void* picture, int32_t heading, int32_t row_skip) {
    Draw_Band(BAND_640, destination, picture, heading, row_skip);
}

void Draw_Panorama_512(void* destination, const void* picture, int32_t heading, int32_t row_skip) {
    Draw_Band(BAND_512, destination, picture, heading, row_skip);
}
