// The sky panorama band: start column, wrap at the picture's edge, the rows
// each screen size takes, and nothing written outside the band.
#include <gtest/gtest.h>

#include <vector>

#include "raster/raster.h"

namespace {

TEST(PanoramaStartColumn, FollowsTheHeading) {
    const struct {
        int32_t heading, column;
    } cases[] = {
        {0, 0}, {1, 2559}, {2, 2558}, {1024, 1920}, {2048, 1280}, {3072, 640}, {4094, 1}, {4095, 0},
        {4096, 0}, {4097, 2559},  // a heading past a full turn wraps
    };
    for (const auto& c : cases) EXPECT_EQ(Panorama_Start_Column(c.heading), c.column) << c.heading;
    for (int32_t heading = 0; heading < 4096; ++heading) {
        const int32_t column = Panorama_Start_Column(heading);
        ASSERT_TRUE(column >= 0 && column < PANORAMA_WIDTH) << heading;
        if (heading > 0) {
            ASSERT_EQ(column, (4096 - heading) * 5 / 8) << heading;
        }
    }
}

// A panorama whose pixel at (column, row) is column + 2560 x (row % 25):
// unique within any 25 rows, so a shifted row or column shows.
std::vector<uint16_t> Test_Picture() {
    std::vector<uint16_t> picture(PANORAMA_WIDTH * PANORAMA_HEIGHT);
    for (int row = 0; row < PANORAMA_HEIGHT; ++row) {
        for (int column = 0; column < PANORAMA_WIDTH; ++column) {
            picture[row * PANORAMA_WIDTH + column] = static_cast<uint16_t>(column + 2560 * (row % 25));
        }
    }
    return picture;
}

struct Screen {
    int width, height;   // pixels
    int band_width;      // pixels
    int first_row, rows;
    int picture_row;     // picture row shown on the band's first row
    void (*draw)(void*, const void*, int32_t, int32_t);
};

const Screen SCREENS[] = {
    {640, 480, 640, 86, 350, 0, Draw_Panorama_640},
    {512, 384, 512, 69, 280, 70, Draw_Panorama_512},
};

TEST(Panorama, BandRowsComeFromTheStartColumnAndWrap) {
    const std::vector<uint16_t> picture = Test_Picture();
    constexpr uint16_t UNTOUCHED = 0xBEEF;
    for (const Screen& screen : SCREENS) {
        // A surface wider than the band, as the lock can report it.
        const int pitch_pixels = screen.width + 24;
        const int32_t row_skip = pitch_pixels * 2 - screen.band_width * 2;
        for (int32_t heading : {0, 1, 700, 1000, 2048, 3500, 4095}) {
            std::vector<uint16_t> surface(pitch_pixels * screen.height, UNTOUCHED);
            screen.draw(surface.data(), picture.data(), heading, row_skip);
            const int c0 = Panorama_Start_Column(heading);
            for (int y = 0; y < screen.height; ++y) {
                const bool in_band = y >= screen.first_row && y < screen.first_row + screen.rows;
                for (int x = 0; x < pitch_pixels; ++x) {
                    const uint16_t got = surface[y * pitch_pixels + x];
                    if (!in_band || x >= screen.band_width) {
                        ASSERT_EQ(got, UNTOUCHED) << screen.width << " heading " << heading << " at " << x << "," << y;
                        continue;
                    }
                    const int row = screen.picture_row + (y - screen.first_row);
                    const int column = (c0 + x) % PANORAMA_WIDTH;
                    ASSERT_EQ(got, picture[row * PANORAMA_WIDTH + column])
                        << screen.width << " heading " << heading << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(Panorama, HeadingOneStartsWithTheLastColumnThenColumnZero) {
    const std::vector<uint16_t> picture = Test_Picture();
    std::vector<uint16_t> surface(640 * 480, 0);
    Draw_Panorama_640(surface.data(), picture.data(), 1, 0);
    EXPECT_EQ(surface[86 * 640 + 0], 2559);
    EXPECT_EQ(surface[86 * 640 + 1], 0);
    EXPECT_EQ(surface[86 * 640 + 639], 638);
}

TEST(Panorama, SmallScreenNeverShowsTheTop70Rows) {
    std::vector<uint16_t> picture(PANORAMA_WIDTH * PANORAMA_HEIGHT, 1);
    std::fill(picture.begin(), picture.begin() + 70 * PANORAMA_WIDTH, 0xDEAD);
    std::vector<uint16_t> surface(512 * 384, 0);
    for (int32_t heading = 0; heading < 4096; heading += 97) {
        Draw_Panorama_512(surface.data(), picture.data(), heading, 0);
        for (uint16_t pixel : surface) ASSERT_NE(pixel, 0xDEAD) << heading;
    }
}

}  // namespace
