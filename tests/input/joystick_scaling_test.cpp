// The game's side of the joystick: axis scaling with truncation, the dead
// zones, the button rule, and a machine without a joystick.
#include <gtest/gtest.h>

#include "input/input.h"
#include "menu/menu.h"
#include "platform/fault.h"
#include "platform/platform.h"

namespace {

TEST(Joystick_Scaling, FullRangeAxesScaleWithTruncationAndDeadZones) {
    struct Case {
        uint32_t raw;
        int32_t scaled;  // -100..100
        int32_t x, y;    // after the X (11) and Y (33) dead zones
    };
    const Case cases[] = {
        {0, -100, -100, -100},
        {65535, 100, 100, 100},
        {32767, -1, 0, 0},  // the middle truncates to -1
        {32768, 0, 0, 0},
        {36044, 9, 0, 0},
        {36045, 10, 0, 0},
        {36372, 11, 11, 0},
        {29491, -10, 0, 0},
        {29164, -11, -11, 0},
        {43254, 32, 32, 0},
        {43581, 33, 33, 33},
        {22282, -32, -32, 0},
        {21955, -33, -33, -33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "raw " << c.raw);
        const int32_t s = Scale_Joystick_Axis(c.raw, 0, 65535);
        EXPECT_EQ(s, c.scaled);
        EXPECT_EQ(Apply_Dead_Zone(s, Dead_Zone_X), c.x);
        EXPECT_EQ(Apply_Dead_Zone(s, Dead_Zone_Y), c.y);
    }
}

TEST(Joystick_Scaling, OtherRangesAndAnEmptyRange) {
    EXPECT_EQ(Scale_Joystick_Axis(0, 0, 0), 0);  // no joystick: the record is zero
    EXPECT_EQ(Scale_Joystick_Axis(40000, 0, 0), 0);
    EXPECT_EQ(Scale_Joystick_Axis(100, 100, 200), -100);
    EXPECT_EQ(Scale_Joystick_Axis(150, 100, 200), 0);
    EXPECT_EQ(Scale_Joystick_Axis(149, 100, 200), -2);
    EXPECT_EQ(Scale_Joystick_Axis(200, 100, 200), 100);
    EXPECT_EQ(Scale_Joystick_Axis(50, 100, 200), -200);  // below the range truncates toward zero too
}

TEST(Joystick_Scaling, OneButtonAloneCountsBothTogetherCountNeither) {
    struct Case {
        uint32_t buttons;
        int b1, b2;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Joystick_Button_Down(c.buttons, platform::joy_button::button1), c.b1) << c.buttons;
        EXPECT_EQ(Joystick_Button_Down(c.buttons, platform::joy_button::button2), c.b2) << c.buttons;
    }
}

TEST(Joystick_Scaling, WithoutAJoystickNothingIsPresentAndEveryReadingIsAtRest) {
    platform::Config config;
    config.headless = true;
    std::string error;
    ASSERT_TRUE(platform::init(config, error)) << error;
    Reset_Input_State();
    Joystick_Present = 1;
    EXPECT_EQ(Query_Joystick(), 0);
    EXPECT_EQ(Joystick_Present, 0);
    EXPECT_EQ(Joystick_Caps.x_max, 0u);
    Joystick_Reading r = Read_Joystick();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.button_1, 0);
    EXPECT_EQ(r.button_2, 0);

    // A reading that fails against a known range still reads at rest.
    Joystick_Caps.x_max = Joystick_Caps.y_max = 65535;
    platform::inject_fault("joystick.get_pos", 1, platform::err::joystick_unplugged);
    r = Read_Joystick();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    platform::clear_faults();
    Reset_Input_State();
    platform::shutdown();
}

}  // namespace
