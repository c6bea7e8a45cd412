// The three sprite drawers: runs and literals across rows, long runs,
// transparency, and clipping at the edges of the 640x480 surface.
#include <gtest/gtest.h>

#include "raster/raster.h"
#include "raster/sprite_fixtures.h"

namespace {

constexpr uint8_t BACKGROUND = 0x80;

std::vector<uint8_t> Row(const Menu_Surface& surface, int x, int y, int count) {
    std::vector<uint8_t> row;
    for (int i = 0; i < count; ++i) row.push_back(surface.at(x + i, y));
    return row;
}

using Bytes = std::vector<uint8_t>;

TEST(SpriteDrawer, RunsAndLiteralsCarryOnIntoTheNextRow) {
    // 4x3: a run of 6, a literal of 3, a run of 3.
    const Bytes items = {6, 5, 208, 7, 8, 9, 3, 6};
    Menu_Surface surface;
    Draw_Sprite_Opaque(surface.pixels(), 10, 20, Image_Of(4, 3, items));
    EXPECT_EQ(Row(surface, 9, 20, 6), (Bytes{BACKGROUND, 5, 5, 5, 5, BACKGROUND}));
    EXPECT_EQ(Row(surface, 9, 21, 6), (Bytes{BACKGROUND, 5, 5, 7, 8, BACKGROUND}));
    EXPECT_EQ(Row(surface, 9, 22, 6), (Bytes{BACKGROUND, 9, 6, 6, 6, BACKGROUND}));
    EXPECT_EQ(surface.changed(), 12);
}

TEST(SpriteDrawer, LongRunCoversSeveralRows) {
    // 3x4: a long run of 10 (first byte 1, count 10 + 256 x 0), then a run of 2.
    const Bytes items = {1, 10, 0, 9, 2, 4};
    Menu_Surface surface;
    Draw_Sprite_Transparent(surface.pixels(), 0, 0, Image_Of(3, 4, items));
    for (int y = 0; y < 3; ++y) EXPECT_EQ(Row(surface, 0, y, 4), (Bytes{9, 9, 9, BACKGROUND})) << y;
    EXPECT_EQ(Row(surface, 0, 3, 4), (Bytes{9, 4, 4, BACKGROUND}));

    // A long run of 600 on a 300-wide image fills two rows; the count's high byte counts 256s.
    const Bytes wide = {1, 600 % 256, 600 / 256, 3};
    Menu_Surface second;
    Draw_Sprite_Opaque(second.pixels(), 100, 50, Image_Of(300, 2, wide));
    EXPECT_EQ(second.changed(), 600);
    EXPECT_EQ(second.at(399, 51), 3);
    EXPECT_EQ(second.at(400, 51), BACKGROUND);
}

TEST(SpriteDrawer, ImageStopsAfterItsRowsOrAtTheEndOfItsItems) {
    Menu_Surface surface;
    // Items for more than 3x2 pixels: only 6 are drawn.
    Draw_Sprite_Opaque(surface.pixels(), 0, 0, Image_Of(3, 2, {1, 0xE8, 0x03, 7, 5, 2}));
    EXPECT_EQ(surface.changed(), 6);
    // Items for fewer pixels than the image: drawing ends with them.
    Draw_Sprite_Opaque(surface.pixels(), 0, 10, Image_Of(8, 8, {5, 2}));
    EXPECT_EQ(surface.changed(), 6 + 5);
    // An item cut by the end of the stream, a separator byte, an empty image: nothing more.
    Draw_Sprite_Opaque(surface.pixels(), 0, 20, Image_Of(8, 8, {1, 5, 0}));
    Draw_Sprite_Opaque(surface.pixels(), 0, 30, Image_Of(8, 8, {0, 5, 2}));
    Draw_Sprite_Opaque(surface.pixels(), 0, 40, Image_Of(0, 8, {5, 2}));
    Draw_Sprite_Opaque(surface.pixels(), 0, 50, Image_Of(8, 0, {5, 2}));
    Draw_Sprite_Opaque(surface.pixels(), 0, 60, Sprite_Image{8, 8, nullptr, 0});
    EXPECT_EQ(surface.changed(), 11);
}

TEST(SpriteDrawer, TransparentRunsKeepTheBackgroundOpaqueRunsPaintColourZero) {
    // 6x1: a run of 2 in colour 0, a literal holding 0 and 3, a run of 2 in colour 4.
    const Bytes items = {2, 0, 207, 0, 3, 2, 4};
    Menu_Surface transparent, opaque, signed_x;
    Draw_Sprite_Transparent(transparent.pixels(), 0, 0, Image_Of(6, 1, items));
    Draw_Sprite_Opaque(opaque.pixels(), 0, 0, Image_Of(6, 1, items));
    Draw_Sprite_Transparent_Signed(signed_x.pixels(), 0, 0, Image_Of(6, 1, items));
    EXPECT_EQ(Row(transparent, 0, 0, 6), (Bytes{BACKGROUND, BACKGROUND, 0, 3, 4, 4}));
    EXPECT_EQ(Row(signed_x, 0, 0, 6), (Bytes{BACKGROUND, BACKGROUND, 0, 3, 4, 4}));
    EXPECT_EQ(Row(opaque, 0, 0, 6), (Bytes{0, 0, 0, 3, 4, 4}));
}

TEST(SpriteDrawer, ClipsAtTheSurfaceEdges) {
    enum Drawer { OPAQUE, TRANSPARENT, SIGNED };
    const struct {
        const char* what;
        Drawer drawer;
        int x, y;
        uint16_t width, height;
        int visible;  // pixels inside the surface
    } cases[] = {
        {"right edge", OPAQUE, 636, 0, 8, 2, 4 * 2},
        {"bottom edge", TRANSPARENT, 0, 478, 2, 5, 2 * 2},
        {"bottom right corner", OPAQUE, 639, 479, 3, 3, 1},
        {"far right, unsigned", TRANSPARENT, 65535, 10, 8, 2, 0},
        {"below the surface", OPAQUE, 10, 65000, 8, 2, 0},
        {"left edge, signed", SIGNED, -3, 5, 8, 2, 5 * 2},
        {"wholly left, signed", SIGNED, -20, 5, 8, 2, 0},
        {"wide, both edges, signed", SIGNED, -10, 0, 700, 1, 640},
    };
    for (const auto& c : cases) {
        // One long run covering the image, colour 1.
        const int pixels = c.width * c.height;
        const Bytes items = {1, static_cast<uint8_t>(pixels), static_cast<uint8_t>(pixels >> 8), 1};
        const Sprite_Image image = Image_Of(c.width, c.height, items);
        Menu_Surface surface;
        switch (c.drawer) {
            case OPAQUE:
                Draw_Sprite_Opaque(surface.pixels(), static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), image);
                break;
            case TRANSPARENT:
                Draw_Sprite_Transparent(surface.pixels(), static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), image);
                break;
            case SIGNED:
                Draw_Sprite_Transparent_Signed(surface.pixels(), static_cast<int16_t>(c.x),
                                               static_cast<uint16_t>(c.y), image);
                break;
        }
        EXPECT_EQ(surface.changed(), c.visible) << c.what;
        EXPECT_TRUE(surface.guards_intact()) << c.what;
    }
}

TEST(SpriteDrawer, ClippedPixelsAreStillDecoded) {
    // 8x2 literal of bytes 10..25 at x = 636: each row shows its first four bytes.
    Bytes items = {213};
    for (uint8_t b = 10; b < 18; ++b) items.push_back(b);
    items.push_back(213);
    for (uint8_t b = 18; b < 26; ++b) items.push_back(b);
    Menu_Surface surface;
    Draw_Sprite_Opaque(surface.pixels(), 636, 0, Image_Of(8, 2, items));
    EXPECT_EQ(Row(surface, 636, 0, 4), (Bytes{10, 11, 12, 13}));
    EXPECT_EQ(Row(surface, 636, 1, 4), (Bytes{18, 19, 20, 21}));
    EXPECT_EQ(surface.at(0, 1), BACKGROUND);  // nothing wraps round to the next row's start

    // Signed x = -2: each row loses its first two bytes.
    Menu_Surface left;
    Draw_Sprite_Transparent_Signed(left.pixels(), -2, 0, Image_Of(8, 2, items));
    EXPECT_EQ(Row(left, 0, 0, 6), (Bytes{12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(Row(left, 0, 1, 6), (Bytes{20, 21, 22, 23, 24, 25}));
    EXPECT_EQ(left.at(639, 0), BACKGROUND);
    EXPECT_TRUE(left.guards_intact());
}

}  // namespace
