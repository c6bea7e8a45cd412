// The texture picture readers: 8- and 24-bit bitmaps, binary pixmaps, and
// files that are cut short, too long or not pictures at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/image_file.h"
#include "scene/root.h"
#include "scene_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds small bitmaps and binary pixmaps in memory, byte by byte, and checks what
// scene::decode_image makes of them. Well-formed files must come back as the same pixels whatever
// their row order, sample width or palette, while cut or altered copies must give bad_file. The
// two put helpers write little-endian fields at fixed offsets and don't grow the buffer, so it
// must have its full size first. The last test goes through files on disk and Root::load_texture
// instead.
void put16(Bytes& b, size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); }
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A bitmap of the given pixels (0x00RRGGBB, rows top first); 8-bit ones use
// a palette holding exactly the distinct colours.
Bytes make_bmp(int bits, int w, int h, const std::vector<uint32_t>& px, bool top_down = false) {
    // The palette stays empty for 24-bit files, so their pixels start straight after the 54 header
    // bytes. Its indices are stored in one byte, so an 8-bit picture may have at most 256 distinct
    // colours.
    std::vector<uint32_t> palette;
    if (bits == 8)
        for (uint32_t c : px)
            if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    // Rows are rounded up to a multiple of four bytes: three 24-bit pixels are 72 bits, (72 + 31)
    // / 32 = 3 words, so 12 bytes with three of padding.
    size_t row = (size_t(w) * bits + 31) / 32 * 4;
    size_t offset = 54 + palette.size() * 4;
    Bytes b(offset + row * h, 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, uint32_t(offset));
    put32(b, 14, 40);
    put32(b, 18, uint32_t(w));
    // A negative height tells the reader that the top row is stored first.
    put32(b, 22, uint32_t(top_down ? -h : h));
    put16(b, 26, 1);
    put16(b, 28, uint32_t(bits));
    put32(b, 46, uint32_t(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) {
        b[54 + 4 * i] = uint8_t(palette[i]);
        b[55 + 4 * i] = uint8_t(palette[i] >> 8);
        b[56 + 4 * i] = uint8_t(palette[i] >> 16);
    }
    for (int y = 0; y < h; ++y) {
        // Without top_down the rows are stored bottom first: for h = 2, row 0 of px goes to stored
        // row 1.
        uint8_t* dst = b.data() + offset + row * size_t(top_down ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
            uint32_t c = px[size_t(y) * w + x];
            if (bits == 8) {
                dst[x] = uint8_t(std::find(palette.begin(), palette.end(), c) - palette.begin());
            } else {
                // Bitmap samples go in the order blue, green, red, the reverse of a pixmap.
                dst[3 * x] = uint8_t(c), dst[3 * x + 1] = uint8_t(c >> 8), dst[3 * x + 2] = uint8_t(c >> 16);
            }
        }
    }
    return b;
}

Bytes make_ppm(const std::string& header, const Bytes& samples) {
    Bytes b(header.begin(), header.end());
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

// Three wide and two high in the tests. The colours are distinct, so a swapped row or column
// shows, and 0x123456 has three different channels, so a swapped channel shows too.
const std::vector<uint32_t> picture = {0xFF0000, 0x00FF00, 0x0000FF, 0x212100, 0xFFFFFF, 0x123456};

TEST(ImageFile, ReadsBitmapsAndPixmapsTopRowFirst) {
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"8-bit bitmap", make_bmp(8, 3, 2, picture)},
        {"24-bit bitmap (padded rows)", make_bmp(24, 3, 2, picture)},
        {"top-down 24-bit bitmap", make_bmp(24, 3, 2, picture, true)},
        {"pixmap with a comment",
         make_ppm("P6\n# made by hand\n3 2\n255\n", {255, 0, 0, 0, 255, 0, 0, 0, 255, 0x21, 0x21, 0, 255, 255, 255,
                                                    0x12, 0x34, 0x56})},
        {"pixmap of 16-bit samples",
         make_ppm("P6 3 2 65535\n", {255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255,
                                     0x21, 0x21, 0x21, 0x21, 0, 0, 255, 255, 255, 255, 255, 255,
                                     0x12, 0x12, 0x34, 0x34, 0x56, 0x56})},
    };
    for (const Case& c : cases) {
        scene::Image img;
        ASSERT_EQ(scene::decode_image(c.bytes.data(), c.bytes.size(), c.what, img), scene::ok) << c.what;
        EXPECT_EQ(img.width, 3) << c.what;
        EXPECT_EQ(img.height, 2) << c.what;
        EXPECT_EQ(img.pixels, picture) << c.what;
    }
}

TEST(ImageFile, ExtraBytesAfterThePictureAreIgnored) {
    Bytes b = make_bmp(24, 3, 2, picture);
    b.resize(b.size() + 1000, 0xEE);
    scene::Image img;
    ASSERT_EQ(scene::decode_image(b.data(), b.size(), "long", img), scene::ok);
    EXPECT_EQ(img.pixels, picture);
}

// Every cut of a picture file fails cleanly, in its own buffer so that the
// sanitizer build sees any read past it.
TEST(ImageFile, EveryShortFileFails) {
    Bytes files[] = {make_bmp(8, 3, 2, picture), make_bmp(24, 5, 3, std::vector<uint32_t>(15, 7)),
                     make_ppm("P6 3 2 255\n", Bytes(18, 9))};
    for (const Bytes& full : files) {
        for (size_t n = 0; n < full.size(); ++n) {
            // The last row of a bitmap may lack its padding; a cut inside the padding still holds every pixel.
            Bytes cut(full.begin(), full.begin() + long(n));
            scene::Image img;
            scene::Result r = scene::decode_image(cut.data(), cut.size(), "cut", img);
            if (r == scene::ok) {
                EXPECT_EQ(full[0], 'B');
                // Padding is at most three bytes a row and a pixmap has none, so just a bitmap cut
                // this near its end may pass.
                EXPECT_GE(n, full.size() - 3);
            } else {
                EXPECT_EQ(r, scene::err::bad_file) << n;
            }
        }
    }
}

TEST(ImageFile, RefusesWhatItDoesNotRead) {
    Bytes bmp16 = make_bmp(24, 2, 2, {1, 2, 3, 4});
    put16(bmp16, 28, 16);
    Bytes rle = make_bmp(8, 2, 2, {1, 2, 3, 4});
    put32(rle, 30, 1);
    Bytes wide = make_bmp(24, 2, 2, {1, 2, 3, 4});
    put32(wide, 18, 1u << 30);
    Bytes offset = make_bmp(24, 2, 2, {1, 2, 3, 4});
    // Added in 32 bits, this offset and the 16 bytes of pixels would wrap round to 0 and seem to
    // fit in the file.
    put32(offset, 10, 0xFFFFFFF0u);
    Bytes palette = make_bmp(8, 2, 2, {1, 2, 3, 4});
    put32(palette, 46, 100000);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"16-bit bitmap", bmp16, "only 8- and 24-bit"},
        {"compressed bitmap", rle, "compressed bitmaps"},
        {"absurd width", wide, "size out of range"},
        {"pixels beyond the file", offset, "pixels cut short"},
        {"colour table too large", palette, "colour table too large"},
        {"text pixmap", make_ppm("P3 1 1 255\n1 2 3\n", {}), "not an 8- or 24-bit bitmap"},
        {"pixmap without a maximum", make_ppm("P6 1 1 0\n", {1, 2, 3}), "maximum value out of range"},
        {"pixmap with letters for a size", make_ppm("P6 x 1 255\n", {1, 2, 3}), "header malformed"},
        {"nothing", {}, "too short"},
    };
    for (const Case& c : cases) {
        scene::Image img;
        EXPECT_EQ(scene::decode_image(c.bytes.data(), c.bytes.size(), c.what, img), scene::err::bad_file) << c.what;
        // The cases share one error code, so the message is what shows that the intended check
        // refused the file.
        EXPECT_NE(scene::last_error().find(c.message), std::string::npos) << c.what << ": " << scene::last_error();
    }
}

TEST(ImageFile, RootLoadsTextureFilesAndExplainsFailures) {
    Bytes bmp = make_bmp(8, 3, 2, picture);
    scene_test::TempFile good("tex.bmp", std::string(bmp.begin(), bmp.end()));
    // Two sample bytes where 3 x 2 pixels need 18.
    scene_test::TempFile bad("bad.ppm", "P6 3 2 255\n\x01\x02");
    scene::Root* root = nullptr;
    ASSERT_EQ(scene::create_root(root), scene::ok);
    scene::Texture* t = nullptr;
    ASSERT_EQ(root->load_texture(good.path().c_str(), t), scene::ok);
    EXPECT_EQ(t->width(), 3);
    // Column 0 of row 1 is picture[3]; with x and y swapped it would be 0x00FF00.
    EXPECT_EQ(t->pixel(0, 1), 0x212100u);
    t->release();
    EXPECT_EQ(root->load_texture(bad.path().c_str(), t), scene::err::bad_file);
    EXPECT_NE(scene::last_error().find("bad.ppm"), std::string::npos);
    EXPECT_EQ(root->load_texture("missing\\tex.bmp", t), scene::err::file_not_found);
    // The message gives the path with a forward slash, though the caller passed a backslash.
    EXPECT_NE(scene::last_error().find("missing/tex.bmp"), std::string::npos);
    root->release();
}

}  // namespace
