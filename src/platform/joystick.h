// Joysticks: the stand-in for the multimedia joystick calls the game makes.
//
// Joystick 0 is the first game controller or joystick the machine has. Its
// capabilities give every axis the range 0..65535 with the rest position in
// the middle (32768); a position reading gives the X, Y and Z axes in that
// range and the buttons as a bit mask (button 1 = 1, button 2 = 2, button 3 =
// 4, ...). A game controller reads its left stick as X and Y, its right
// trigger as Z, and A, B, X, Y, the shoulders, Back and Start as buttons 1 to
// 8; any other joystick reads its first three axes and its buttons in order.
//
// With the joystick switched off in the configuration, or headless, there is
// no joystick. A joystick unplugged while it is read reads at rest with no
// button down and the call fails with err::joystick_unplugged.
#pragma once
#include <cstdint>

#include "platform/results.h"

namespace platform {

namespace err {
constexpr Result joystick_bad_id = 2;       // no such joystick number
constexpr Result joystick_params = 165;     // no record to fill
constexpr Result joystick_unplugged = 167;  // no joystick there, or it was unplugged
}  // namespace err

namespace joy_button {
constexpr uint32_t button1 = 0x1;
constexpr uint32_t button2 = 0x2;
constexpr uint32_t button3 = 0x4;
constexpr uint32_t button4 = 0x8;
}  // namespace joy_button

constexpr uint32_t joystick_axis_max = 65535;
constexpr uint32_t joystick_axis_rest = 32768;
constexpr uint32_t joystick_count = 16;  // joystick numbers 0..15 can be asked for

struct JoystickCaps {
    char name[32] = {};        // the device's name, cut to 31 characters
    uint32_t x_min = 0, x_max = 0;
    uint32_t y_min = 0, y_max = 0;
    uint32_t z_min = 0, z_max = 0;
    uint32_t num_buttons = 0;  // buttons the device has (at most 32 are read)
    uint32_t num_axes = 0;     // axes the device has
};

struct JoystickInfo {
    uint32_t x_pos = 0;
    uint32_t y_pos = 0;
    uint32_t z_pos = 0;
    uint32_t buttons = 0;  // joy_button bits
};

// Fills `caps` for joystick `id`. err::joystick_unplugged when there is none.
Result joystick_get_caps(uint32_t id, JoystickCaps* caps);

// Reads joystick `id`. Without a joystick (or once unplugged) `info` reads at
// rest with no button down and the result says why.
Result joystick_get_pos(uint32_t id, JoystickInfo* info);

// Lets go of every opened joystick; the next call looks for them afresh.
void close_joysticks();

// --- the backend's side (sdl/sdl_joystick.cpp) -------------------------------
namespace joystick_backend {
// Opens joystick `id` if needed and fills `caps`; false when there is none.
bool get_caps(uint32_t id, JoystickCaps& caps);
// Reads joystick `id` if it is open or can be opened; false when there is
// none or it was unplugged (then it is let go).
bool read(uint32_t id, JoystickInfo& info);
void close_all();
}  // namespace joystick_backend

}  // namespace platform
