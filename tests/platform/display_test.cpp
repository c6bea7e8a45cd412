// Display objects: modes, surfaces in plain memory, flipping, lost surfaces,
// and what a flip presents (the screenshot).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/fault.h"
#include "platform/platform.h"

namespace {

// Gives each test a headless platform and a fresh display device. Surfaces are locals of the test
// bodies, so they are destroyed before TearDown releases the device and shuts the platform down.
class Display : public ::testing::Test {
protected:
    void SetUp() override {
        config.headless = true;
        std::string error;
        ASSERT_TRUE(platform::init(config, error));
        ASSERT_EQ(platform::create_display_device(nullptr, device), platform::ok);
    }
    void TearDown() override {
        // A fault that was injected but not used up must not reach the next test.
        platform::clear_faults();
        // The device goes while the platform is still up.
        device.reset();
        platform::shutdown();
    }
    // The mode is set first because the descriptor gives no size: the surface takes its width and
    // height from the mode. EXPECT is used since ASSERT cannot return from a function with a
    // result, so after a failure the caller gets whatever pointer is in s.
    std::unique_ptr<platform::Surface> Primary(uint32_t w, uint32_t h, uint32_t bits) {
        EXPECT_EQ(device->set_display_mode(w, h, bits), platform::ok);
        platform::SurfaceDesc d;
        d.caps = platform::surface_caps::primary | platform::surface_caps::flip | platform::surface_caps::complex;
        d.back_buffer_count = 1;
        std::unique_ptr<platform::Surface> s;
        EXPECT_EQ(device->create_surface(d, s), platform::ok);
        return s;
    }
    platform::Config config;
    std::unique_ptr<platform::DisplayDevice> device;
};

TEST_F(Display, OffersBothRaceModesAmongOthers) {
    int race_modes = 0, others = 0;
    device->enum_display_modes([&](const platform::DisplayMode& m) {
        // The race modes are the two 16-bit sizes. Expecting exactly 2 also catches a mode that is
        // listed twice.
        bool race = m.bits == 16 && ((m.width == 640 && m.height == 480) || (m.width == 512 && m.height == 384));
        (race ? race_modes : others) += 1;
        return true;
    });
    EXPECT_EQ(race_modes, 2);
    EXPECT_GT(others, 0);
    EXPECT_EQ(device->set_display_mode(123, 45, 16), platform::err::invalid_mode);
    // The fault is armed for one use and is taken by the very next enumeration, which must hand
    // back the injected error.
    platform::inject_fault("display.enum_modes", 1, platform::err::generic);
    EXPECT_EQ(device->enum_display_modes([](const platform::DisplayMode&) { return true; }), platform::err::generic);
}

TEST_F(Display, SurfacesLockWithTheirPitch) {
    for (auto [w, h] : {std::pair{640u, 480u}, std::pair{512u, 384u}}) {
        // The surface lives for one pass of the loop, so it is gone before the next size is set.
        auto primary = Primary(w, h, 16);
        platform::SurfaceLock lk;
        ASSERT_EQ(primary->back_buffer()->lock(lk), platform::ok);
        EXPECT_EQ(lk.width, w);
        EXPECT_EQ(lk.height, h);
        // The pitch is in bytes with no padding at the row's end: 640 pixels of 2 bytes give 1280,
        // and 512 give 1024.
        EXPECT_EQ(lk.pitch, static_cast<int32_t>(w * 2));
        EXPECT_EQ(primary->back_buffer()->unlock(), platform::ok);
        EXPECT_EQ(primary->back_buffer()->unlock(), platform::err::not_locked);
        platform::PixelMasks masks;
        ASSERT_EQ(primary->get_pixel_format(masks), platform::ok);
        // Five bits of red, six of green and five of blue, from the top of the 16-bit pixel down.
        EXPECT_EQ(masks.red, 0xF800u);
        EXPECT_EQ(masks.green, 0x07E0u);
        EXPECT_EQ(masks.blue, 0x001Fu);
    }
}

TEST_F(Display, FlipPresentsTheBackBufferAndCountsFrames) {
    auto primary = Primary(640, 480, 16);
    platform::Surface* back = primary->back_buffer();
    uint16_t red = 0xF800;
    // Only the first pixel is written, and into the back buffer, so finding it in the primary
    // afterwards proves that the flip carried it over.
    std::memcpy(back->data(), &red, 2);
    uint64_t flips = platform::flip_count();
    ASSERT_EQ(primary->flip(), platform::ok);
    EXPECT_EQ(platform::flip_count(), flips + 1);
    uint16_t front;
    std::memcpy(&front, primary->data(), 2);
    EXPECT_EQ(front, red);
    std::vector<uint32_t> rgb;
    platform::surface_to_rgb(*primary, rgb);
    EXPECT_EQ(rgb[0], 0xFF0000u);
    // A locked back buffer cannot flip; a back buffer cannot flip itself.
    platform::SurfaceLock lk;
    back->lock(lk);
    EXPECT_EQ(primary->flip(), platform::err::surface_busy);
    // Unlocked first, so that the refusal on the next line comes from flipping a back buffer and
    // not from the lock.
    back->unlock();
    EXPECT_EQ(back->flip(), platform::err::not_flippable);
}

TEST_F(Display, EveryHighColourPixelPresentsWithItsChannelsWidened) {
    // All 65536 values, in groups of eight pixels and in a row's last ones;
    // then by hand: full red is 0xFF, half green 0x82, the lowest blue 0x08.
    auto primary = Primary(640, 480, 16);
    std::vector<uint16_t> values(640 * 480);
    // As 3 is odd, i * 3 cut to 16 bits takes each of the 65536 values once in any run of 65536
    // pixels. The picture has 307200 pixels, enough for more than four full rounds.
    for (size_t i = 0; i < values.size(); ++i) values[i] = uint16_t(i * 3);
    std::memcpy(primary->data(), values.data(), values.size() * 2);
    std::vector<uint32_t> rgb;
    platform::surface_to_rgb(*primary, rgb);
    ASSERT_EQ(rgb.size(), values.size());
    std::vector<bool> seen(65536);
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t p = values[i], r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        // The top bits of a channel are repeated in its low bits, so full stays full: red 31 gives
        // 248 | 7 = 255. Green 32 gives 128 | 2 = 130, and blue 1 gives 8 | 0 = 8.
        uint32_t want = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
        ASSERT_EQ(rgb[i], want) << "pixel " << i << " value " << p;
        seen[p] = true;
    }
    // Guards the test itself: if the fill pattern changes and skips values, this count falls
    // short.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 65536);
    // Three little-endian pixels, 0xF800, 0x0400 and 0x0001. The length is given as 6 because the
    // bytes contain zeros.
    std::memcpy(primary->data(), "\x00\xF8\x00\x04\x01\x00", 6);
    platform::surface_to_rgb(*primary, rgb);
    EXPECT_EQ(rgb[0], 0xFF0000u);
    EXPECT_EQ(rgb[1], 0x008200u);
    EXPECT_EQ(rgb[2], 0x000008u);
}

TEST_F(Display, LostSurfacesRefuseUntilRestored) {
    auto primary = Primary(640, 480, 16);
    // Losing the surfaces reaches the back buffer too, as its refused lock shows.
    device->mark_all_lost();
    EXPECT_TRUE(primary->is_lost());
    platform::SurfaceLock lk;
    EXPECT_EQ(primary->back_buffer()->lock(lk), platform::err::surface_lost);
    EXPECT_EQ(primary->flip(), platform::err::surface_lost);
    // Restoring the primary is enough for the flip to work again; the back buffer is not restored
    // by a call of its own.
    EXPECT_EQ(primary->restore(), platform::ok);
    EXPECT_EQ(primary->flip(), platform::ok);
}

TEST_F(Display, PalettisedSurfacePresentsThroughItsPalette) {
    auto primary = Primary(640, 480, 8);
    platform::PaletteEntry entries[256] = {};
    entries[7] = {10, 20, 30, 0};
    std::unique_ptr<platform::Palette> palette;
    ASSERT_EQ(device->create_palette(entries, palette), platform::ok);
    ASSERT_EQ(primary->set_palette(palette.get()), platform::ok);
    // At 8 bits a pixel is one byte holding a palette index. Pixel 5 gets index 7, whose entry 10,
    // 20, 30 is presented as 0x0A141E.
    primary->data()[5] = 7;
    std::vector<uint32_t> rgb;
    platform::surface_to_rgb(*primary, rgb);
    EXPECT_EQ(rgb[5], 0x0A141Eu);
    platform::PaletteEntry bad[1];
    // Two entries from 255 would run past the last of the 256, so the range is refused.
    EXPECT_EQ(palette->set_entries(255, 2, bad), platform::err::invalid_params);
}

TEST_F(Display, DepthBufferAttachesOnce) {
    auto primary = Primary(640, 480, 16);
    platform::SurfaceDesc d;
    d.caps = platform::surface_caps::zbuffer | platform::surface_caps::system_memory;
    d.width = 640;
    d.height = 480;
    d.zbuffer_bits = 16;
    std::unique_ptr<platform::Surface> depth;
    ASSERT_EQ(device->create_surface(d, depth), platform::ok);
    // The surface is attached by raw pointer, so the test still owns it, and attaching the same
    // one again is an error.
    EXPECT_EQ(primary->back_buffer()->add_attached_surface(depth.get()), platform::ok);
    EXPECT_EQ(primary->back_buffer()->add_attached_surface(depth.get()), platform::err::surface_already_attached);
    // Only the depth changes from the descriptor that worked, so the refusal is due to the 12
    // bits.
    d.zbuffer_bits = 12;
    EXPECT_EQ(device->create_surface(d, depth), platform::err::invalid_params);
}

TEST(Screenshot, FlipNumberedInTheConfigIsWrittenAsPng) {
    auto path = std::filesystem::temp_directory_path() / "kelvara_shot_test.png";
    // A file left by an earlier run would fail the check after the first flip.
    std::filesystem::remove(path);
    platform::Config config;
    config.headless = true;
    config.fixed_clock_ms = 20;
    // Flips are counted from 1: the first present leaves no file and the second writes it.
    config.screenshots.push_back({2, path.string()});
    std::string error;
    ASSERT_TRUE(platform::init(config, error));
    uint32_t start = platform::time_get_time();
    std::vector<uint32_t> rgb(4 * 3, 0x123456);
    platform::present(rgb.data(), 4, 3);
    EXPECT_FALSE(std::filesystem::exists(path));
    platform::present(rgb.data(), 4, 3);
    ASSERT_TRUE(std::filesystem::exists(path));
    std::ifstream in(path, std::ios::binary);
    char sig[8];
    in.read(sig, 8);
    EXPECT_EQ(std::memcmp(sig, "\x89PNG\r\n\x1a\n", 8), 0);
    // Two flips at 20 ms each make 40.
    EXPECT_EQ(platform::time_get_time() - start, 40u);  // the fixed clock moves per flip
    platform::shutdown();
    // Set back to 0 so that later tests in the same process do not run on this clock.
    platform::set_fixed_clock(0);
    std::filesystem::remove(path);
}

}  // namespace
