// The menu overlay: the main page's buttons and the options page's bar and
// value pictures, over banks of one-pixel images (image i shows colour i + 1).
#include <gtest/gtest.h>

#include "menu/menu.h"
#include "raster/raster.h"
#include "raster/sprite_fixtures.h"

namespace {

constexpr int32_t MAIN_PAGE = 1;
constexpr int32_t OPTIONS_PAGE = 3;

class MenuOverlay : public ::testing::Test {
protected:
    void SetUp() override { Reset_Raster_State(); }
    void TearDown() override { Reset_Raster_State(); }

    // One overlay call on a fresh surface; returns it.
    Menu_Surface Overlay(int32_t page, int32_t item, const Options_Record& options = {}) {
        Menu_Surface surface(0xFF);
        Draw_Menu_Overlay(surface.pixels(), page, 2, item, options);
        EXPECT_TRUE(surface.guards_intact());
        return surface;
    }
    // Image shown at (x, y), or -1.
    static int Image_At(const Menu_Surface& surface, int x, int y) {
        const uint8_t colour = surface.at(x, y);
        return colour == 0xFF ? -1 : colour - 1;
    }

    const Bank_Builder main_bank = Dot_Bank(MAIN_BANK_IMAGES);
    const Bank_Builder options_bank = Dot_Bank(OPTIONS_BANK_IMAGES);
};

struct Buttons {
    int first, second, third;
    bool operator==(const Buttons&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Buttons& b) {
    return out << b.first << ", " << b.second << ", " << b.third;
}

TEST_F(MenuOverlay, HighlightedButtonLoopsThroughItsSixtyImages) {
    ASSERT_EQ(Setup_Main_Sprites(main_bank.bytes().data(), main_bank.bytes().size()), 1);
    auto buttons = [&](int32_t item) {
        const Menu_Surface s = Overlay(MAIN_PAGE, item);
        return Buttons{Image_At(s, 0, 360), Image_At(s, 300, 360), Image_At(s, 500, 360)};
    };
    EXPECT_EQ(buttons(1), (Buttons{0, 60, 120}));
    // The second call meets the recorded item 99999 and starts the animation again.
    for (int image = 0; image < 60; ++image) ASSERT_EQ(buttons(1), (Buttons{image, 60, 120})) << image;
    EXPECT_EQ(buttons(1), (Buttons{0, 60, 120}));
    EXPECT_EQ(buttons(1), (Buttons{1, 60, 120}));

    // A new highlight restarts the new button and freezes the old one on its first image.
    EXPECT_EQ(buttons(2), (Buttons{0, 60, 120}));
    EXPECT_EQ(buttons(2), (Buttons{0, 61, 120}));
    EXPECT_EQ(buttons(3), (Buttons{0, 60, 120}));
    EXPECT_EQ(buttons(3), (Buttons{0, 60, 121}));
    // Any other item highlights the first button.
    EXPECT_EQ(buttons(7), (Buttons{0, 60, 120}));
    EXPECT_EQ(buttons(7), (Buttons{1, 60, 120}));
}

TEST_F(MenuOverlay, MainBankMissingImagesDrawsWhatItHas) {
    const Bank_Builder short_bank = Dot_Bank(100);
    EXPECT_EQ(Setup_Main_Sprites(short_bank.bytes().data(), short_bank.bytes().size()), 0);
    const Menu_Surface s = Overlay(MAIN_PAGE, 3);
    EXPECT_EQ(Image_At(s, 0, 360), 0);
    EXPECT_EQ(Image_At(s, 300, 360), 60);
    EXPECT_EQ(Image_At(s, 500, 360), -1);  // image 120 is not in the bank
}

constexpr int VALUE_Y[10] = {78, 119, 160, 201, 242, 283, 324, 365, 397, 438};

std::vector<int> Values(const Menu_Surface& s) {
    std::vector<int> images;
    for (int y : VALUE_Y) images.push_back(s.at(350, y) == 0xFF ? -1 : s.at(350, y) - 1);
    return images;
}

TEST_F(MenuOverlay, OptionsPageFollowsItemAndOptionsFromItsSecondFrame) {
    ASSERT_EQ(Setup_Options_Sprites(options_bank.bytes().data(), options_bank.bytes().size()), 1);
    const Options_Record options = {1, 2, 3, 1, 1, 0, 1, 3, 1, 2};

    // First frame: the bar at its entry place, the pictures of all values 0.
    Menu_Surface s = Overlay(OPTIONS_PAGE, 4, options);
    EXPECT_EQ(Image_At(s, 10, 116), 0);
    EXPECT_EQ(Values(s), (std::vector<int>{1, 5, 8, 14, 16, 19, 21, 23, 27, 29}));
    EXPECT_EQ(s.changed(0xFF), 11);

    // From the second frame on the bar follows the item and the pictures the options.
    s = Overlay(OPTIONS_PAGE, 4, options);
    EXPECT_EQ(Image_At(s, 40, 206), 0);
    EXPECT_EQ(Image_At(s, 10, 116), -1);
    EXPECT_EQ(Values(s), (std::vector<int>{2, 7, 8, 15, 17, 19, 22, 26, 28, 31}));

    const struct {
        int32_t item;
        int bar_y;
    } bar[] = {{1, 86}, {5, 246}, {6, 282}, {10, 442}, {0, 86}, {11, 86}};
    for (const auto& c : bar) {
        EXPECT_EQ(Image_At(Overlay(OPTIONS_PAGE, c.item, options), 40, c.bar_y), 0) << c.item;
    }
}

TEST_F(MenuOverlay, ValuesOutsideTheListTakeItsLastImage) {
    ASSERT_EQ(Setup_Options_Sprites(options_bank.bytes().data(), options_bank.bytes().size()), 1);
    Overlay(OPTIONS_PAGE, 1);
    const struct {
        Options_Record options;
        std::vector<int> images;
    } cases[] = {
        {{0, 0, 4, 0, 0, 0, 0, 3, 0, 0}, {1, 5, 8, 14, 16, 19, 21, 26, 27, 29}},
        {{5, 9, 0, 2, 3, 2, 2, 9, 2, 3}, {2, 7, 8, 15, 18, 20, 22, 26, 28, 31}},
        {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {2, 7, 8, 15, 18, 20, 22, 26, 28, 31}},
    };
    for (const auto& c : cases) EXPECT_EQ(Values(Overlay(OPTIONS_PAGE, 1, c.options)), c.images);
}

TEST_F(MenuOverlay, ReenteredOptionsPageShowsTheLastPicturesFirst) {
    const Options_Record options = {0, 1, 1, 1, 2, 1, 0, 2, 1, 1};
    ASSERT_EQ(Setup_Options_Sprites(options_bank.bytes().data(), options_bank.bytes().size()), 1);
    Overlay(OPTIONS_PAGE, 9, options);
    Overlay(OPTIONS_PAGE, 9, options);
    const std::vector<int> shown = {1, 6, 8, 15, 18, 20, 21, 25, 28, 30};

    ASSERT_EQ(Setup_Main_Sprites(main_bank.bytes().data(), main_bank.bytes().size()), 1);
    Overlay(MAIN_PAGE, 1);
    ASSERT_EQ(Setup_Options_Sprites(options_bank.bytes().data(), options_bank.bytes().size()), 1);
    const Menu_Surface s = Overlay(OPTIONS_PAGE, 9, Options_Record{});
    EXPECT_EQ(Image_At(s, 10, 116), 0);
    EXPECT_EQ(Values(s), shown);
    EXPECT_EQ(Image_At(s, 0, 360), -1);  // the main page's buttons are gone
}

}  // namespace
