// Byte layouts of the file writers, checked by hand for small cases.
#include <gtest/gtest.h>

#include <cstring>

#include "formats.h"

using namespace assetgen;

namespace {
Indexed small_indexed() {
    Indexed img;
    img.w = 4;
    img.h = 2;
    img.px = {1, 2, 3, 4, 5, 6, 7, 8};  // top row 1 2 3 4, bottom row 5 6 7 8
    img.palette[1] = {10, 20, 30};
    img.palette[255] = {200, 100, 50};
    return img;
}
}  // namespace

TEST(MenuBitmap, HeadersPaletteAndTopRowFirst) {
    Bytes b = encode_menu_bitmap(small_indexed());
    ASSERT_EQ(b.size(), 14u + 40 + 1024 + 8);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(read_u32(b, 2), b.size());
    EXPECT_EQ(read_u32(b, 10), 1078u);             // pixel offset
    EXPECT_EQ(read_u32(b, 14), 40u);               // info header size
    EXPECT_EQ(read_u32(b, 18), 4u);                // width
    EXPECT_EQ(read_u32(b, 22), 2u);                // positive height
    EXPECT_EQ(read_u16(b, 28), 8u);                // bits per pixel
    // colour table entries are blue, green, red, reserved
    EXPECT_EQ(b[54 + 4], 30);
    EXPECT_EQ(b[54 + 5], 20);
    EXPECT_EQ(b[54 + 6], 10);
    EXPECT_EQ(b[54 + 4 * 255], 50);
    EXPECT_EQ(b[54 + 4 * 255 + 2], 200);
    // the game copies the pixels in file order: the top row must come first
    const uint8_t want[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::memcmp(&b[1078], want, 8), 0);
}

TEST(MenuBitmap, RefusesWidthsThatAreNotMultiplesOfFour) {
    Indexed img = small_indexed();
    img.w = 3;
    img.px.resize(6);
    EXPECT_TRUE(encode_menu_bitmap(img).empty());
}

TEST(Targa, HeaderAndPixelLayout) {
    Image img(2, 2);
    img.at(0, 0) = {1, 1, 1};  // white, top left
    img.at(1, 0) = {1, 0, 0};  // red
    img.at(0, 1) = {0, 1, 0};  // green, bottom left
    img.at(1, 1) = {0, 0, 1};  // blue
    Bytes b = encode_targa16(img);
    ASSERT_EQ(b.size(), 18u + 8);
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 16, 0x20};
    EXPECT_EQ(std::memcmp(b.data(), header, 18), 0);
    EXPECT_EQ(read_u16(b, 18), 0x7FFFu);  // X1R5G5B5, top row first
    EXPECT_EQ(read_u16(b, 20), 0x7C00u);
    EXPECT_EQ(read_u16(b, 22), 0x03E0u);
    EXPECT_EQ(read_u16(b, 24), 0x001Fu);
}

TEST(Targa, DitherKeepsMidGreysWithinOneStep) {
    // a flat 50% grey must come out as 15 or 16 in every channel, never further off
    Image img(8, 8, {0.5f, 0.5f, 0.5f});
    Bytes b = encode_targa16(img);
    for (size_t i = 18; i < b.size(); i += 2) {
        unsigned v = read_u16(b, i);
        for (unsigned c : {(v >> 10) & 31, (v >> 5) & 31, v & 31}) {
            EXPECT_GE(c, 15u);
            EXPECT_LE(c, 16u);
        }
    }
}

TEST(TextureBitmap, TwentyFourBitRowsBottomUpAndPadded) {
    Image img(1, 2);
    img.at(0, 0) = {1, 0, 0};  // top: red
    img.at(0, 1) = {0, 0, 1};  // bottom: blue
    Bytes b = encode_bmp24(img);
    ASSERT_EQ(b.size(), 54u + 2 * 4);  // 3 bytes padded to 4 per row
    EXPECT_EQ(read_u16(b, 28), 24u);
    EXPECT_EQ(read_u32(b, 10), 54u);
    const uint8_t rows[8] = {255, 0, 0, 0, 0, 0, 255, 0};  // bottom row (blue) first, BGR
    EXPECT_EQ(std::memcmp(&b[54], rows, 8), 0);
}

TEST(TextureBitmap, EightBitRowsBottomUpWithColourTable) {
    Indexed img;
    img.w = 2;
    img.h = 2;
    img.px = {1, 2, 3, 4};
    Bytes b = encode_bmp8(img);
    ASSERT_EQ(b.size(), 54u + 1024 + 2 * 4);
    EXPECT_EQ(read_u16(b, 28), 8u);
    const uint8_t rows[8] = {3, 4, 0, 0, 1, 2, 0, 0};
    EXPECT_EQ(std::memcmp(&b[1078], rows, 8), 0);
}

TEST(Ppm, BinaryHeaderThenRowsTopFirst) {
    Image img(2, 1);
    img.at(0, 0) = {1, 0, 0};
    img.at(1, 0) = {0, 0, 1};
    Bytes b = encode_ppm(img);
    std::string head(b.begin(), b.begin() + 11);
    EXPECT_EQ(head, "P6\n2 1\n255\n");
    const uint8_t px[6] = {255, 0, 0, 0, 0, 255};
    ASSERT_EQ(b.size(), 17u);
    EXPECT_EQ(std::memcmp(&b[11], px, 6), 0);
}

TEST(RacePalette, EightByteHeadThenRgbTriples) {
    Palette p{};
    p[1] = {1, 2, 3};
    p[255] = {250, 251, 252};
    Bytes b = encode_race_palette(p);
    ASSERT_EQ(b.size(), 776u);
    EXPECT_EQ(b[8 + 3], 1);
    EXPECT_EQ(b[8 + 4], 2);
    EXPECT_EQ(b[8 + 5], 3);
    EXPECT_EQ(b[8 + 765], 250);
    EXPECT_EQ(b[8 + 767], 252);
}

TEST(Wav, CanonicalHeaderFieldsTheLoaderReads) {
    Sound s;
    s.rate = 22050;
    s.samples = {0, 1000, -1000};
    Bytes b = encode_wav(s);
    ASSERT_EQ(b.size(), 44u + 6);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(read_u32(b, 4), 42u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(read_u32(b, 16), 16u);
    EXPECT_EQ(read_u16(b, 20), 1u);       // PCM
    EXPECT_EQ(read_u16(b, 22), 1u);       // channels
    EXPECT_EQ(read_u32(b, 24), 22050u);   // rate
    EXPECT_EQ(read_u32(b, 28), 44100u);   // bytes per second
    EXPECT_EQ(read_u16(b, 32), 2u);       // block alignment
    EXPECT_EQ(read_u16(b, 34), 16u);      // bits
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(read_u32(b, 40), 6u);
    EXPECT_EQ(static_cast<int16_t>(read_u16(b, 46)), 1000);
    EXPECT_EQ(static_cast<int16_t>(read_u16(b, 48)), -1000);
}

TEST(Placement, OneEntryPerLineWithALineBreakAfterTheLast) {
    EXPECT_EQ(encode_tree_placement({{10, 0, -20, 100}, {-5, 7, 3, 20}}), "10 0 -20 100\n-5 7 3 20\n");
    EXPECT_EQ(encode_gate_placement({{1, 0, 2, 1, 180}}), "1 0 2 1 180\n");
}
