// Joystick 0 as the racer reads it, on one of SDL's virtual joysticks: found
// at the query, steering and buttons, and unplugged in the middle of a race.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "input/input.h"
#include "menu/menu.h"
#include "platform/platform.h"

namespace {

TEST(Joystick_Game, FoundAtTheQuerySteersAndUnpluggedGoesToRest) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string error;
    ASSERT_TRUE(platform::init({}, error)) << error;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    Reset_Input_State();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);

    EXPECT_EQ(Query_Joystick(), 1);
    EXPECT_EQ(Joystick_Present, 1);
    EXPECT_EQ(Joystick_Caps.x_max, 65535u);

    SDL_JoystickSetVirtualAxis(stick, 0, 32767);   // full right
    SDL_JoystickSetVirtualAxis(stick, 1, -32768);  // full forward
    SDL_JoystickSetVirtualButton(stick, 0, 1);
    Joystick_Reading r = Read_Joystick();
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, -100);
    EXPECT_EQ(r.button_1, 1);
    EXPECT_EQ(r.button_2, 0);

    SDL_JoystickSetVirtualAxis(stick, 0, 1000);  // a little off centre: inside the dead zone
    SDL_JoystickSetVirtualButton(stick, 1, 1);   // both buttons: neither counts
    r = Read_Joystick();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.button_1, 0);
    EXPECT_EQ(r.button_2, 0);

    SDL_JoystickSetVirtualAxis(stick, 0, -32768);
    SDL_JoystickClose(stick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    for (int i = 0; i < 3; ++i) {
        r = Read_Joystick();
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.button_1, 0);
        EXPECT_EQ(r.button_2, 0);
    }

    platform::close_joysticks();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    Reset_Input_State();
    platform::shutdown();
}

}  // namespace
