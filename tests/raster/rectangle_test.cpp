// The rectangle copy and the menu screen fill.
#include <gtest/gtest.h>

#include <vector>

#include "raster/raster.h"

namespace {

// A pixel takes two bytes, a block 32 and a word 4, so a block holds 16 pixels and a word two.
// Width 180 is 360 bytes: 11 blocks make 352 and two words the last 8. No case has an odd width,
// which would leave half a word.
TEST(RectangleCopy, RowSplitIntoBlocksAndWords) {
    const struct {
        int32_t width, blocks, words;
    } cases[] = {
        {190, 11, 7},  // 380 bytes: 11 x 32 + 7 x 4
        {640, 40, 0}, {512, 32, 0}, {192, 12, 0}, {180, 11, 2}, {2, 0, 1}, {16, 1, 0}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        const Row_Split split = Rectangle_Row_Split(c.width);
        EXPECT_EQ(split.blocks, c.blocks) << c.width;
        EXPECT_EQ(split.words, c.words) << c.width;
    }
}

TEST(RectangleCopy, CopiesEachRowExactlyAtThePitch) {
    // The racer picture of kind 2: 190x170 at (440, 230) on a 1280-byte pitch,
    // and the same on a wider pitch.
    for (int32_t pitch : {1280, 1408}) {
        const int32_t width = 190, rows = 170, x = 440, y = 230;
        std::vector<uint8_t> source(width * rows * 2);
        // The bytes repeat after 256, but a row is 380 long, so the same column one row down
        // differs by 100 (124 x 7 modulo 256) and a copy shifted by a row is caught.
        for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + 3);
        std::vector<uint8_t> surface(pitch * 480, 0xEE);
        Copy_Rectangle(source.data(), surface.data(), width, rows, x, y, pitch);
        const size_t first = static_cast<size_t>(y) * pitch + x * 2;
        EXPECT_EQ(first, pitch == 1280 ? 230u * 1280 + 880 : 230u * 1408 + 880);
        for (size_t offset = 0; offset < surface.size(); ++offset) {
            // The first test must come first: the offsets are unsigned, and the subtraction would
            // wrap for bytes ahead of the rectangle. Dividing by the pitch then gives the row, the
            // remainder the byte within it.
            const bool inside = offset >= first && (offset - first) / pitch < static_cast<size_t>(rows) &&
                                (offset - first) % pitch < static_cast<size_t>(width * 2);
            if (inside) {
                const size_t row = (offset - first) / pitch, column = (offset - first) % pitch;
                // The source rows are packed at 380 bytes with no gap; only the surface steps by
                // the pitch.
                ASSERT_EQ(surface[offset], source[row * width * 2 + column]) << pitch << " " << offset;
            } else {
                ASSERT_EQ(surface[offset], 0xEE) << pitch << " " << offset;
            }
        }
    }
}

TEST(RectangleCopy, ZeroRowsCopyNothing) {
    // One full row of ones, so a copy that moved a row before testing the count would leave ones
    // behind.
    std::vector<uint8_t> source(1280, 1);
    std::vector<uint8_t> surface(1280 * 4, 0);
    Copy_Rectangle(source.data(), surface.data(), 640, 0, 0, 0, 1280);
    for (uint8_t byte : surface) ASSERT_EQ(byte, 0);
}

TEST(RectangleCopy, ScaledCopyPicksNearestPixelsAndCutsAtTheSurface) {
    // A 4x2 picture doubled onto a 512x384 surface, and the 640 screen's
    // racer picture of kind 2 placed where it would run past the surface.
    const int32_t width = 512, rows = 384, pitch = 1024;
    // The 64 extra pixels lie past the last row and catch writes beyond the surface.
    std::vector<uint16_t> surface(static_cast<size_t>(pitch / 2) * rows + 64, 0xEEEE);
    const uint16_t tiny[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Copy_Rectangle_Scaled(tiny, 4, 2, surface.data(), pitch, width, rows, 10, 20, 8, 4);
    const uint16_t expect[4][8] = {{1, 1, 2, 2, 3, 3, 4, 4}, {1, 1, 2, 2, 3, 3, 4, 4},
                                   {5, 5, 6, 6, 7, 7, 8, 8}, {5, 5, 6, 6, 7, 7, 8, 8}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(surface[(20 + r) * 512 + 10 + c], expect[r][c]) << r << " " << c;
    // Columns 9 and 18 are the neighbours of the eight columns drawn from 10 on. These checks come
    // before the larger copies, the second of which covers this area.
    EXPECT_EQ(surface[20 * 512 + 9], 0xEEEE);
    EXPECT_EQ(surface[20 * 512 + 18], 0xEEEE);

    std::vector<uint16_t> picture(190 * 170, 0x1234);
    // From (440, 230) only 72 columns and 154 rows fit, up to pixel (511, 383).
    Copy_Rectangle_Scaled(picture.data(), 190, 170, surface.data(), pitch, width, rows, 440, 230, 190, 170);
    // A negative start cuts the left 20 columns and top 30 rows, leaving columns 0 to 169 and rows
    // 0 to 139.
    Copy_Rectangle_Scaled(picture.data(), 190, 170, surface.data(), pitch, width, rows, -20, -30, 190, 170);
    for (size_t i = static_cast<size_t>(pitch / 2) * rows; i < surface.size(); ++i)
        ASSERT_EQ(surface[i], 0xEEEE) << "written past the surface at " << i;
    EXPECT_EQ(surface[383 * 512 + 511], 0x1234);  // the cut picture reaches the last pixel
    // Row 229 is the last one above the first picture, as row 140 below is the first one under the
    // second.
    EXPECT_EQ(surface[229 * 512 + 511], 0xEEEE);
    EXPECT_EQ(surface[0], 0x1234);
    EXPECT_EQ(surface[139 * 512 + 169], 0x1234);
    EXPECT_EQ(surface[140 * 512 + 5], 0xEEEE);
}

TEST(ScreenFill, SetsExactlyTheMenuScreen) {
    std::vector<uint8_t> memory(640 * 480 + 64, 0x11);
    Fill_Screen(memory.data(), 0);
    // The menu screen has one byte per pixel, 640 x 480 = 307200; the 64 bytes after it must keep
    // their 0x11.
    for (size_t i = 0; i < memory.size(); ++i) ASSERT_EQ(memory[i], i < 307200 ? 0 : 0x11) << i;
    Fill_Screen(memory.data(), 0xC3);
    EXPECT_EQ(memory[0], 0xC3);
    EXPECT_EQ(memory[307199], 0xC3);
    EXPECT_EQ(memory[307200], 0x11);
}

}  // namespace
