// Joystick 0: the capability query, the axis scaling with its dead zones and
// the button rule.
#include "input/input.h"
#include "menu/menu.h"

platform::JoystickCaps Joystick_Caps;
int32_t Dead_Zone_X = 11;
int32_t Dead_Zone_Y = 33;

void Reset_Input_State() {
    Joystick_Caps = platform::JoystickCaps{};
    Dead_Zone_X = 11;
    Dead_Zone_Y = 33;
}

int Query_Joystick() {
    Joystick_Present = platform::joystick_get_caps(0, &Joystick_Caps) == platform::ok ? 1 : 0;
    return Joystick_Present;
}

int32_t Scale_Joystick_Axis(uint32_t v, uint32_t min, uint32_t max) {
    if (max == min) return 0;
    // The division truncates toward zero: with the range 0..65535 the middle
    // (32767) is -1, not 0. Axis values stay within 16 bits, so this gives
    // what 32-bit arithmetic gives; the wider type only keeps odd ranges sane.
    const int64_t scaled = (static_cast<int64_t>(v) - min) * 200 / (static_cast<int64_t>(max) - min) - 100;
    return static_cast<int32_t>(scaled);
}

int32_t Apply_Dead_Zone(int32_t s, int32_t d) { return s > -d && s < d ? 0 : s; }

int Joystick_Button_Down(uint32_t buttons, uint32_t button) { return buttons == button ? 1 : 0; }

Joystick_Reading Read_Joystick() {
    platform::JoystickInfo info;
    platform::joystick_get_pos(0, &info);
    Joystick_Reading reading;
    reading.x = Apply_Dead_Zone(Scale_Joystick_Axis(info.x_pos, Joystick_Caps.x_min, Joystick_Caps.x_max),
                                Dead_Zone_X);
    reading.y = Apply_Dead_Zone(Scale_Joystick_Axis(info.y_pos, Joystick_Caps.y_min, Joystick_Caps.y_max),
                                Dead_Zone_Y);
    reading.button_1 = Joystick_Button_Down(info.buttons, platform::joy_button::button1);
    reading.button_2 = Joystick_Button_Down(info.buttons, platform::joy_button::button2);
    return reading;
}
