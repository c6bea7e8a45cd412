// Whole-picture copies into locked 16-bit surfaces, and the clear of the 8-bit
// menu screen. The plain copy leaves clipping to its callers; the scaled one
// cuts what falls outside the surface.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "raster/raster.h"

namespace {
// Blocks and words differ only in the size of each memcpy; a row's blocks are copied first and its
// words after them.
constexpr int BLOCK_BYTES = 32;
constexpr int WORD_BYTES = 4;
}  // namespace

// A 16-bit pixel takes two bytes. Width 50 gives 100 bytes: 3 blocks of 32, and the 4 bytes left
// make 1 word.
Row_Split Rectangle_Row_Split(int32_t width) {
    const int32_t bytes = width * 2;
    return {bytes / BLOCK_BYTES, bytes % BLOCK_BYTES / WORD_BYTES};
}

void Copy_Rectangle(const void* source, void* destination, int32_t width, int32_t rows,
                    int32_t x, int32_t y, int32_t pitch) {
    // An odd width would leave two bytes per row that the split does not count, so the last pixel
    // would be lost and the source would slip out of step.
    assert(width % 2 == 0 && "the rectangle copy moves whole 4-byte words: the width must be even");
    const Row_Split split = Rectangle_Row_Split(width);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    // x counts pixels and pitch counts bytes, so only x is doubled.
    uint8_t* row = static_cast<uint8_t*>(destination) + static_cast<ptrdiff_t>(y) * pitch + x * 2;
    for (int32_t r = 0; r < rows; ++r) {
        uint8_t* out = row;
        for (int32_t b = 0; b < split.blocks; ++b, in += BLOCK_BYTES, out += BLOCK_BYTES) {
            std::memcpy(out, in, BLOCK_BYTES);
        }
        for (int32_t w = 0; w < split.words; ++w, in += WORD_BYTES, out += WORD_BYTES) {
            std::memcpy(out, in, WORD_BYTES);
        }
        // Only the destination skips by pitch; source rows lie back to back, so `in` simply runs
        // on.
        row += pitch;
    }
}

void Copy_Rectangle_Scaled(const void* source, int32_t width, int32_t rows, void* destination,
                           int32_t pitch, int32_t surface_width, int32_t surface_rows, int32_t x,
                           int32_t y, int32_t to_width, int32_t to_rows) {
    if (width <= 0 || rows <= 0 || to_width <= 0 || to_rows <= 0) return;
    const uint16_t* in = static_cast<const uint16_t*>(source);
    // The bounds are relative to the scaled picture. With y = -3 drawing starts at its row 3; a
    // picture wholly outside gives an empty range.
    const int32_t first_row = std::max(0, -y), last_row = std::min(to_rows, surface_rows - y);
    const int32_t first_col = std::max(0, -x), last_col = std::min(to_width, surface_width - x);
    for (int32_t r = first_row; r < last_row; ++r) {
        // Nearest source row, rounded down: scaling 4 rows to 8, row 5 reads 5 * 4 / 8 = 2. The
        // product is 64-bit so large sizes cannot overflow it.
        const uint16_t* from = in + static_cast<ptrdiff_t>(int64_t{r} * rows / to_rows) * width;
        auto* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(destination) +
                                                static_cast<ptrdiff_t>(y + r) * pitch) + x;
        for (int32_t c = first_col; c < last_col; ++c) out[c] = from[int64_t{c} * width / to_width];
    }
}

void Fill_Screen(void* destination, uint8_t colour) {
    std::memset(destination, colour, MENU_SCREEN_WIDTH * MENU_SCREEN_HEIGHT);
}
