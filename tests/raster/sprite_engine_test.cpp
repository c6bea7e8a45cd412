// The sprite bank scan and the objects walking their frame and path lists.
#include <gtest/gtest.h>

#include "raster/raster.h"
#include "raster/sprite_fixtures.h"

namespace {

// Checks how the bank scan turns packed image data into the Sprite_Bank table, and how numbered
// sprite objects take an image and a place from two marker-ended lists on each engine frame. The
// bank tests call Scan_Sprite_Bank directly and read back the table and its count. The object
// tests share a fixture that scans a bank of one-pixel images, starts objects, runs frames on
// fresh surfaces and compares the pixels found there. The scan has to come before the frames,
// because a frame list names its images by their index in the table.
TEST(SpriteBank, ScanRecordsEveryImage) {
    const Bank_Builder bank = Bank_Builder()
                                  .image(4, 3, {6, 5, 208, 7, 8, 9, 3, 6})
                                  .image(300, 2, {1, 0x58, 0x02, 3})
                                  .image(2, 1, {2, 9});  // the last image needs no terminator
    const std::vector<uint8_t>& data = bank.bytes();
    ASSERT_EQ(Scan_Sprite_Bank(data.data(), data.size()), 1);
    ASSERT_EQ(Sprite_Bank_Count, 3);
    EXPECT_EQ(Sprite_Bank[0].width, 4);
    EXPECT_EQ(Sprite_Bank[0].height, 3);
    // The table points into the scanned buffer itself. Two count bytes and a 5-byte header
    // (separator, width, height) put the first items at offset 7; that image takes 5 + 8 = 13
    // bytes, so the second one's items start at 2 + 13 + 5 = 20.
    EXPECT_EQ(Sprite_Bank[0].pixels, data.data() + 2 + 5);
    EXPECT_EQ(Sprite_Bank[0].pixel_bytes, 8u);
    EXPECT_EQ(Sprite_Bank[1].width, 300);
    EXPECT_EQ(Sprite_Bank[1].pixels, data.data() + 2 + 13 + 5);
    EXPECT_EQ(Sprite_Bank[1].pixel_bytes, 4u);
    EXPECT_EQ(Sprite_Bank[2].pixel_bytes, 2u);

    // In a larger zero-filled buffer the last image ends at the zeros.
    std::vector<uint8_t> buffer(data);
    // The bank is 2 + 13 + 9 + 7 = 31 bytes long, so 969 zeros follow it. A zero byte is a
    // separator and not an item, which is why the last image keeps its 2 item bytes.
    buffer.resize(1000, 0);
    ASSERT_EQ(Scan_Sprite_Bank(buffer.data(), buffer.size()), 1);
    EXPECT_EQ(Sprite_Bank[2].pixel_bytes, 2u);
}

// A damaged bank makes the scan return 0, but the images completed before the damage stay in the
// table. The cuts fall inside a header (its height is gone), inside a long run (no high count
// byte, no colour) and inside a literal, where 215 announces 10 bytes and only 3 follow; the cut
// image is not counted.
TEST(SpriteBank, DamagedDataIsRefusedWithoutReadingPastIt) {
    const Bank_Builder two = Bank_Builder().image(2, 1, {2, 9}).image(2, 1, {2, 8});
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int images;  // complete images kept in the table
    } cases[] = {
        {"count larger than the images", Bank_Builder(two).set_count(3).bytes(), 2},
        {"header cut", [&] { auto b = Bank_Builder(two).image(5, 5, {}).bytes(); b.resize(b.size() - 2); return b; }(), 2},
        {"long run cut", Bank_Builder(two).image(4, 4, {3, 1, 1, 0x10}).bytes(), 2},
        {"literal cut", Bank_Builder().image(4, 4, {215, 1, 2, 3}).bytes(), 0},
        {"no count", {7}, 0},
    };
    for (const auto& c : cases) {
        // Copy into an exact-size heap block so that a read past it would be caught by a checker.
        std::vector<uint8_t> exact(c.bytes);
        EXPECT_EQ(Scan_Sprite_Bank(exact.data(), exact.size()), 0) << c.what;
        EXPECT_EQ(Sprite_Bank_Count, c.images) << c.what;
    }
}

// Too many images is not an error: the scan returns 1, fills the table and drops the last 44.
// pixels[1] is the colour byte of a dot's run, and image i has colour i + 1, so the last slot
// holds SPRITE_BANK_SIZE cut to 8 bits.
TEST(SpriteBank, MoreImagesThanTheTableAreCut) {
    const Bank_Builder bank = Dot_Bank(SPRITE_BANK_SIZE + 44);
    ASSERT_EQ(Scan_Sprite_Bank(bank.bytes().data(), bank.bytes().size()), 1);
    EXPECT_EQ(Sprite_Bank_Count, SPRITE_BANK_SIZE);
    EXPECT_EQ(Sprite_Bank[SPRITE_BANK_SIZE - 1].pixels[1], static_cast<uint8_t>(SPRITE_BANK_SIZE));
}

// Objects over a bank of one-pixel images: image i shows colour i + 1.
class SpriteObjects : public ::testing::Test {
protected:
    // The table points into the bytes of bank, which is a fixture member so that they outlive
    // every frame a test runs. If the scan fails here, GoogleTest skips the test body.
    void SetUp() override {
        Reset_Raster_State();
        ASSERT_EQ(Scan_Sprite_Bank(bank.bytes().data(), bank.bytes().size()), 1);
    }
    void TearDown() override { Reset_Raster_State(); }

    // Fills the object's fields before starting it. The object refers to both lists by pointer, so
    // the caller has to keep them alive for as long as it runs frames. Object numbers count from
    // 1.
    void Start(int n, const Sprite_Frame* frames, const Sprite_Step* path, int16_t opaque = 0,
               int16_t draw_mode = DRAW_UNSIGNED_X) {
        Sprite_Objects[n].frames = frames;
        Sprite_Objects[n].path = path;
        Sprite_Objects[n].opaque = opaque;
        Sprite_Objects[n].draw_mode = draw_mode;
        Start_Sprite_Object(n);
    }

    struct Dot {
        int x, y;
        uint8_t colour;
        bool operator==(const Dot&) const = default;
    };
    // Runs one engine frame on a fresh surface and lists the pixels drawn.
    std::vector<Dot> Frame() {
        // No test image uses colour 0xFF, so even colour 0 painted by the opaque drawer counts as
        // drawn. With a fresh surface each time, a dot can only come from this frame.
        Menu_Surface surface(0xFF);
        Run_Sprite_Frame(surface.pixels());
        EXPECT_TRUE(surface.guards_intact());
        std::vector<Dot> dots;
        // Going row by row gives the dots a fixed order, so tests can compare whole lists.
        for (int y = 0; y < MENU_SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < MENU_SCREEN_WIDTH; ++x) {
                if (surface.at(x, y) != 0xFF) dots.push_back({x, y, surface.at(x, y)});
            }
        }
        return dots;
    }
    // Colours of one object over `frames` frames (0 when nothing is drawn).
    std::vector<int> Colours(int frames) {
        std::vector<int> colours;
        for (int i = 0; i < frames; ++i) {
            const std::vector<Dot> dots = Frame();
            // Dot colours start at 1, which leaves 0 free to mean an empty frame.
            colours.push_back(dots.empty() ? 0 : dots[0].colour);
        }
        return colours;
    }

    // A marker entry holds the marker in both fields. Stop cuts it to 16 bits, the width of a path
    // step's coordinates.
    static constexpr Sprite_Frame Marker(uint32_t m) { return {m, m}; }
    static constexpr Sprite_Step Stop(uint32_t m) { return {static_cast<uint16_t>(m), static_cast<uint16_t>(m)}; }
    const Bank_Builder bank = Dot_Bank(8);
    // Stays at (5, 5) for good: the path keeps looping over one step, so it never counts as
    // stopped.
    const Sprite_Step here[2] = {{5, 5}, Stop(SPRITE_LOOP)};
};

// Markers take up no frame of their own: after image 2 (colour 3) the jump shows entry 1 (colour
// 2) on the very next frame. In a jump entry the first field is the target and the second the
// marker.
TEST_F(SpriteObjects, FrameListMarkers) {
    const struct {
        const char* what;
        std::vector<Sprite_Frame> frames;
        std::vector<int> colours;
    } cases[] = {
        {"jump to entry 1", {{0, 0}, {0, 1}, {0, 2}, {1, SPRITE_JUMP}}, {1, 2, 3, 2, 3, 2, 3}},
        {"hold", {{0, 0}, {0, 1}, Marker(SPRITE_HOLD)}, {1, 2, 2, 2, 2}},
        {"loop", {{0, 4}, {0, 5}, Marker(SPRITE_LOOP)}, {5, 6, 5, 6, 5}},
        {"stop keeps the last image", {{0, 0}, {0, 3}, Marker(SPRITE_STOP)}, {1, 4, 4, 4}},
        {"image the bank lacks", {{0, 0}, {0, 200}, Marker(SPRITE_HOLD)}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        // Puts object 1 back to its initial state but leaves the scanned bank usable, so the cases
        // need no new scan.
        Reset_Sprite_Engine();
        Start(1, c.frames.data(), here);
        EXPECT_EQ(Colours(static_cast<int>(c.colours.size())), c.colours) << c.what;
    }
}

TEST_F(SpriteObjects, PathListMarkers) {
    // Repeats a single image, so that only the path can change what a frame shows.
    const Sprite_Frame one[2] = {{0, 0}, Marker(SPRITE_LOOP)};
    const struct {
        const char* what;
        std::vector<Sprite_Step> path;
        std::vector<int> xs;
    } cases[] = {
        {"loop", {{1, 9}, {2, 9}, {3, 9}, Stop(SPRITE_LOOP)}, {1, 2, 3, 1, 2}},
        {"hold", {{1, 9}, {2, 9}, Stop(SPRITE_HOLD)}, {1, 2, 2, 2}},
        {"stop keeps the last place", {{1, 9}, {4, 9}, Stop(SPRITE_STOP)}, {1, 4, 4, 4}},
    };
    for (const auto& c : cases) {
        Reset_Sprite_Engine();
        Start(1, one, c.path.data());
        std::vector<int> xs;
        for (size_t i = 0; i < c.xs.size(); ++i) {
            const std::vector<Dot> dots = Frame();
            // Has to be fatal, since the lines below read dots[0].
            ASSERT_EQ(dots.size(), 1u) << c.what;
            EXPECT_EQ(dots[0].y, 9) << c.what;
            xs.push_back(dots[0].x);
        }
        EXPECT_EQ(xs, c.xs) << c.what;
    }
}

TEST_F(SpriteObjects, ObjectsWhoseListsStoppedAreNoLongerDrawn) {
    // Frame list released while the path has already stopped: released, drawn that frame.
    const Sprite_Frame two_then_release[3] = {{0, 0}, {0, 1}, Marker(SPRITE_RELEASE)};
    const Sprite_Step stop_here[2] = {{5, 5}, Stop(SPRITE_STOP)};
    Start(1, two_then_release, stop_here);
    EXPECT_EQ(Colours(3), (std::vector<int>{1, 2, 0}));
    // Release differs from stop here: a release clears active once the other list has stopped too,
    // while two plain stops (the next case) hide the object and leave active at 1.
    EXPECT_EQ(Sprite_Objects[1].active, 0);

    // Both lists stopped with 0xFFFF: the object stays but is not drawn.
    const Sprite_Frame one_then_stop[2] = {{0, 2}, Marker(SPRITE_STOP)};
    Reset_Sprite_Engine();
    Start(1, one_then_stop, stop_here);
    EXPECT_EQ(Colours(3), (std::vector<int>{3, 0, 0}));
    EXPECT_EQ(Sprite_Objects[1].active, 1);

    // Path released after the frame list stopped.
    const Sprite_Step two_then_release_path[3] = {{1, 1}, {2, 1}, Stop(SPRITE_RELEASE)};
    Reset_Sprite_Engine();
    Start(1, one_then_stop, two_then_release_path);
    EXPECT_EQ(Colours(3), (std::vector<int>{3, 3, 0}));
    EXPECT_EQ(Sprite_Objects[1].active, 0);

    // A release in one list while the other runs keeps the object active.
    const Sprite_Frame one_then_release[2] = {{0, 2}, Marker(SPRITE_RELEASE)};
    Reset_Sprite_Engine();
    Start(1, one_then_release, here);
    // The path still runs, so the released frame list leaves its last image, colour 3, on show.
    EXPECT_EQ(Colours(3), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(Sprite_Objects[1].active, 1);
}

TEST_F(SpriteObjects, LaterObjectsDrawOverEarlierOnes) {
    const Sprite_Frame red[2] = {{0, 0}, Marker(SPRITE_LOOP)};
    const Sprite_Frame green[2] = {{0, 1}, Marker(SPRITE_LOOP)};
    // Object 7 is started first and still ends up on top with colour 2, so the drawing order
    // follows the object number and not the order of starting.
    Start(7, green, here);
    Start(3, red, here);
    EXPECT_EQ(Frame(), (std::vector<Dot>{{5, 5, 2}}));
}

TEST_F(SpriteObjects, DrawModeChoosesTheDrawer) {
    // A 4x1 image: a transparent run of 2, then a run of 2 in colour 6.
    const Bank_Builder wide = Bank_Builder().image(4, 1, {2, 0, 2, 6});
    // Replaces the fixture's dots in the table, so image 0 is now the wide one.
    ASSERT_EQ(Scan_Sprite_Bank(wide.bytes().data(), wide.bytes().size()), 1);
    const Sprite_Frame frames[2] = {{0, 0}, Marker(SPRITE_LOOP)};
    const Sprite_Step left_of_screen[2] = {{0xFFFE, 0}, Stop(SPRITE_LOOP)};  // x = -2 when signed
    const Sprite_Step at_ten[2] = {{10, 0}, Stop(SPRITE_LOOP)};

    Start(1, frames, left_of_screen, 0, DRAW_SIGNED_X);
    // From x = -2 the two colour-0 pixels fall left of the surface, and the two of colour 6 land
    // on x = 0 and 1.
    EXPECT_EQ(Frame(), (std::vector<Dot>{{0, 0, 6}, {1, 0, 6}}));
    Reset_Sprite_Engine();
    Start(1, frames, left_of_screen, 0, DRAW_UNSIGNED_X);
    // Read as unsigned, 0xFFFE is 65534, far past the right edge, so nothing is drawn.
    EXPECT_TRUE(Frame().empty());
    Reset_Sprite_Engine();
    Start(1, frames, at_ten, 1, DRAW_UNSIGNED_X);
    EXPECT_EQ(Frame(), (std::vector<Dot>{{10, 0, 0}, {11, 0, 0}, {12, 0, 6}, {13, 0, 6}}));
}

TEST_F(SpriteObjects, ResetStopsEveryObject) {
    const Sprite_Frame frames[2] = {{0, 0}, Marker(SPRITE_LOOP)};
    for (int n = 1; n <= SPRITE_OBJECT_COUNT; ++n) Start(n, frames, here);
    // These differ from the values expected after the reset, so the checks below show that the
    // reset wrote them.
    Overlay_State = 1;
    Overlay_Page = 3;
    Overlay_Item = 4;
    Reset_Sprite_Engine();
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(Overlay_State, 0);
    EXPECT_EQ(Overlay_Page, 99999);
    EXPECT_EQ(Overlay_Item, 99999);
    for (int n = 1; n <= SPRITE_OBJECT_COUNT; ++n) {
        EXPECT_EQ(Sprite_Objects[n].active, 0);
        EXPECT_EQ(Sprite_Objects[n].frames_running, 0);
    }
}

}  // namespace
