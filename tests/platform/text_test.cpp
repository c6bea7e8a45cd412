// Text drawn onto surfaces: colour, background mode, clipping, 8-bit palettes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/display.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace {

// Draws strings through TextContext onto surfaces in memory and inspects the pixels left behind.
// Surface16 makes a 200 by 40 surface of one colour, and Histogram counts how often each pixel
// value occurs after drawing. The checks use loose lower bounds instead of exact glyph shapes,
// which depend on the font. SetUp must start the platform before the display device is created,
// and TearDown releases the device before the shutdown.
class Text : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Config config;
        config.headless = true;
        config.font_dir = KELVARA_TEST_FONT_DIR;
        std::string error;
        ASSERT_TRUE(platform::init(config, error));
        ASSERT_EQ(platform::create_display_device(nullptr, device), platform::ok);
    }
    void TearDown() override {
        device.reset();
        platform::shutdown();
    }
    std::unique_ptr<platform::Surface> Surface16(uint16_t fill) {
        auto s = std::make_unique<platform::Surface>(nullptr, platform::SurfaceDesc{}, 200, 40, 16);
        // data() counts in bytes, so pixel i starts at i * 2; the rows are taken to follow each
        // other without padding.
        for (uint32_t i = 0; i < 200 * 40; ++i) std::memcpy(s->data() + i * 2, &fill, 2);
        return s;
    }
    static std::map<uint16_t, int> Histogram(platform::Surface& s) {
        std::map<uint16_t, int> h;
        for (uint32_t i = 0; i < s.width() * s.height(); ++i) {
            uint16_t p;
            std::memcpy(&p, s.data() + i * 2, 2);
            h[p] += 1;
        }
        return h;
    }
    std::unique_ptr<platform::DisplayDevice> device;
};

TEST_F(Text, TransparentTextLeavesTheBackground) {
    auto s = Surface16(0x001F);
    platform::TextContext dc(s.get());
    dc.set_text_color(200);  // COLORREF dark red: red 200, green 0, blue 0
    dc.set_background_mode(platform::BackgroundMode::transparent);
    ASSERT_EQ(dc.text_out(0, 0, "CANNOT GET FACE\r\n"), platform::ok);
    auto h = Histogram(*s);
    // The red byte 200 is cut to five bits, 200 >> 3 = 25, and moved to the top of the 5-6-5
    // pixel: 25 << 11 = 0xC800.
    const uint16_t dark_red = (200 >> 3) << 11;
    // Two values only, text and background, so no blended edge pixels. The size is checked before
    // h[...] is used, because that adds missing keys to the map.
    ASSERT_EQ(h.size(), 2u);
    EXPECT_GT(h[dark_red], 50);
    EXPECT_GT(h[0x001F], 5000);
}

TEST_F(Text, OpaqueTextFillsItsCellsAndItalicSlants) {
    auto upright = Surface16(0);
    auto slanted = Surface16(0);
    for (auto* s : {upright.get(), slanted.get()}) {
        platform::TextContext dc(s);
        dc.set_text_color(platform::rgb(255, 255, 255));
        dc.set_background_color(platform::rgb(0, 255, 0));
        dc.set_background_mode(platform::BackgroundMode::opaque);
        // The two surfaces differ only in the italic flag, so any difference in their bytes comes
        // from the slant.
        dc.select_font({20, 400, s == slanted.get()});
        ASSERT_EQ(dc.text_out(5, 5, "Il"), platform::ok);
    }
    // Full green is 63 in the six middle bits: 63 << 5 = 0x07E0.
    EXPECT_GT(Histogram(*upright)[0x07E0], 20);  // green background cells
    EXPECT_NE(std::memcmp(upright->data(), slanted->data(), 200 * 40 * 2), 0);
}

TEST_F(Text, ClipsAtTheSurfaceEdges) {
    auto s = Surface16(0);
    platform::TextContext dc(s.get());
    dc.set_text_color(platform::rgb(255, 255, 255));
    // Text that crosses the top left corner, the bottom right corner, or lies wholly outside is no
    // error: each call still returns ok.
    EXPECT_EQ(dc.text_out(-30, -10, "Far off the edge of the picture"), platform::ok);
    EXPECT_EQ(dc.text_out(190, 35, "WWWW"), platform::ok);
    EXPECT_EQ(dc.text_out(5000, 5000, "gone"), platform::ok);
}

TEST_F(Text, EightBitSurfaceUsesTheNearestPaletteEntry) {
    platform::Surface s(nullptr, platform::SurfaceDesc{}, 100, 30, 8);
    platform::Palette pal;
    // White is 5 away from this entry in each channel, but 255 away from entry 9 in red and green,
    // so the text is drawn with index 3.
    pal.entries[3] = {250, 250, 250, 0};
    pal.entries[9] = {0, 0, 250, 0};
    s.set_palette(&pal);
    std::memset(s.data(), 9, 100 * 30);
    platform::TextContext dc(&s);
    dc.set_text_color(platform::rgb(255, 255, 255));
    dc.set_background_mode(platform::BackgroundMode::transparent);
    ASSERT_EQ(dc.text_out(0, 0, "Kelvara"), platform::ok);
    int ink = 0;
    for (int i = 0; i < 100 * 30; ++i) {
        EXPECT_TRUE(s.data()[i] == 3 || s.data()[i] == 9);
        ink += s.data()[i] == 3;
    }
    // Without this count, a call that drew nothing would pass the loop above.
    EXPECT_GT(ink, 20);
}

TEST_F(Text, MetricsOfTheWindowFont) {
    auto s = Surface16(0);
    platform::TextContext dc(s.get());
    dc.select_font(platform::default_window_font());
    platform::TextMetrics tm;
    ASSERT_EQ(dc.get_text_metrics(tm), platform::ok);
    // Ranges rather than exact sizes, since the figures come from the font in use.
    EXPECT_GT(tm.average_char_width, 4);
    EXPECT_LT(tm.average_char_width, 16);
    EXPECT_GE(tm.height, 16);
}

}  // namespace
