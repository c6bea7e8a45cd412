// The player's racer: the values beside its record, the slope tables and the
// heading helpers the motion step shares with the computer racers.
#include <cmath>

#include "dynamics/dynamics.h"
#include "race/race.h"
#include "shell/platform_objects.h"

// The counter of 5 and the cleared last flag are the same start values that
// Clear_Player_Racer_Values puts back before a new run.
Racer_Smoothing Player_Smoothing = {{}, {}, {}, {}, {}, {}, {}, 5, 0};
int32_t Engine_Frequency = 22050;

// Valid indices are 0 to 23, and the values never fall as the index rises. The uphill table is one
// entry shorter, so an index good here can run past its end.
const double Downhill_Speed[24] = {4.0, 4.0, 4.0, 4.0,  4.0,  4.0,  4.0,  4.0,  4.0,  5.0,  5.0,  6.0,
                                   6.0, 7.0, 7.0, 8.0, 8.0, 9.0, 9.0, 10.0, 10.0, 11.0, 11.0, 11.0};
const double Uphill_Deceleration[23] = {0.0,    0.0,    0.0625, 0.0625, 0.0625, 0.0625, 0.0625, 0.0625,
                                        0.0625, 0.0625, 0.075,  0.0875, 0.1,    0.1125, 0.125,  0.1375,
                                        0.15,   0.1625, 0.175,  0.1875, 0.2,    0.2125, 0.225};

namespace {
constexpr double HEADING_UNITS_PER_RADIAN = 651.8986469044;  // 4096 / 2 pi
}

// Corrects by one lap only, so the input must lie between -4096 and 8191. Deflect takes the
// remainder first because its turns can be longer than a lap.
int32_t Wrap_Heading(int32_t heading) {
    if (heading < 0) return heading + 4096;
    if (heading > 4095) return heading - 4096;
    return heading;
}

// Zero radians lies at heading 1024. Heading 0 becomes -1024, then 3072, or about 4.712 radians.
// The second remainder is needed because % keeps the sign of a negative number.
double Heading_Radians(int32_t heading) {
    int32_t h = heading - 1024;
    h = ((h % 4096) + 4096) % 4096;
    return h / HEADING_UNITS_PER_RADIAN;
}

double Takeoff_Gravity(double scale, double eff_speed) {
    // A slow take-off flies long and flat: the floor keeps it coming down.
    if (eff_speed < 1.0) return 0.2;
    // With scale 1, a speed of 4.5 gives 1 - 3 / 4.5 = 0.333, and a speed of 10 gives 0.1, which
    // the floor lifts to 0.2.
    const double g = scale * (1.0 - (std::trunc(eff_speed) - 1.0) / eff_speed);
    return g < 0.2 ? 0.2 : g;
}

// Resets motion, sound flags and race marks but not position or heading, which Put_Player_At sets.
// Clearing the sound flags does not stop a slot that is playing.
void Clear_Player_Racer_Values() {
    Player_Racer_State& p = Player_Racer;
    p.ground_known = 0;
    p.airborne = 0;
    p.on_ramp = 0;
    p.hit_flag = 0;
    p.speed = p.eff_speed = p.prev_speed = 0.0;
    p.throttle = 0.0;
    p.slope_boost = 0.0;
    p.crouch = 0.0;
    p.tuck = 1.0;
    p.zone_sound_on = 0;
    p.slow_sound_on = 0;
    p.wobble_active = 0;
    p.wobble_time = 0.0;
    p.pushing = 0;
    p.push_time = 0.0;
    p.turn_right = p.turn_left = 0;
    p.steer_right = p.steer_left = 0.0;
    for (int32_t& used : p.band_used) used = 0;
    // The bound must agree with GATE_MARKS in the ground tests. A mark left set would make
    // Gate_Test ignore that gate.
    for (int g = 0; g < 38; ++g) p.gate_passed[g] = p.gate_missed[g] = 0;
    // A valid index is kept, so the sounds carry on in turn; only one outside 1 to 3 is put back
    // to 1.
    if (p.push_sound < 1 || p.push_sound > 3) p.push_sound = 1;
    if (p.crash_sound < 1 || p.crash_sound > 3) p.crash_sound = 1;
    Player_Smoothing.initialised = 0;
    Player_Smoothing.counter = 5;
    Engine_Frequency = 22050;
    Final_Stretch = 0;
    On_Slow_Surface = 0;
    Boost_Pending = 0.0;
    Race_Over = 0;
    Racer_Stopped = 0;
}

// Direction and heading are stored as given, without wrapping or checking one against the other,
// so the caller must pass a matching pair.
bool Put_Player_At(const double position[3], const double direction[3], int32_t heading) {
    Player_Racer_State& p = Player_Racer;
    p.pos_x = position[0];
    p.pos_y = position[1];
    p.pos_z = position[2];
    p.fwd_x = direction[0];
    p.fwd_y = direction[1];
    p.fwd_z = direction[2];
    p.heading = p.prev_heading = p.travel_heading = heading;
    // Without a camera the placement still counts as done. The racer's values are already stored,
    // so they stay even when a camera call below fails.
    if (!Camera_Frame) return true;
    return Camera_Frame->set_position(Scene_Root_Frame, static_cast<float>(position[0]),
                                      static_cast<float>(position[1]), static_cast<float>(position[2])) ==
               scene::ok &&
           Camera_Frame->set_orientation(Scene_Root_Frame, static_cast<float>(direction[0]),
                                         static_cast<float>(direction[1]), static_cast<float>(direction[2]), 0.0f,
                                         1.0f, 0.0f) == scene::ok;
}
