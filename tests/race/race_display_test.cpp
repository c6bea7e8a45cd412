// The race display's text (clocks, colours, speed, layout by event and
// screen size) and the crowd applause's fades.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/platform.h"
#include "race/race_fixture.h"

namespace race_test {
namespace {

// A clock holds minutes and milliseconds, and the milliseconds may exceed a minute: 80000 with
// zero minutes prints as 0:80.00, with no carry. Hundredths are cut, not rounded, so 40159 gives
// 40.15 and 10999 gives 10.99. Below ten seconds both separators are dots and the seconds get a
// leading zero; from ten on the first separator is a colon.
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

// At game speed 0 the text is eff_speed times 2.5 with the tenths cut: 10.1 gives 25.25 and prints
// 25.2. Game speeds 1 and 2 scale the whole part and cut it again, so 25 becomes 28 (25 * 15 / 13
// is 28.8).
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
        {-1.0, 0, true, "-2.5 mph"},  // backwards: one sign, not one per part
        {-0.2, 0, false, "-0.5"},
        {-0.01, 0, true, "0.0 mph"},  // too slow to show has no sign
    };
    for (const Case& c : cases) {
        char text[32];
        Format_Race_Speed(c.eff_speed, c.game_speed, c.unit, text);
        EXPECT_STREQ(text, c.text) << c.eff_speed << " " << c.game_speed;
    }
}

// Draws into a 16-bit surface in memory and judges the result by its pixels. Each test must call
// Use_Screen before drawing, since SetUp starts the platform but makes no back buffer.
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
        // Back_Buffer points into the surface this fixture owns, which dies with the fixture
        // object after TearDown. Clearing it here keeps the global from dangling into the next
        // test.
        Back_Buffer = nullptr;
        platform::shutdown();
        Racer_Test::TearDown();
    }
    // Replacing the surface destroys the previous one, so Back_Buffer has to be set again straight
    // away. screen_size must agree with the width: 1 for 640, 0 for every other width.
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
                // The offset takes rows as packed, two bytes a pixel with no padding, so it holds
                // while pitch equals width * 2. memcpy reads the pixel without an alignment or
                // aliasing problem in the byte buffer.
                std::memcpy(&p, surface->data() + (y * surface->width() + x) * 2, 2);
                n += p == colour;
            }
        return n;
    }
    static constexpr uint16_t YELLOW = 0xFFE0;
    static constexpr uint16_t RED = 0xF800;
    std::unique_ptr<platform::Surface> surface;
};

// The limit is 11000 ms with zero minutes: 10999 is red and 11000 yellow. The 1:05 case holds just
// 5000 ms but stays yellow, which shows that the minutes are taken into account.
TEST_F(Display_Test, TimeLeftTurnsRedUnderElevenSeconds) {
    Use_Screen(640, 480);
    struct Case {
        Race_Clock left;
        bool red;
    } cases[] = {{{0, 10999}, true}, {{0, 11000}, false}, {{1, 5000}, false}, {{0, 0}, true}};
    for (const Case& c : cases) {
        // All cases share one surface, so it is blanked first; otherwise red pixels left by the
        // 10999 case could be counted in the yellow case after it.
        std::memset(surface->data(), 0, surface->pitch() * surface->height());
        Time_Left = c.left;
        ASSERT_EQ(Draw_Race_Display(), 1);
        const int red = Count(135, 50, 235, 72, RED);
        const int yellow = Count(135, 50, 235, 72, YELLOW);
        EXPECT_EQ(red > 0, c.red) << c.left.milliseconds;
        EXPECT_EQ(yellow > 0, !c.red) << c.left.milliseconds;
    }
}

// Each place is checked for yellow pixels, not for which text they form. On the speed course the
// right-hand text sits in the upper place at 640x480 and in the lower one at 512x384, and the time
// left is absent at both sizes.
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
        // One full minute keeps the time left yellow. Under eleven seconds it would be drawn in
        // red and the yellow count would miss it.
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

// The display over the event's own border picture, as the race shows it.
class Display_Over_Border_Test : public Display_Test {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns from that function alone, so the lines below
        // still run. The folder is recorded before chdir because TearDown runs even after a failed
        // SetUp and needs it.
        Display_Test::SetUp();
        previous_folder = std::filesystem::current_path();
        ASSERT_EQ(chdir(KELVARA_BINARY_DIR "/data"), 0) << "build the data_folder target first";
    }
    void TearDown() override {
        // The working directory belongs to the whole process; left in the data folder, it would
        // change relative paths for every later test in this binary.
        std::filesystem::current_path(previous_folder);
        Display_Test::TearDown();
    }
    // The first frame of `mode` paints its border; returns the painted screen.
    std::vector<uint8_t> Enter(int32_t mode, uint32_t width, uint32_t height) {
        Use_Screen(width, height);
        Set_Mode(mode, 1, 1);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns one.
        EXPECT_EQ(EVENT_FRAME(), 1);
        // Jumps straight to the racing phase, skipping the phases before go, in which the speed
        // reads zero.
        Mode_Phase = 8;
        return Screen();
    }
    std::vector<uint8_t> Screen() const {
        return std::vector<uint8_t>(surface->data(), surface->data() + surface->pitch() * surface->height());
    }
    // The copy must come from a surface of the current size, as the length is taken from the saved
    // screen and not checked against the surface.
    void Show(const std::vector<uint8_t>& screen) { std::memcpy(surface->data(), screen.data(), screen.size()); }
    static uint16_t Pixel(const std::vector<uint8_t>& screen, size_t i) {
        uint16_t p;
        std::memcpy(&p, screen.data() + i * 2, 2);
        return p;
    }
    // The inside of a well is near black; its rim and the panel are not.
    static bool In_Well(uint16_t p) { return (p >> 11) <= 3 && ((p >> 5) & 63) <= 6 && (p & 31) <= 6; }
    std::filesystem::path previous_folder;
};

TEST_F(Display_Over_Border_Test, EveryTextStaysInsideItsWellAtEverySpeed) {
    // The sled's highest speed: full throttle on the speed course (33) plus the
    // push of the steepest slope (11 / 6), times the sled's speed factor there (1.1).
    const double top = (33.0 + 11.0 / 6.0) * 1.1;
    struct Case {
        int32_t mode;
        uint32_t width, height;
    } cases[] = {{MODE_STUNT_1, 640, 480},  {MODE_STUNT_1, 512, 384},  {MODE_SPEED_1, 640, 480},
                 {MODE_SPEED_1, 512, 384},  {MODE_STUNT_2, 640, 480},  {MODE_STUNT_2, 512, 384},
                 {MODE_SLALOM_1, 640, 480}, {MODE_SLALOM_1, 512, 384}, {MODE_TUNNEL_1, 640, 480},
                 {MODE_TUNNEL_1, 512, 384}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> border = Enter(c.mode, c.width, c.height);
        Race_Time = {2, 48880};
        Par_Time = {2, 40159};
        Time_Left = {1, 38880};
        for (int32_t game_speed = 0; game_speed <= 2; ++game_speed) {
            Game_Options.game_speed = game_speed;
            std::vector<double> speeds;
            for (double v = 0.0; v < top; v += 0.37) speeds.push_back(v);
            // The loop stops short of top, its last step being about 38.1, so the highest speed is
            // added by hand.
            speeds.push_back(top);
            for (double v : speeds) {
                // Restores the bare border before each draw; text left from the previous speed
                // would otherwise count as written too.
                Show(border);
                Player_Racer.eff_speed = v;
                ASSERT_EQ(Draw_Race_Display(), 1);
                const std::vector<uint8_t> shown = Screen();
                int written = 0, outside = 0;
                for (size_t i = 0; i < shown.size() / 2; ++i) {
                    // A pixel that differs from the border is taken as text. Text that happens to
                    // match the border's colour goes unnoticed.
                    if (Pixel(shown, i) == Pixel(border, i)) continue;
                    ++written;
                    if (!In_Well(Pixel(border, i))) ++outside;
                }
                // Guards against an empty pass: if nothing were drawn, no pixel could lie outside
                // a well.
                EXPECT_GT(written, 0);
                EXPECT_EQ(outside, 0) << "event " << c.mode << " at " << c.width << "x" << c.height
                                      << ", game speed " << game_speed << ", speed " << v;
                // Leaves the speed loop alone, so a bad layout reports one failure for each game
                // speed instead of one for each of the 105 speeds.
                if (outside) break;
            }
        }
    }
}

// Whole screens are compared: in every phase listed before 8, a speed of 0.48 must give the same
// picture as standing still in phase 8.
TEST_F(Display_Over_Border_Test, TheSpeedReadsZeroUntilGo) {
    const std::vector<uint8_t> border = Enter(MODE_STUNT_1, 640, 480);
    auto shown = [&](int32_t phase, double eff_speed) {
        Show(border);
        Mode_Phase = phase;
        Player_Racer.eff_speed = eff_speed;
        EXPECT_EQ(Draw_Race_Display(), 1);
        return Screen();
    };
    const std::vector<uint8_t> standing = shown(8, 0.0);
    // the first two frames' steps leave a little speed on a sloping start
    for (int32_t phase : {2, 4, 5, 6, 7}) EXPECT_EQ(shown(phase, 0.48), standing) << "phase " << phase;
    // Shows that the comparison can fail: 0.48 is 1.2 mph, which does appear once the phase is 8.
    EXPECT_NE(shown(8, 0.48), standing);
}

// The frame that ends the race changes Game_Mode and must still leave the race's texts in the back
// buffer. Three cases end by position; the third stays at the origin and ends through Race_Over
// and Racer_Stopped.
TEST_F(Display_Over_Border_Test, TheLastRaceFrameKeepsTheClocks) {
    struct Case {
        int32_t mode;
        uint32_t width, height;
        double x, z;
        int32_t race_over;
        int32_t next_mode;
        struct {
            int x, y;
            bool drawn;
        } places[4];  // race time, par, time left, speed
    } cases[] = {
        {MODE_STUNT_1, 640, 480, 0, -11000, 0, MODE_PLACING,  // past the end line
         {{135, 16, true}, {565, 16, true}, {135, 50, true}, {565, 50, true}}},
        {MODE_SLALOM_1, 512, 384, 19100, 4100, 0, MODE_PLACING,
         {{102, 12, true}, {452, 11, true}, {102, 38, true}, {452, 38, true}}},
        {MODE_STUNT_1, 640, 480, 0, 0, 1, MODE_GAME_OVER,  // out of time and stopped
         {{135, 16, true}, {565, 16, true}, {135, 50, true}, {565, 50, true}}},
        {MODE_SPEED_1, 640, 480, -15100, 0, 0, MODE_PLACING,
         {{135, 16, true}, {565, 16, true}, {135, 50, false}, {565, 50, false}}},
    };
    for (const Case& c : cases) {
        Enter(c.mode, c.width, c.height);
        Phase_Clock = Frame_Time;
        Race_Over = Racer_Stopped = c.race_over;
        Player_Racer.pos_x = c.x;
        Player_Racer.pos_z = c.z;
        ASSERT_EQ(EVENT_FRAME(), 1);
        // Without the mode change this would be an ordinary race frame, and the pixel checks below
        // would say nothing about the last one.
        ASSERT_EQ(Game_Mode, c.next_mode) << c.mode;
        for (const auto& p : c.places) {
            EXPECT_EQ(Count(p.x, p.y, p.x + 40, p.y + 20, YELLOW) > 0, p.drawn)
                << "event " << c.mode << " " << c.width << " at " << p.x << "," << p.y;
        }
    }
}

class Applause_Test : public Racer_Test {
protected:
    void SetUp() override {
        Racer_Test::SetUp();
        Sounds({4});
    }
    int32_t Volume() const {
        // If get_volume fails, v may stay 0, which is also the full volume the fade-in ends at.
        int32_t v = 0;
        Sound_Slots[4]->get_volume(v);
        return v;
    }
};

// Steps are counted in calls, as Frame_Time stands still here. The first call starts the sound at
// -3000 and each later one adds 100, so 29 more reach -100 and the next reaches 0, where it holds.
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
    // Fading out moves 50 a call: 60 calls bring 0 down to -3000 with the sound still playing. The
    // call after that stops it and clears all three flags.
    for (int i = 0; i < 60; ++i) ASSERT_EQ(Update_Applause(), 1);
    EXPECT_EQ(Volume(), -3000);
    EXPECT_TRUE(Playing(4));
    ASSERT_EQ(Update_Applause(), 1);
    EXPECT_FALSE(Playing(4));
    EXPECT_EQ(Applause_On, 0);
    EXPECT_EQ(Applause_Rising, 0);
    EXPECT_EQ(Applause_Fade, 0);
}

// The limit is exclusive: at exactly 3000 ms after Bonus_Time the applause goes on, and at 3001
// the fade starts and Bonus_Applause is cleared.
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

// Some places switch the applause on, others start its fade when it is already on; at the stunt
// start with no applause, neither flag is set. The slalom pair brackets a limit near z = 4000:
// 3999 fades and 4001 does not.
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
        // One fixture serves all rows, so the flags and the volume left by the previous row are
        // reset before each call.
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
    // Unmuting first lets the next call get past the mute check, so that the missing buffer is
    // what it meets.
    Sounds_Muted = 0;
    Sound_Slots[4].reset();
    ASSERT_EQ(Update_Applause(), 1);
    EXPECT_EQ(Applause_On, 0);  // no buffer: the wish is dropped
}

}  // namespace
}  // namespace race_test
