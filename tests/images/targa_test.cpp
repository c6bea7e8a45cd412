// Targa pictures: the conversion into the display's pixel format, and the
// fixed and sized readers with short and oversized files.
#include <gtest/gtest.h>

#include "data/test_files.h"
#include "images/images.h"

namespace {

// Checks how 16-bit Targa pixels, stored as 5-5-5, become the format described by the display
// masks, and how many bytes each reader takes and converts. The conversion is first tried on
// single values with explicit masks. The reader tests then build a file with Targa, read it into a
// prefilled buffer and look at single values through Pixel. The readers take their format from the
// global masks, which the fixture resets around each test; the values expected after a reset are
// those of 5-6-5.
struct Masks {
    uint32_t red, green, blue;
};
constexpr Masks MASKS_565 = {0xF800, 0x07E0, 0x001F};
constexpr Masks MASKS_556 = {0xF800, 0x07C0, 0x003F};
constexpr Masks MASKS_655 = {0xFC00, 0x03E0, 0x001F};
constexpr Masks MASKS_555 = {0x7C00, 0x03E0, 0x001F};

TEST(TargaConversion, EachDisplayFormat) {
    const struct {
        Masks masks;
        uint16_t file, display;
        const char* what;
    } cases[] = {
        {MASKS_565, 0x7FFF, 0xFFDF, "5-6-5 white: the low green bit stays 0"},
        {MASKS_565, 0x7C00, 0xF800, "5-6-5 red"},
        {MASKS_565, 0x03E0, 0x07C0, "5-6-5 green in the top five of six bits"},
        {MASKS_565, 0x001F, 0x001F, "5-6-5 blue"},
        {MASKS_565, 0x8000, 0x0000, "5-6-5 drops bit 15"},
        {MASKS_556, 0x7FFF, 0xFFFE, "5-5-6 white"},
        {MASKS_556, 0x001F, 0x003E, "5-5-6 blue in the top five of six bits"},
        {MASKS_556, 0x03E0, 0x07C0, "5-5-6 green"},
        {MASKS_655, 0x7FFF, 0xFBFF, "6-5-5 white"},
        {MASKS_655, 0x7C00, 0xF800, "6-5-5 red in the top five of six bits"},
        {MASKS_655, 0x8000, 0x0000, "6-5-5 drops bit 15"},
        {MASKS_555, 0xFFFF, 0xFFFF, "5-5-5 keeps bit 15"},
        {MASKS_555, 0x8421, 0x8421, "5-5-5 as stored"},
        {{0xFF0000, 0x00FF00, 0x0000FF}, 0x9234, 0x9234, "any other format as stored"},
    };
    // On 5-6-5, white 0x7FFF has its red and green moved up one bit, 0x7FE0 to 0xFFC0, and its
    // blue 0x1F kept, which gives 0xFFDF. On 6-5-5 only red moves, 0x7C00 to 0xF800, so bit 10
    // stays clear and the result is 0xFBFF.
    for (const auto& c : cases) {
        EXPECT_EQ(Convert_Targa_Pixel(c.file, c.masks.red, c.masks.green, c.masks.blue), c.display)
            << c.what;
    }
}

// A targa file: 18 header bytes (id length 0, no colour map, type 2, 16 bits)
// and `pixels` little-endian values.
std::vector<uint8_t> Targa(const std::vector<uint16_t>& pixels) {
    // Width and height, bytes 12 to 15, stay 0 here. The readers still succeed, so the count they
    // read comes from the variant or the arguments and not from the header.
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0x20};
    for (uint16_t v : pixels) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    return bytes;
}

// The index counts pixels, not bytes, and the low byte comes first. The buffer must hold at least
// index * 2 + 2 bytes.
uint16_t Pixel(const std::vector<uint8_t>& buffer, size_t index) {
    return static_cast<uint16_t>(buffer[index * 2] | buffer[index * 2 + 1] << 8);
}

class TargaReader : public ::testing::Test {
protected:
    void SetUp() override { Reset_Image_State(); }
    void TearDown() override { Reset_Image_State(); }
    Test_Folder folder;
};

TEST_F(TargaReader, SmallPictureReadWithThe640VariantConvertsTheWholeCount) {
    // A 512x384 picture: its pixels fill the first 393,216 bytes.
    std::vector<uint16_t> pixels(512 * 384, 0x7FFF);
    // A first pixel unlike the rest would expose a reader that starts at the wrong offset.
    pixels[0] = 0x7C00;
    const std::string file = folder.write("sc_512.tga", Targa(pixels));

    // Zero converts to zero, so on this cleared buffer the conversion of the tail cannot be seen.
    std::vector<uint8_t> fresh(SCREEN_640_BYTES, 0);
    ASSERT_EQ(Read_Targa_640(fresh.data(), file.c_str()), 1);
    EXPECT_EQ(Pixel(fresh, 0), 0xF800);  // the header was skipped
    EXPECT_EQ(Pixel(fresh, 512 * 384 - 1), 0xFFDF);
    for (size_t i = 512 * 384; i < 640 * 480; ++i) ASSERT_EQ(Pixel(fresh, i), 0) << i;

    // The rest of a used buffer is converted as well, from what it held.
    std::vector<uint8_t> used(SCREEN_640_BYTES + 4, 0xFF);
    for (size_t i = 0; i < SCREEN_640_BYTES; i += 2) used[i + 1] = 0x7F;  // 0x7FFF
    // The tail never came from the file, yet it is converted from 0x7FFF to 0xFFDF. A caller that
    // wants the rest blank has to clear the buffer before reading.
    ASSERT_EQ(Read_Targa_640(used.data(), file.c_str()), 1);
    EXPECT_EQ(Pixel(used, 512 * 384), 0xFFDF);
    EXPECT_EQ(Pixel(used, 640 * 480 - 1), 0xFFDF);
    EXPECT_EQ(Pixel(used, 640 * 480), 0xFFFF);  // past the variant's count: untouched
}

TEST_F(TargaReader, PictureCutShortOfItsOwnSizeIsTold) {
    // A 640x480 border cut to 500 pixels, and a whole 512x384 picture read
    // by the 640x480 variant: only the first is short of what it promises.
    std::vector<uint8_t> cut = Targa(std::vector<uint16_t>(500, 0x7FFF));
    // Sizes are stored low byte first: 640 is 0x0280, so 0x80 and then 0x02. The header now
    // promises 640 * 480 * 2 = 614400 bytes while 500 pixels supply 1000.
    cut[12] = 640 & 0xFF, cut[13] = 640 >> 8, cut[14] = 480 & 0xFF, cut[15] = 480 >> 8;
    std::vector<uint8_t> small = Targa(std::vector<uint16_t>(512 * 384, 0x7FFF));
    small[12] = 512 & 0xFF, small[13] = 512 >> 8, small[14] = 384 & 0xFF, small[15] = 384 >> 8;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* said;
    } cases[] = {{"cut.tga", cut, "cut.tga holds 1000 of its 614400 pixel bytes"}, {"small.tga", small, ""}};
    for (const auto& c : cases) {
        const std::string file = folder.write(c.name, c.bytes);
        std::vector<uint8_t> buffer(SCREEN_640_BYTES, 0);
        testing::internal::CaptureStderr();
        // A short picture still counts as read; the shortfall is only reported on the error
        // stream.
        EXPECT_EQ(Read_Targa_640(buffer.data(), file.c_str()), 1) << c.name;
        const std::string said = testing::internal::GetCapturedStderr();
        if (*c.said) EXPECT_NE(said.find(c.said), std::string::npos) << said;
        else EXPECT_EQ(said, "") << c.name;
    }
}

TEST_F(TargaReader, OversizedFileReadsOnlyTheVariantsCount) {
    const std::string file = folder.write("big.tga", Targa(std::vector<uint16_t>(640 * 480 + 100, 0x001F)));
    const struct {
        int (*read)(void*, const char*);
        size_t bytes;
    } variants[] = {{Read_Targa_512, SCREEN_512_BYTES}, {Read_Targa_640, SCREEN_640_BYTES}};
    for (const auto& variant : variants) {
        // The file has pixels left over for both variants, so reading to its end would overwrite
        // the 64 filler bytes.
        std::vector<uint8_t> buffer(variant.bytes + 64, 0xAB);
        ASSERT_EQ(variant.read(buffer.data(), file.c_str()), 1);
        EXPECT_EQ(Pixel(buffer, variant.bytes / 2 - 1), 0x001F);
        for (size_t i = variant.bytes; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xAB) << i;
    }
}

TEST_F(TargaReader, PanoramaVariantReadsOneFullTurn) {
    std::vector<uint16_t> pixels(2560 * 350 + 10, 0x03E0);
    // A marker in the last pixel that counts, at index 895,999, shows that the full 1,792,000
    // bytes were read. The ten extra pixels would still fit in the buffer, so reading them would
    // show as a non-zero value.
    pixels[2560 * 350 - 1] = 0x7C00;
    const std::string file = folder.write("bgn_1.tga", Targa(pixels));
    std::vector<uint8_t> buffer(2000000, 0);  // the event set-up's buffer
    ASSERT_EQ(Read_Targa_Panorama(buffer.data(), file.c_str()), 1);
    EXPECT_EQ(Pixel(buffer, 0), 0x07C0);
    EXPECT_EQ(Pixel(buffer, 2560 * 350 - 1), 0xF800);
    EXPECT_EQ(Pixel(buffer, 2560 * 350), 0);
}

TEST_F(TargaReader, SizedVariantReadsWidthTimesHeight) {
    std::vector<uint16_t> pixels(190 * 170 + 50, 0x7FFF);
    const std::string file = folder.write("sm2_0000.tga", Targa(pixels));
    // 190 * 170 pixels take 64,600 bytes, which leaves room for the 50 surplus ones to show up if
    // they were read.
    std::vector<uint8_t> buffer(70000, 0);
    ASSERT_EQ(Read_Targa_Sized(buffer.data(), file.c_str(), 190, 170), 1);
    EXPECT_EQ(Pixel(buffer, 190 * 170 - 1), 0xFFDF);
    EXPECT_EQ(Pixel(buffer, 190 * 170), 0);
}

TEST_F(TargaReader, On555DisplayPixelsStayAsStored) {
    // The masks have to be set after SetUp, which resets them; TearDown resets them again for the
    // next test.
    Red_Mask = 0x7C00;
    Green_Mask = 0x03E0;
    Blue_Mask = 0x001F;
    const std::string file = folder.write("p.tga", Targa({0xFFFF, 0x8001, 0x7FFF}));
    std::vector<uint8_t> buffer(6, 0);
    ASSERT_EQ(Read_Targa_Sized(buffer.data(), file.c_str(), 3, 1), 1);
    EXPECT_EQ(Pixel(buffer, 0), 0xFFFF);
    EXPECT_EQ(Pixel(buffer, 1), 0x8001);
    EXPECT_EQ(Pixel(buffer, 2), 0x7FFF);
}

TEST_F(TargaReader, MissingOrHeaderlessFilesFail) {
    std::vector<uint8_t> buffer(SCREEN_512_BYTES, 0x5A);
    EXPECT_EQ(Read_Targa_512(buffer.data(), "/nonexistent/kelvara/b.tga"), 0);
    const std::string empty = folder.write("empty.tga", std::vector<uint8_t>{});
    // One byte short of the 18-byte header.
    const std::string stub = folder.write("stub.tga", std::vector<uint8_t>(17, 1));
    EXPECT_EQ(Read_Targa_512(buffer.data(), empty.c_str()), 0);
    EXPECT_EQ(Read_Targa_512(buffer.data(), stub.c_str()), 0);
    // A failed read must skip the conversion as well, since that would turn 0x5A5A into 0xB49A.
    for (uint8_t byte : buffer) ASSERT_EQ(byte, 0x5A);
}

TEST_F(TargaReader, BareHeaderLeavesTheBufferToConversion) {
    const std::string file = folder.write("head.tga", Targa({}));
    std::vector<uint8_t> buffer(8, 0);
    // Bytes FF 7F make pixel 0 read 0x7FFF. With no pixel bytes in the file the read still
    // succeeds, and the conversion runs over what the buffer already held.
    buffer[1] = 0x7F;
    buffer[0] = 0xFF;
    ASSERT_EQ(Read_Targa_Sized(buffer.data(), file.c_str(), 2, 2), 1);
    EXPECT_EQ(Pixel(buffer, 0), 0xFFDF);
    EXPECT_EQ(Pixel(buffer, 1), 0);
}

}  // namespace
