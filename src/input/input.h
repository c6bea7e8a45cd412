// Joystick input: the capability record of joystick 0, read once when the
// menu starts, and the position reading that steers the racer, scaled to
// -100..+100 per axis with a dead zone.
#pragma once
#include <cstdint>

#include "platform/joystick.h"

// --- whole run --------------------------------------------------------------
extern platform::JoystickCaps Joystick_Caps;  // capability record of joystick 0; zero until the query succeeds
extern int32_t Dead_Zone_X;                   // scaled X values with |s| < 11 count as 0
extern int32_t Dead_Zone_Y;                   // scaled Y values with |s| < 33 count as 0

// Forgets the capability record (program start, tests).
void Reset_Input_State();

// Asks joystick 0 for its capabilities into Joystick_Caps. Sets and returns
// Joystick_Present: 1 when it answered, else 0 (the record is left as it was).
int Query_Joystick();

// Raw position v on an axis ranging min..max -> -100..+100, truncating toward
// zero; 0 when the range is empty (no joystick).
int32_t Scale_Joystick_Axis(uint32_t v, uint32_t min, uint32_t max);

// A scaled value s with -d < s < d becomes 0.
int32_t Apply_Dead_Zone(int32_t s, int32_t d);

// Whether `button` (platform::joy_button::button1 or button2) counts as down
// in the reading's bit mask: only when it is the one button held, so with
// both held neither counts.
int Joystick_Button_Down(uint32_t buttons, uint32_t button);

// One reading of joystick 0 as the racer uses it.
struct Joystick_Reading {
    int32_t x;         // scaled X with its dead zone: -100 full left .. +100 full right
    int32_t y;         // scaled Y with its dead zone: -100 full forward .. +100 full back
    int32_t button_1;  // 1 when button 1 counts as down
    int32_t button_2;  // 1 when button 2 counts as down
};

// Reads joystick 0 once against the ranges of Joystick_Caps. The result of
// the read is not looked at: a joystick that is missing or was unplugged
// reads at rest, so the racer goes straight on.
Joystick_Reading Read_Joystick();
