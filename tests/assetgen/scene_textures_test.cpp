// Texture files as the scene layer's picture reader decodes them: 24-bit and
// 8-bit bitmaps and binary pixmaps come back with the colours written, rows
// top first.
#include <gtest/gtest.h>

#if __has_include("scene/image_file.h")
#include "scene/image_file.h"
#define KELVARA_HAVE_SCENE_IMAGES 1
#endif

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats.h"
#include "rng.h"

using namespace assetgen;

#ifdef KELVARA_HAVE_SCENE_IMAGES
namespace {
// An odd-sized picture (rows need padding) with distinct colours everywhere.
Image sample(int w, int h) {
    Image img(w, h);
    Rng r(12);
    for (Color& c : img.px) c = rgb(r.below(256), r.below(256), r.below(256));
    return img;
}
uint32_t packed(const Color& c) { return uint32_t(to_byte(c.r)) << 16 | uint32_t(to_byte(c.g)) << 8 | to_byte(c.b); }
}  // namespace

TEST(SceneTextures, BitmapsAndPixmapsDecodeToTheColoursWritten) {
    Image img = sample(5, 3);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {{"24-bit bitmap", encode_bmp24(img)}, {"pixmap", encode_ppm(img)}};
    for (const Case& c : cases) {
        scene::Image got;
        ASSERT_EQ(scene::decode_image(c.bytes.data(), c.bytes.size(), c.what, got), 0) << c.what;
        ASSERT_EQ(got.width, 5) << c.what;
        ASSERT_EQ(got.height, 3) << c.what;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(got.pixels[size_t(y) * 5 + x] & 0xFFFFFF, packed(img.at(x, y))) << c.what << " " << x << "," << y;
    }
}

TEST(SceneTextures, EightBitBitmapUsesItsColourTable) {
    Indexed img;
    img.w = 3;
    img.h = 2;
    img.px = {1, 2, 3, 3, 2, 1};
    img.palette[1] = {255, 0, 0};
    img.palette[2] = {0, 255, 0};
    img.palette[3] = {10, 20, 30};
    Bytes b = encode_bmp8(img);
    scene::Image got;
    ASSERT_EQ(scene::decode_image(b.data(), b.size(), "bmp8", got), 0);
    ASSERT_EQ(got.width, 3);
    ASSERT_EQ(got.height, 2);
    EXPECT_EQ(got.pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(got.pixels[2] & 0xFFFFFF, 0x0A141Eu);
    EXPECT_EQ(got.pixels[3] & 0xFFFFFF, 0x0A141Eu);
    EXPECT_EQ(got.pixels[5] & 0xFFFFFF, 0xFF0000u);
}
// A texture of the generated data folder as the game decodes it.
void Read_Course_Texture(const char* name, scene::Image& got) {
    std::ifstream in(std::string(KELVARA_BINARY_DIR "/data/stunt_1/textures/") + name, std::ios::binary);
    ASSERT_TRUE(in) << name << ": build the data folder first";
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(scene::decode_image(bytes.data(), bytes.size(), name, got), 0) << name;
}

// The course surfaces as the game reads them from the data folder: no pixel
// stands out brighter than all eight of its neighbours (the tile wraps), which
// close to the camera shows as a bright speck on the snow.
TEST(SceneTextures, CourseSurfacesHaveNoLoneBrightSpecks) {
    for (const char* name : {"snow_1.bmp", "snow_2.bmp", "rock_1.bmp", "ice_1.bmp", "wall_1.bmp"}) {
        scene::Image got;
        ASSERT_NO_FATAL_FAILURE(Read_Course_Texture(name, got));
        const int w = got.width, h = got.height;
        auto light = [&](int x, int y) {
            const uint32_t p = got.pixels[size_t((y + h) % h) * w + size_t((x + w) % w)];
            return int((p >> 16) & 255) * 30 + int((p >> 8) & 255) * 59 + int(p & 255) * 11;  // x100
        };
        int specks = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int brightest = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (dx || dy) brightest = std::max(brightest, light(x + dx, y + dy));
                specks += light(x, y) > brightest + 1200;  // 12 levels of 255 above every neighbour
            }
        EXPECT_EQ(specks, 0) << name;
    }
}
// The course surfaces repeat along the run and across it: where a tile
// meets the next, the step between the last row (column) and the first is
// no larger than between neighbouring rows inside the tile, so no line
// crosses the ground every tile.
TEST(SceneTextures, CourseSurfacesTileWithoutASeam) {
    for (const char* name : {"snow_1.bmp", "snow_2.bmp", "rock_1.bmp", "ice_1.bmp", "wall_1.bmp", "snow_d1.bmp",
                             "snow_m1.bmp", "rock_d1.bmp", "rock_m1.bmp"}) {
        scene::Image got;
        ASSERT_NO_FATAL_FAILURE(Read_Course_Texture(name, got));
        const int w = got.width, h = got.height;
        auto light = [&](int x, int y) {
            const uint32_t p = got.pixels[size_t(y) * w + size_t(x)];
            return (int((p >> 16) & 255) * 30 + int((p >> 8) & 255) * 59 + int(p & 255) * 11) / 100.0;
        };
        // Mean step between row a and row b (or columns), over the tile.
        auto rows = [&](int a, int b) {
            double sum = 0;
            for (int x = 0; x < w; ++x) sum += std::abs(light(x, a) - light(x, b));
            return sum / w;
        };
        auto columns = [&](int a, int b) {
            double sum = 0;
            for (int y = 0; y < h; ++y) sum += std::abs(light(a, y) - light(b, y));
            return sum / h;
        };
        double inner_rows = 0, inner_columns = 0;
        for (int y = 0; y + 1 < h; ++y) inner_rows += rows(y, y + 1) / (h - 1);
        for (int x = 0; x + 1 < w; ++x) inner_columns += columns(x, x + 1) / (w - 1);
        EXPECT_LE(rows(h - 1, 0), 2 * inner_rows + 1) << name << ": a line where the tile repeats down the run";
        EXPECT_LE(columns(w - 1, 0), 2 * inner_columns + 1) << name << ": a line where the tile repeats across";
    }
}
#else
TEST(SceneTextures, BitmapsAndPixmapsDecodeToTheColoursWritten) { GTEST_SKIP() << "the scene layer has no picture reader yet"; }
#endif
