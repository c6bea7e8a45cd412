// 8-bit bitmaps: pixels and palette, and the files that must be refused.
#include <gtest/gtest.h>

#include "data/test_files.h"
#include "images/images.h"

namespace {

// A bitmap file of `width` x `height` with `bits` per pixel: colour i is
// (blue i, green 255 - i, red i ^ 0x55), pixel k is k & 0xFF.
std::vector<uint8_t> Bitmap(int32_t width, int32_t height, uint16_t bits = 8) {
    // Of the 14-byte file header only the "BM" mark is filled in. Its size and pixel offset stay
    // 0, so these files load only if the reader takes the info header, colours and pixels in
    // sequence.
    std::vector<uint8_t> bytes(14, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    std::vector<uint8_t> info(40, 0);
    auto put32 = [&](size_t at, int32_t v) {
        // Low byte first. The unsigned cast gives a negative height its two's complement bytes:
        // -20 becomes EC FF FF FF.
        for (int i = 0; i < 4; ++i) info[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    put32(0, 40);
    put32(4, width);
    put32(8, height);
    info[12] = 1;
    info[14] = static_cast<uint8_t>(bits);
    info[15] = static_cast<uint8_t>(bits >> 8);
    bytes.insert(bytes.end(), info.begin(), info.end());
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<uint8_t>(i));
        bytes.push_back(static_cast<uint8_t>(255 - i));
        bytes.push_back(static_cast<uint8_t>(i ^ 0x55));
        // The fourth byte differs from the flags value 4 set by the fixture, so copying it into
        // the palette would be noticed.
        bytes.push_back(0x99);
    }
    // Rows are written without padding, so the width has to be a multiple of four for a valid
    // file. A negative size gets no pixels at all.
    if (width > 0 && height > 0) {
        for (int32_t k = 0; k < width * height; ++k) bytes.push_back(static_cast<uint8_t>(k));
    }
    return bytes;
}

class BitmapReader : public ::testing::Test {
protected:
    void SetUp() override {
        // The palette is a global shared by all tests. Filling it with 1, 2, 3, 4 after the reset
        // lets Palette_Untouched detect a change to an entry.
        Reset_Image_State();
        for (auto& entry : Shared_Palette) entry = {1, 2, 3, 4};
    }
    void TearDown() override { Reset_Image_State(); }
    bool Palette_Untouched() const {
        for (const auto& entry : Shared_Palette) {
            if (entry.red != 1 || entry.green != 2 || entry.blue != 3 || entry.flags != 4) return false;
        }
        return true;
    }
    Test_Folder folder;
};

TEST_F(BitmapReader, PixelsInFileOrderAndColoursIntoTheSharedPalette) {
    const std::string file = folder.write("menu_1.bmp", Bitmap(16, 20));
    // The eight spare bytes show whether the reader writes past the 320 pixels.
    std::vector<uint8_t> buffer(16 * 20 + 8, 0xCC);
    ASSERT_EQ(Read_Bitmap_8(buffer.data(), file.c_str(), 16 * 20), 1);
    for (int k = 0; k < 16 * 20; ++k) ASSERT_EQ(buffer[k], static_cast<uint8_t>(k)) << k;
    EXPECT_EQ(buffer[16 * 20], 0xCC);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(Shared_Palette[i].red, i ^ 0x55);
        EXPECT_EQ(Shared_Palette[i].green, 255 - i);
        EXPECT_EQ(Shared_Palette[i].blue, i);
        EXPECT_EQ(Shared_Palette[i].flags, 4);  // flags are left as they were
    }
}

TEST_F(BitmapReader, RefusedFilesLeaveBufferAndPaletteAlone) {
    // The whole file has 14 + 40 + 1024 + 320 = 1398 bytes. A cut at 30 falls inside the info
    // header, one at 1054 leaves 250 of the 256 colours, and dropping the last byte loses one
    // pixel.
    const std::vector<uint8_t> whole = Bitmap(16, 20);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t buffer_bytes;
        bool pixels_read;  // the buffer may hold what was read before the fault
    } cases[] = {
        {"24 bits per pixel", Bitmap(16, 20, 24), 4096, false},
        {"more pixels than the buffer", Bitmap(64, 64), 64 * 64 - 1, false},
        {"negative height", Bitmap(16, -20), 4096, false},
        {"cut in the info header", {whole.begin(), whole.begin() + 30}, 4096, false},
        {"cut in the colour table", {whole.begin(), whole.begin() + 54 + 1000}, 4096, false},
        {"cut in the pixels", {whole.begin(), whole.end() - 1}, 4096, true},
        {"empty", {}, 4096, false},
        {"not a bitmap", [&] {
             std::vector<uint8_t> b = whole;
             b[0] = 'X';
             return b;
         }(), 4096, false},
    };
    for (const auto& c : cases) {
        const std::string file = folder.write("bad.bmp", c.bytes);
        std::vector<uint8_t> buffer(c.buffer_bytes, 0xCC);
        EXPECT_EQ(Read_Bitmap_8(buffer.data(), file.c_str(), c.buffer_bytes), 0) << c.what;
        // This holds for the file cut in its pixels too, so the colours may reach the shared
        // palette only after the pixels have been read in full.
        EXPECT_TRUE(Palette_Untouched()) << c.what;
        if (!c.pixels_read) {
            for (uint8_t byte : buffer) ASSERT_EQ(byte, 0xCC) << c.what;
        }
    }
}

TEST_F(BitmapReader, MissingFileFails) {
    uint8_t buffer[4];
    EXPECT_EQ(Read_Bitmap_8(buffer, "/nonexistent/kelvara/help.bmp", sizeof buffer), 0);
    EXPECT_TRUE(Palette_Untouched());
}

}  // namespace
