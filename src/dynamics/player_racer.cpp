// Move_Player_Racer: one step of the player's racer.
//
// In order: the spin in the air; on the ground the slope, steering, crouch
// and heading, the view and motion directions, the speed and the move; then
// the ramp check (take-off), the flight with its landing, the ground tests
// with wall deflection, the height on the ground, and the camera, night light
// and sky dome at the racer's eye. A wall or course-edge hit redoes the step
// from the directions with a turned heading.
#include <cmath>

#include "audio/audio.h"
#include "dynamics/player_racer_local.h"
#include "menu/menu.h"
#include "platform/clock.h"
#include "race/race.h"
#include "shell/failure.h"
#include "shell/shell.h"

namespace {

// The ground normal of this step: vertex 0 of the ground face.
void Take_Normal(Racer_Step& step, const Block_Face& face) {
    step.normal = face.normal;
    // Rounding can push a unit normal's z just past 1, and std::asin would then return NaN and
    // spoil the slope and each direction built from it.
    double nz = face.normal.z;
    if (nz > 1.0) nz = 1.0;
    if (nz < -1.0) nz = -1.0;
    // The slope is signed along +z: a normal leaning towards +z means falling ground. With z = 0.5
    // the slope is -30 degrees, and Directions gets a forward vector with y = -0.5.
    step.slope = std::asin(0.0 - nz);
    step.have_normal = true;
}

// Step 3: the face under the racer and its slope.
bool Ground_Normal(Racer_Step& step) {
    Player_Racer_State& p = Player_Racer;
    // Only a racer with no known face searches from above here. Later steps reuse ground_face,
    // which Ramp_Check and Fly replace as the racer moves.
    if (!p.ground_known || !p.ground_face) {
        const Block_Face* face = nullptr;
        double height = 0.0;
        if (!FINDFACE2(p.pos_x, p.pos_z, 0, face, height)) return false;
        p.ground_face = face;
        p.ground_y = height;
        p.ground_known = 1;
    }
    Take_Normal(step, *p.ground_face);
    return true;
}

// Step 6, sub-steps 1 to 3: the heading of this step and the trailing travel heading.
void Integrate_Heading(const Racer_Step& step) {
    Player_Racer_State& p = Player_Racer;
    // Lift the heading over the 0/4096 seam so that the difference below takes the short way. From
    // 4000 to 100 becomes 4000 to 4196, a turn of +196; with dt 0.5 the result is 4098, brought
    // back to 2.
    if (p.heading < 200 && p.prev_heading > 3896) p.heading += 4096;
    if (p.heading > 3896 && p.prev_heading < 200) p.heading -= 4096;
    double h = p.prev_heading + (p.heading - p.prev_heading) * step.dt;
    if (h < 0.0) h += 4096.0;
    else if (h >= 4096.0) h -= 4096.0;
    p.heading = static_cast<int32_t>(std::trunc(h));

    // The motion follows the facing at most 17 units a step, never more than 119 behind.
    const int32_t d = p.heading - p.travel_heading;
    if (std::abs(d) < 17) p.travel_heading = p.heading;
    else if (std::abs(d) > 119) p.travel_heading = p.heading - (d > 0 ? 119 : -119);
    else p.travel_heading += d > 0 ? 17 : -17;
    p.travel_heading = Wrap_Heading(p.travel_heading);
}

scene::Vector Vec(const float (&v)[3]) { return {v[0], v[1], v[2]}; }
void Store(float (&out)[3], scene::Vector v) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }

// Step 7: the view direction (smoothed over slope changes) and the motion direction.
bool Directions(Racer_Step& step, scene::Vector& motion) {
    Player_Racer_State& p = Player_Racer;
    Racer_Smoothing& s = Player_Smoothing;
    // The forward vector is built along +z, so it needs only the slope; the heading comes in
    // through the rotation about the up vector.
    const scene::Vector target_dir{0.0f, static_cast<float>(std::sin(step.slope)),
                                   static_cast<float>(std::cos(step.slope))};
    // The rotations work with x mirrored: normal.x is negated going in, and view.x (below) and
    // motion.x (in Move) are negated coming out. Change these signs together or the racer moves
    // sideways to its view.
    const scene::Vector target_up{-step.normal.x, step.normal.y, step.normal.z};
    Store(s.target_dir, target_dir);
    Store(s.target_up, target_up);
    if (!s.initialised) {
        Store(s.last_up, target_up);
        Store(s.smoothed_up, target_up);
        Store(s.smoothed_dir, target_dir);
        s.initialised = 1;
    }
    // An exact float comparison is enough, because the target is copied from the face normal and
    // stays identical while the normal does. A change in the middle of a blend starts a new one
    // from the current smoothed vectors, so the view does not jump.
    if (s.target_up[0] != s.last_up[0] || s.target_up[1] != s.last_up[1] || s.target_up[2] != s.last_up[2]) {
        Store(s.last_up, target_up);
        // A fifth of the remaining difference, added five times below, lands on the target: a
        // direction y going from 0 to -0.5 moves by -0.1 each time.
        Store(s.up_step, (target_up - Vec(s.smoothed_up)) * 0.2f);
        Store(s.dir_step, (target_dir - Vec(s.smoothed_dir)) * 0.2f);
        s.counter = 0;
    }
    // The blend counts calls and ignores dt, so a step redone after a deflection advances it as
    // well.
    if (s.counter < 5) {
        s.counter += 1;
        Store(s.smoothed_up, Vec(s.smoothed_up) + Vec(s.up_step));
        Store(s.smoothed_dir, Vec(s.smoothed_dir) + Vec(s.dir_step));
    }
    scene::Vector view;
    // The view turns the smoothed vectors by the facing, while the motion turns the unsmoothed
    // ones by the trailing travel heading. The racer therefore follows the real slope while the
    // picture eases into it.
    if (scene::vector_rotate(view, Vec(s.smoothed_dir), Vec(s.smoothed_up),
                             static_cast<float>(Heading_Radians(p.heading))) != scene::ok ||
        scene::vector_rotate(motion, target_dir, target_up,
                             static_cast<float>(Heading_Radians(p.travel_heading))) != scene::ok) {
        return false;
    }
    p.fwd_x = -view.x;
    p.fwd_z = view.z;
    // On a ramp fwd_y keeps its last value from the ground, although the motion vector already
    // follows the ramp.
    if (p.on_ramp != 1) p.fwd_y = view.y;
    return true;
}

// Step 8: the speed of this step.
void Speed(const Racer_Step& step) {
    Player_Racer_State& p = Player_Racer;
    const double dt = step.dt;
    const bool sled = Racer_Kind == 2;
    if (Race_Over) {
        // Coasting out after the end of the race until the racer stands.
        if (sled) p.throttle -= 1.25 * dt;
        else p.speed -= 0.25 * dt;
        if (p.speed < 0.0) {
            p.speed = 0.0;
            Race_Over = 1;
            Racer_Stopped = 1;
        }
    } else if (p.on_ramp) {
        // On a ramp the slope neither pushes nor brakes.
    } else if (sled) {
        // The boost follows steepness alone, hence fabs; whether it helps or hinders is decided
        // below from the sign of fwd_y. The fmin and fmax stop it at the target instead of letting
        // it swing around it.
        const double target = Downhill_Speed[Slope_Degrees(std::fabs(p.fwd_y))];
        if (p.slope_boost < target) p.slope_boost = std::fmin(target, p.slope_boost + 0.2 * dt);
        else if (p.slope_boost > target) p.slope_boost = std::fmax(target, p.slope_boost - 0.2 * dt);
    } else if (p.fwd_y > 0.0) {
        const bool coast_uphill =
            Finish_Time != 0 || (Game_Mode == MODE_STUNT_1 && p.pos_x < -7700 && p.pos_z > -2800);
        if (!coast_uphill && p.speed > 0.0) {
            p.speed -= Uphill_Deceleration[Slope_Degrees(p.fwd_y)] * dt;
            if (p.speed < 0.0) p.speed = 0.0;
        }
    } else {
        // Level ground comes here too, with index 0. A racer above the slope's speed loses only
        // 0.001 per step, so speed won on a steep part carries on; one below it gains 0.2 per
        // step. With target 10 and dt 1, 12 becomes 11.999 and 9.9 becomes 10.
        const double target = Downhill_Speed[Slope_Degrees(-p.fwd_y)];
        if (p.speed >= target) p.speed = std::fmax(target, p.speed - 0.001 * dt);
        else p.speed = std::fmin(target, p.speed + 0.2 * dt);
    }

    if (sled && p.on_ramp && !Race_Over) {
        p.eff_speed = p.speed;
    } else if (sled) {
        // Uphill, a boost of up to 6 costs nothing and 12 costs 1.0; downhill, 12 adds 2.0.
        if (p.fwd_y > 0.0) p.eff_speed = p.speed - std::fmax(0.0, p.slope_boost / 6.0 - 1.0);
        else p.eff_speed = p.speed + p.slope_boost / 6.0;
    } else {
        // The tuck, like the factor and limits below, changes only eff_speed. The base speed stays
        // as it was, so their effect ends as soon as they no longer apply.
        p.eff_speed = p.speed * p.tuck;
    }
    p.eff_speed *= Speed_Factor;

    // Speed limits of the long start straights and of the tunnel.
    if ((Game_Mode == MODE_STUNT_2 && p.pos_x > 26500) || (Game_Mode == MODE_STUNT_1 && p.pos_z > 7221)) {
        p.eff_speed = std::fmin(p.eff_speed, sled ? 27.0 : 20.0);
    } else if (Game_Mode == MODE_TUNNEL_1 && !sled) {
        p.eff_speed = std::fmin(p.eff_speed, 28.6);
    }
}

// Step 9.
void Move(const Racer_Step& step, const scene::Vector& motion) {
    Player_Racer_State& p = Player_Racer;
    // Velocity is per full step, and dt is applied only when it is added to the position. Move
    // does not run in flight, so Fly goes on with the x and z stored here, and Ramp_Check uses y
    // as the take-off speed.
    p.velocity[0] = static_cast<float>(-p.eff_speed * motion.x);
    p.velocity[1] = static_cast<float>(p.eff_speed * motion.y);
    p.velocity[2] = static_cast<float>(p.eff_speed * motion.z);
    p.prev_x = p.pos_x;
    p.prev_z = p.pos_z;
    // Height is left alone here: Ramp_Check or Stand_On_Ground sets it once the face under the new
    // x and z is known.
    p.pos_x += p.velocity[0] * step.dt;
    p.pos_z += p.velocity[2] * step.dt;
}

// stunt_2's places where a ramp is taken only when the racer's body reaches it.
bool In_Stunt_2_Ramp_Box(const Player_Racer_State& p) {
    const double x = p.pos_x, y = p.pos_y, z = p.pos_z;
    return (19400 < x && x < 21430) || (11200 < z && z < 12100 && y < 4618 && x > 12604) ||
           (12900 < z && z < 15400 && y < 4425 && x > 12604) || (z < 6370 && x < 12604 && y < 1480);
}

// stunt_1's quiet ramps: the chasm and the two small kickers, and the big kicker.
bool Silent_Ramp(const Player_Racer_State& p) {
    return Game_Mode == MODE_STUNT_1 &&
           ((3469 < p.pos_z && p.pos_z < 7545) || (100 < p.pos_z && p.pos_z < 1181));
}

// on_ramp ends the step after the camera is placed, flying hands over to Fly, and on_ground goes
// on to the ground tests.
enum class Ramp_Result { on_ramp, flying, on_ground };

// Step 10: on a ramp the racer rides its face; leaving one is the take-off.
Ramp_Result Ramp_Check(Racer_Step& step) {
    Player_Racer_State& p = Player_Racer;
    // With window 0 the nearest ramp face counts at any height; with 1 it must also reach the
    // racer's body, so a ramp passing well above or below is not taken.
    int32_t window = 0;
    if (Game_Mode == MODE_SPEED_1 || Game_Mode == MODE_TUNNEL_1 ||
        (Game_Mode == MODE_STUNT_2 && In_Stunt_2_Ramp_Box(p))) {
        window = 1;
    }
    const Block_Face* face = nullptr;
    double height = 0.0;
    int32_t block = 0;
    if (FINDFACE2_NEAREST(Jump_Blocks, Jump_Block_Count, p.pos_x, p.pos_y, p.pos_z, 0, window, face, height,
                          block)) {
        // on_ramp is still 0 only in the first step on a ramp, so the sound plays once per ramp.
        // In speed_1 the window is 1 and the mode is not in the list, so its ramps make no sound.
        if (Mode_Phase == 8 && p.on_ramp == 0) {
            const bool sound = window == 1 ? Game_Mode == MODE_STUNT_2 || Game_Mode == MODE_TUNNEL_1
                                           : !Silent_Ramp(p);
            if (sound) Play_Sound(7, 0);
        }
        p.on_ramp = 1;
        // A racer that meets a ramp in flight is set straight onto it, without passing through
        // Land.
        p.airborne = 0;
        p.ground_face = face;
        p.prev_y = p.pos_y;
        p.pos_y = height + 7.0 - p.crouch;
        return Ramp_Result::on_ramp;
    }
    // No ramp face was found but the last step was on one, so the racer has just left its edge.
    // Clearing on_ramp below makes this run once per take-off.
    if (p.on_ramp == 1) {
        // Move has just run with the ramp's slope, so its y velocity is the launch speed: 20 units
        // per step on a ramp rising 0.3 gives 6.
        p.vert_speed = p.velocity[1];
        p.gravity = Takeoff_Gravity(Gravity_Scale, p.eff_speed);
        // A sound failure is only noted, so that the step still completes; Move_Player_Racer then
        // returns 0 at its end.
        if (!Stop_Slot(6) || !Stop_Slot(5)) step.sound_failed = true;
        if (Mode_Phase == 8) Play_Sound(9, 1);
        p.turn_right = p.turn_left = 0;
        // Land compares the landing heading with this one and reads spin_total for the bonus, so
        // both must be set at each take-off.
        p.takeoff_heading = p.heading;
        p.spin_total = 0;
        p.airborne = 1;
        p.on_ramp = 0;
    }
    return p.airborne == 1 ? Ramp_Result::flying : Ramp_Result::on_ground;
}

// Adds `ms` to a clock, carrying whole minutes.
void Add_Time(Race_Clock& clock, int32_t ms) {
    // For example, 58000 ms plus 5000 makes 63000, stored as one more minute and 3000 ms.
    clock.milliseconds += ms;
    while (clock.milliseconds >= 60000) {
        clock.milliseconds -= 60000;
        clock.minutes += 1;
    }
}

// Step 12.
void Land(Racer_Step& step) {
    Player_Racer_State& p = Player_Racer;
    p.hit_flag = 0;
    p.prev_y = p.pos_y;
    p.pos_y = p.ground_y + 7.0 - p.crouch;
    if (!Stop_Slot(9)) step.sound_failed = true;
    if (Mode_Phase == 8) {
        Play_Sound(8, 0);
        Play_Sound(5, 1);
        Set_Slot_Frequency(5, Hiss_Frequency);
    }
    if (Racer_Kind == 1) {
        int32_t d = p.heading - p.takeoff_heading;
        // Take the difference across the 0/4096 seam: take-off at 4000 and landing at 100 gives
        // -3900, corrected to 196, well under the limit of 512 (an eighth of a turn).
        if (p.heading <= 1023 && p.takeoff_heading >= 3073) d += 4096;
        if (p.heading >= 3073 && p.takeoff_heading <= 1023) d -= 4096;
        if (std::abs(d) >= 512) {
            // Landed across the slope: the board digs in.
            p.speed = 2.0;
            // The bonus needs more than half a turn and a landing near the take-off heading.
            // Starting at 100 and turning 3800 ends at 3900, which is 296 short of the full
            // circle, and earns it.
            p.tuck = 1.0;
        } else if (std::abs(p.spin_total) > 2048) {
            Applause_On = 1;
            Bonus_Applause = 1;
            Bonus_Time = Frame_Time;
            Race_Time.milliseconds -= 5000;
            // Borrow a minute when the milliseconds go negative: 1:02.000 less five seconds
            // becomes 0:57.000. With no minute left the clock stops at zero.
            if (Race_Time.milliseconds < 0) {
                if (Race_Time.minutes > 0) {
                    Race_Time.minutes -= 1;
                    Race_Time.milliseconds += 60000;
                } else {
                    Race_Time = {0, 0};
                }
            }
            Add_Time(Time_Left, 5000);
        }
    }
    p.airborne = 0;
    p.on_ramp = 0;
}

enum class Flight_Result { in_air, landed };

// Step 11: one step of flight. Returns landed when the ground tests follow.
Flight_Result Fly(Racer_Step& step) {
    Player_Racer_State& p = Player_Racer;
    const double dt = step.dt;
    if (p.hit_flag) {
        // After a hit in the air the racer drops straight down.
        p.pos_y -= 10.0 * dt;
        if (p.pos_y <= p.ground_y) {
            Land(step);
            return Flight_Result::landed;
        }
    } else {
        // Flight_Rise also lowers vert_speed, so it must be called exactly once per step on the
        // stored value.
        const double rise = Flight_Rise(p.vert_speed, p.gravity, dt);
        p.prev_x = p.pos_x;
        p.prev_y = p.pos_y;
        p.prev_z = p.pos_z;
        p.pos_x += p.velocity[0] * dt;
        p.pos_y += rise;
        p.pos_z += p.velocity[2] * dt;
        const Block_Face* face = nullptr;
        double height = 0.0;
        int32_t block = 0;
        if (FINDFACE2_NEAREST(Ground_Blocks, Ground_Block_Count, p.pos_x, p.pos_y, p.pos_z, 1, 0, face, height,
                              block)) {
            p.ground_face = face;
            p.ground_y = height;
        } else {
            // Nothing below: back over the course, sinking.
            p.pos_x = p.prev_x;
            p.pos_z = p.prev_z;
            p.pos_y -= 7.0 * dt;
        }
        // Look one step ahead on a copy, leaving the stored speed alone. The racer lands now if
        // the next fall would reach the ground: 8 units up, a fall of 9 lands and a fall of 6
        // flies on. While the next step still rises, it never lands.
        double next_v = p.vert_speed;
        const double next_rise = Flight_Rise(next_v, p.gravity, dt);
        if (!(next_rise >= 0.0 || p.pos_y - p.ground_y > -next_rise)) {
            Land(step);
            return Flight_Result::landed;
        }
    }

    if (p.pos_x != p.prev_x || p.pos_z != p.prev_z) {
        Build_Collision_Path(p.prev_x, p.prev_z, p.pos_x, p.pos_z);
        const Path_Box box = Collision_Path_Box(p.prev_x, p.prev_z, p.pos_x, p.pos_z);
        int32_t restart = 0;
        // Trees stop the racer only at detail level 2, and a tree hit makes the wall search
        // unnecessary.
        bool hit = Game_Options.detail_level == 2 &&
                   FIND_TREE(Tree_Table, Tree_Count, p.pos_y, box, Collision_Path, Collision_Path_Total, restart);
        if (!hit) {
            int32_t bounce = 1;
            Wall_Hit wall{};
            hit = FINDFACE2_WALL(Collision_Blocks, Collision_Block_Count, p.pos_x, p.pos_y, p.pos_z, 1, box,
                                 Collision_Path, Collision_Path_Total, bounce, 1, wall);
        }
        if (hit) {
            p.hit_flag = 1;
            // Sample 0 is the previous position. With x and z back there, the following steps take
            // the hit_flag branch, which moves only the height.
            p.pos_x = Collision_Path[0].x;
            p.pos_z = Collision_Path[0].z;
            p.pos_y -= 7.0 * dt;
            // Half the speed the racer had when the step began, but at least 2: 20 becomes 10, and
            // 3 becomes 2.
            p.speed = std::fmax(2.0, p.prev_speed / 2.0);
            p.throttle = p.speed;
            if (Mode_Phase == 8) Play_Crash_Sound();
        }
    }
    return Flight_Result::in_air;
}

// Whether the racer falls here instead of following the ground: the cliffs,
// chasms and drop-offs of the courses.
bool In_Drop_Zone(const Player_Racer_State& p, double height) {
    const double x = p.pos_x, z = p.pos_z;
    // These are fixed areas in course coordinates, tied to each course's geometry. Being inside
    // one is not enough to fall; Stand_On_Ground also checks the height above the ground.
    switch (Game_Mode) {
        case MODE_STUNT_1:
            return (4792 < z && z < 5519 && p.pos_y - height > 20) || (x > -500 && 1640 < z && z < 1897) ||
                   (z < 200 && -7999 < x && x < -7527);
        case MODE_STUNT_2:
            return (19500 < x && x < 21400) || (9446 < z && z < 11849 && x > 12604) ||
                   (12403 < z && z < 15723 && x > 12604) || (3600 < z && z < 6205 && x < 12604) ||
                   (26604 < x && x < 27700);
        case MODE_TUNNEL_1:
            return -30500 < x && x < -29090;
        default:
            return false;
    }
}

// Step 14.
void Stand_On_Ground(const Racer_Step& step, double height) {
    Player_Racer_State& p = Player_Racer;
    const double eye = height + 7.0 - p.crouch;
    // The racer falls only from at least 7 units per step above its resting height; nearer than
    // that it is set on the ground. With a resting eye at 107 and dt 1, 140 drops to 113, and the
    // next step sets 107.
    if (In_Drop_Zone(p, height) && p.pos_y >= eye + 7.0 * step.dt) {
        p.pos_y -= 27.0 * step.dt;
    } else {
        p.pos_y = eye;
    }
}

}  // namespace

void Racer_Face_Failure() {
    Show_Diagnostic_Message("CANNOT GET FACE");
    platform::sleep_ms(3000);
}

int32_t Slope_Degrees(double v) {
    if (v > 1.0) v = 1.0;
    if (v < -1.0) v = -1.0;
    auto d = static_cast<int32_t>(std::asin(v) * 57.29577951308232);
    if (d > 22) d = 22;
    if (d < 0) d = 0;
    return d;
}

// Gravity is taken off before each move, first for the whole steps and then for the fraction. With
// v 10, gravity 1 and dt 2.5 the rise is 9 + 8 + 3.5 = 20.5, and v ends at 7.5.
double Flight_Rise(double& v, double gravity, double dt) {
    const auto whole = static_cast<int32_t>(std::trunc(dt));
    const double part = dt - whole;
    double rise = 0.0;
    for (int32_t i = 0; i < whole; ++i) {
        v -= gravity;
        rise += v;
    }
    rise += (v - gravity) * part;
    v -= part * gravity;
    return rise;
}

bool Stop_Slot(int32_t slot) {
    platform::SoundBuffer* buffer = Sound_Slots[slot].get();
    // An empty slot has nothing to stop and counts as success; only a failing buffer is reported
    // and gives false.
    if (!buffer) return true;
    if (platform::Result r = buffer->stop(); r != platform::ok) {
        REPORT_DS(r);
        return false;
    }
    return true;
}

bool Set_Slot_Volume(int32_t slot, int32_t volume) {
    platform::SoundBuffer* buffer = Sound_Slots[slot].get();
    if (!buffer) return true;
    if (platform::Result r = buffer->set_volume(volume); r != platform::ok) {
        REPORT_DS(r);
        return false;
    }
    return true;
}

void Set_Slot_Frequency(int32_t slot, int32_t hz) {
    if (platform::SoundBuffer* buffer = Sound_Slots[slot].get()) buffer->set_frequency(static_cast<uint32_t>(hz));
}

void Play_Crash_Sound() {
    Player_Racer_State& p = Player_Racer;
    // Bring an unset counter into range first, then play sounds 10, 11 and 12 in turn.
    if (p.crash_sound < 1 || p.crash_sound > 3) p.crash_sound = 1;
    Play_Sound(9 + p.crash_sound, 0);
    p.crash_sound = p.crash_sound % 3 + 1;
}

int Move_Player_Racer(scene::Viewport*, scene::Frame* scene_root, scene::Frame* camera) {
    // Without a course (the shell's stand-alone runs) there is nothing to move on.
    if (Ground_Block_Count == 0) return 1;
    Player_Racer_State& p = Player_Racer;
    Racer_Step step;
    step.dt = Frame_Step;
    step.scene_root = scene_root;
    step.camera = camera;

    // Kept before anything changes the speed, because a hit in the air halves this value.
    p.prev_speed = p.speed;

    bool flying = p.airborne == 1;
    // In flight there is no steering, slope or speed step; only racer kind 1 can still turn.
    if (flying) {
        if (Racer_Kind == 1) Spin_In_Air(step);
    } else {
        if (!Ground_Normal(step)) {
            Racer_Face_Failure();
            return 0;
        }
        Wobble_Or_Steer(step);
        if (!Crouch_Tuck_Push(step)) return 0;
        // Runs after the steering, since it scales the heading change since prev_heading by dt.
        Integrate_Heading(step);
    }

    // Only restart_move from the ground tests starts another pass; every other outcome leaves the
    // loop or returns.
    for (;;) {
        if (!flying) {
            // Steps 6.4 to 9; a deflection comes back here with a new heading.
            if (!step.have_normal) {
                // A racer that landed in this very step skipped Ground_Normal. If the ground tests
                // then ask for a new move, its normal comes from the face Fly found.
                if (!p.ground_face) {
                    Racer_Face_Failure();
                    return 0;
                }
                Take_Normal(step, *p.ground_face);
            }
            scene::Vector motion;
            if (!Directions(step, motion)) {
                Racer_Face_Failure();
                return 0;
            }
            Speed(step);
            Move(step, motion);
        }

        // Ramps are checked before the ground, so a racer on one skips the ground tests and keeps
        // the ramp's height.
        const Ramp_Result ramp = Ramp_Check(step);
        if (ramp == Ramp_Result::on_ramp) break;
        if (ramp == Ramp_Result::flying) {
            if (Fly(step) == Flight_Result::in_air) {
                return Place_Racer_View(step, true) && !step.sound_failed ? 1 : 0;
            }
        }
        // After a landing, a redone step must go through Directions, Speed and Move like any step
        // on the ground.
        flying = false;

        double height = 0.0;
        const Step_Result ground = Ground_Tests(step, height);
        if (ground == Step_Result::failed) return 0;
        if (ground == Step_Result::restart_move) continue;
        if (ground == Step_Result::go_on) Stand_On_Ground(step, height);
        break;
    }
    return Place_Racer_View(step, false) && !step.sound_failed ? 1 : 0;
}
