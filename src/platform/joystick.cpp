// The joystick calls: argument checks, the configuration and fault injection
// in front of the backend, and the at-rest reading of a missing joystick.
#include "platform/joystick.h"

#include "platform/fault.h"
#include "platform/platform.h"

namespace platform {
namespace {

bool joysticks_off() { return config().no_joystick || headless(); }

JoystickInfo at_rest() {
    JoystickInfo info;
    info.x_pos = info.y_pos = joystick_axis_rest;
    info.z_pos = 0;
    return info;
}

}  // namespace

Result joystick_get_caps(uint32_t id, JoystickCaps* caps) {
    if (Result r = check_fault("joystick.get_caps"); r != ok) return r;
    if (!caps) return err::joystick_params;
    if (id >= joystick_count) return err::joystick_bad_id;
    if (joysticks_off()) return err::joystick_unplugged;
    JoystickCaps found;
    if (!joystick_backend::get_caps(id, found)) return err::joystick_unplugged;
    *caps = found;
    return ok;
}

Result joystick_get_pos(uint32_t id, JoystickInfo* info) {
    // Whatever goes wrong, the record reads at rest: a racer steered by a
    // joystick that was just unplugged goes straight on.
    if (info) *info = at_rest();
    if (Result r = check_fault("joystick.get_pos"); r != ok) return r;
    if (!info) return err::joystick_params;
    if (id >= joystick_count) return err::joystick_bad_id;
    if (joysticks_off()) return err::joystick_unplugged;
    JoystickInfo now = at_rest();
    if (!joystick_backend::read(id, now)) return err::joystick_unplugged;
    *info = now;
    return ok;
}

void close_joysticks() { joystick_backend::close_all(); }

}  // namespace platform
