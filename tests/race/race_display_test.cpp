// The race display's text (clocks, colours, speed, layout by event and
// screen size) and the crowd applause's fades.
#include <cstring>

#include "platform/platform.h"
#include "race/race_fixture.h"

namespace race_test {
namespace {

TEST(Race_Clock_Text, SecondsWithOneDigitUseTheDottedForm) {
    struct Case {
        Race_Clock clock;
        const char* text;
    } cases[] = {{{1, 5230}, "1.05.23"}, {{1, 15230}, "1:15.23"}, {{0, 0}, "0.00.00"},
                 {{0, 10999}, "0:10.99"}, {{2, 40159}, "2:40.15"}, {{0, 80000}, "0:80.00"}};
    for (const Case& c : cases) {
        char text[32];
        Format_Race_Clock(c.clock, text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(Race_Speed_Text, MilesAnHourScaledForTheGameSpeed) {
    struct Case {
        double eff_speed;
        int32_t game_speed;
        bool unit;
        const char* text;
    } cases[] = {
        {10.0, 0, true, "25.0 mph"}, {10.0, 1, true, "28.0 mph"}, {10.1, 0, true, "25.2 mph"},
        {5.2, 1, true, "14.0 mph"},   // a whole part of 13 becomes 14 ...
        {5.2, 2, true, "17.0 mph"},   // ... and 17: the factors lie just below 15/13 and 18/13
        {10.0, 0, false, "25.0"},     // 512x384 has no unit
        {10.0, 9, true, "25.0 mph"},  // any other game speed is not scaled
    };
    for (const Case& c : cases) {
        char text[32];
        Format_Race_Speed(c.eff_speed, c.game_speed, c.unit, text);
        EXPECT_STREQ(text, c.text) << c.eff_speed << " " << c.game_speed;
    }
}

class Display_Test : public Racer_Test {
protected:
    void SetUp() override {
        Racer_Test::SetUp();
        platform::Config config;
        config.headless = true;
        config.font_dir = KELVARA_TEST_FONT_DIR;
        std::string error;
        ASSERT_TRUE(platform::init(config, error)) << error;
    }
    void TearDown() override {
        Back_Buffer = nullptr;
        platform::shutdown();
        Racer_Test::TearDown();
    }
    void Use_Screen(uint32_t width, uint32_t height) {
        surface = std::make_unique<platform::Surface>(nullptr, platform::SurfaceDesc{}, width, height, 16);
        Back_Buffer = surface.get();
        Game_Options.screen_size = width == 640 ? 1 : 0;
    }
    // Pixels of one 5-6-5 colour inside a rectangle.
    int Count(int x0, int y0, int x1, int y1, uint16_t colour) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint16_t p;
                std::memcpy(&p, surface->data() + (y * surface->width() + x) * 2, 2);
                n += p == colour;
            }
        return n;
    }
    static constexpr uint16_t YELLOW = 0xFFE0;
    static constexpr uint16_t RED = 0xF800;
    std::unique_ptr<platform::Surface> surface;
};

TEST_F(Display_Test, TimeLeftTurnsRedUnderElevenSeconds) {
    Use_Screen(640, 480);
    struct Case {
        Race_Clock left;
        bool red;
    } cases[] = {{{0, 10999}, true}, {{0, 11000}, false}, {{1, 5000}, false}, {{0, 0}, true}};
    for (const Case& c : cases) {
        std::memset(surface->data(), 0, surface->pitch() * surface->height());
        Time_Left = c.left;
        ASSERT_EQ(Draw_Race_Display(), 1);
        const int red = Count(135, 50, 235, 72, RED);
        const int yellow = Count(135, 50, 235, 72, YELLOW);
        EXPECT_EQ(red > 0, c.red) << c.left.milliseconds;
        EXPECT_EQ(yellow > 0, !c.red) << c.left.milliseconds;
    }
}

TEST_F(Display_Test, LayoutByEventAndScreenSize) {
    struct Case {
        int32_t mode;
        uint32_t width, height;
        struct {
            int x, y;
            bool drawn;
        } places[4];  // race time, par, time left, speed
    } cases[] = {
        {MODE_STUNT_1, 640, 480, {{135, 16, true}, {565, 16, true}, {135, 50, true}, {565, 50, true}}},
        {MODE_SPEED_1, 640, 480, {{135, 16, true}, {565, 16, true}, {135, 50, false}, {565, 50, false}}},
        {MODE_SLALOM_1, 512, 384, {{102, 12, true}, {452, 11, true}, {102, 38, true}, {452, 38, true}}},
        {MODE_SPEED_1, 512, 384, {{102, 12, true}, {452, 11, false}, {102, 38, false}, {452, 38, true}}},
    };
    for (const Case& c : cases) {
        Use_Screen(c.width, c.height);
        Game_Mode = c.mode;
        Time_Left = {1, 0};
        ASSERT_EQ(Draw_Race_Display(), 1);
        for (const auto& p : c.places) {
            EXPECT_EQ(Count(p.x, p.y, std::min<int>(p.x + 50, c.width), p.y + 20, YELLOW) > 0, p.drawn)
                << c.mode << " " << c.width << " at " << p.x << "," << p.y;
        }
    }
}

TEST_F(Display_Test, NoBackBufferStopsTheFrame) {
    Back_Buffer = nullptr;
    EXPECT_EQ(Draw_Race_Display(), 0);
}

class Applause_Test : public Racer_Test {
protected:
    void SetUp() override {
        Racer_Test::SetUp();
        Sounds({4});
    }
    int32_t Volume() const {
        int32_t v = 0;
        Sound_Slots[4]->get_volume(v);
        return v;
    }
};

TEST_F(Applause_Test, FadesInOverThirtyFramesAndOutOverSixty) {
    Applause_On = 1;
    ASSERT_EQ(Update_Applause(), 1);
    EXPECT_TRUE(Playing(4));
    EXPECT_EQ(Volume(), -3000);
    for (int i = 0; i < 29; ++i) ASSERT_EQ(Update_Applause(), 1);
    EXPECT_EQ(Volume(), -100);
    ASSERT_EQ(Update_Applause(), 1);
    EXPECT_EQ(Volume(), 0);
    ASSERT_EQ(Update_Applause(), 1);
    EXPECT_EQ(Volume(), 0);

    Applause_Fade = 1;
    for (int i = 0; i < 60; ++i) ASSERT_EQ(Update_Applause(), 1);
    EXPECT_EQ(Volume(), -3000);
    EXPECT_TRUE(Playing(4));
    ASSERT_EQ(Update_Applause(), 1);
    EXPECT_FALSE(Playing(4));
    EXPECT_EQ(Applause_On, 0);
    EXPECT_EQ(Applause_Rising, 0);
    EXPECT_EQ(Applause_Fade, 0);
}

TEST_F(Applause_Test, ASpinBonusIsApplaudedForThreeSeconds) {
    Applause_On = 1;
    Bonus_Applause = 1;
    Bonus_Time = Frame_Time = 10000;
    ASSERT_EQ(Update_Applause(), 1);
    Frame_Time = 13000;
    ASSERT_EQ(Update_Applause(), 1);
    EXPECT_EQ(Applause_Fade, 0);
    Frame_Time = 13001;
    ASSERT_EQ(Update_Applause(), 1);
    EXPECT_EQ(Applause_Fade, 1);
    EXPECT_EQ(Bonus_Applause, 0);
}

TEST_F(Applause_Test, CrowdsByEvent) {
    struct Case {
        int32_t mode;
        double x, z;
        int32_t airborne, on_before;
        int32_t on_after, fade_after;
    } cases[] = {
        {MODE_STUNT_1, 0, 0, 1, 0, 1, 0},         // flying over the big jump
        {MODE_STUNT_1, 0, 0, 0, 0, 0, 0},         // on the ground there: nothing
        {MODE_STUNT_1, 0, -9000, 1, 0, 1, 0},     // the last jump
        {MODE_STUNT_1, -7700, 0, 0, 0, 1, 0},     // past the crowd by the second cliff
        {MODE_STUNT_1, 985, 10300, 0, 1, 1, 1},   // leaving the start
        {MODE_STUNT_1, 985, 10300, 0, 0, 0, 0},
        {MODE_SPEED_1, 23000, 0, 0, 1, 1, 1},
        {MODE_STUNT_2, 27000, 0, 0, 1, 1, 1},
        {MODE_SLALOM_1, 22000, 3999, 0, 1, 1, 1},
        {MODE_SLALOM_1, 22000, 4001, 0, 1, 1, 0},
        {MODE_TUNNEL_1, -2000, 0, 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        Applause_On = c.on_before;
        Applause_Fade = Applause_Rising = 0;
        Sound_Slots[4]->set_volume(0);
        Game_Mode = c.mode;
        Player_Racer.pos_x = c.x;
        Player_Racer.pos_z = c.z;
        Player_Racer.airborne = c.airborne;
        ASSERT_EQ(Update_Applause(), 1);
        EXPECT_EQ(Applause_On, c.on_after) << c.mode << " " << c.x << " " << c.z;
        EXPECT_EQ(Applause_Fade, c.fade_after) << c.mode << " " << c.x << " " << c.z;
    }
}

TEST_F(Applause_Test, MutedOrSilentNothingHappens) {
    Applause_On = 1;
    Sounds_Muted = 1;
    ASSERT_EQ(Update_Applause(), 1);
    EXPECT_FALSE(Playing(4));
    EXPECT_EQ(Applause_Rising, 0);
    Sounds_Muted = 0;
    Sound_Slots[4].reset();
    ASSERT_EQ(Update_Applause(), 1);
    EXPECT_EQ(Applause_On, 0);  // no buffer: the wish is dropped
}

}  // namespace
}  // namespace race_test
