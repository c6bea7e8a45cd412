// The player's racer on the ground after its move: slalom gates, zones and
// boost pads, trees and walls with the deflection tries, the ground search,
// and the placement of the camera, the night light and the sky dome.
#include <cmath>

#include "audio/audio.h"
#include "dynamics/player_racer_local.h"
#include "menu/menu.h"
#include "race/race.h"
#include "shell/shell.h"

namespace {

// A deflection or edge try: stop after this many units of turning in one step.
constexpr int32_t DEFLECTION_LIMIT = 4200;
constexpr int32_t GATE_MARKS = 38;  // gates a race keeps marks for

// speed_1's boost pads, as bands of the eye height (bounds strict).
constexpr double BOOST_BANDS[4][2] = {{10197, 10397}, {6304, 6504}, {3050, 3250}, {119, 319}};

void Add_Seconds(Race_Clock& clock, int32_t ms) {
    clock.milliseconds += ms;
    while (clock.milliseconds >= 60000) {
        clock.milliseconds -= 60000;
        clock.minutes += 1;
    }
}

// Turns the racer for the next try: by the whole counter, alternately right
// and left, so the tries fan out around the heading it came in with.
void Deflect(Racer_Step& step, int32_t growth) {
    Player_Racer_State& p = Player_Racer;
    step.deflection += growth;
    const int32_t turn = step.deflect_sign * step.deflection;
    step.deflect_sign = -step.deflect_sign;
    p.heading = Wrap_Heading(((p.heading + turn) % 4096 + 4096) % 4096);
    p.travel_heading = Wrap_Heading(((p.travel_heading + turn) % 4096 + 4096) % 4096);
}

void Slow_Down_To_Floor(Player_Racer_State& p, double dt) {
    p.speed -= dt;
    if (p.speed < 4.0) p.speed = 4.0;
    p.throttle = p.speed;
}

// 13.1: the slalom gate a racer crosses first decides: inside passed, else missed.
void Gate_Test(const Path_Box& box, int32_t& bounce) {
    Player_Racer_State& p = Player_Racer;
    Wall_Hit hit{};
    if (!FINDFACE2_GATE(Gate_Blocks, Gate_Block_Count, p.pos_x, p.pos_y, p.pos_z, 0, box, Collision_Path,
                        Collision_Path_Total, bounce, 0, hit)) {
        return;
    }
    const int32_t g = hit.block;
    if (g < 0 || g >= GATE_MARKS || p.gate_passed[g] || p.gate_missed[g]) return;
    if (hit.tag == SURFACE_GATE_ENTRY) {
        p.gate_passed[g] = 1;
        Add_Seconds(Time_Left, 3000);
    } else {
        p.gate_missed[g] = 1;
        if (Mode_Phase == 8) Play_Sound(20, 0);
    }
}

// 13.2: zone 0 slows the racer down (deep snow), the others are boost pads.
bool Zone_Test(const Racer_Step& step, const Path_Box& box, int32_t& bounce) {
    Player_Racer_State& p = Player_Racer;
    Wall_Hit hit{};
    if (!FINDFACE2_WALL(Zone_Blocks, Zone_Block_Count, p.pos_x, p.pos_y, p.pos_z, 0, box, Collision_Path,
                        Collision_Path_Total, bounce, 0, hit)) {
        if (p.zone_sound_on) {
            p.zone_sound_on = 0;
            if (!Stop_Slot(17)) return false;
        }
        return true;
    }
    if (hit.block == 0) {
        p.zone_sound_on = 1;
        if (!Stop_Slot(6)) return false;
        if (Mode_Phase == 8) Play_Sound(17, 1);
        if (Game_Mode == MODE_SPEED_1 || Game_Mode == MODE_STUNT_2) Slow_Down_To_Floor(p, step.dt);
    } else if (Racer_Kind != 2) {
        for (int i = 0; i < 4; ++i) {
            if (BOOST_BANDS[i][0] < p.pos_y && p.pos_y < BOOST_BANDS[i][1]) {
                if (p.band_used[i]) return true;
                p.band_used[i] = 1;
                break;
            }
        }
        Boost_Pending = 0.2;
        if (Mode_Phase == 8) Play_Sound(18, 0);
    }
    return true;
}

// Where a crouching racer passes under a stopping wall: speed_1's beams and
// a gap on stunt_2.
bool Ducks_Under(const Player_Racer_State& p) {
    if (p.crouch < 3.0) return false;
    if (Game_Mode == MODE_SPEED_1) return !(p.pos_x > 20000 || (-8000 < p.pos_x && p.pos_x < -4000));
    if (Game_Mode == MODE_STUNT_2) return 25000 <= p.pos_x && p.pos_x <= 25200;
    return false;
}

}  // namespace

Step_Result Ground_Tests(Racer_Step& step, double& ground_height) {
    Player_Racer_State& p = Player_Racer;
    Build_Collision_Path(p.prev_x, p.prev_z, p.pos_x, p.pos_z);
    const Path_Box box = Collision_Path_Box(p.prev_x, p.prev_z, p.pos_x, p.pos_z);
    int32_t bounce = 1;

    if (Game_Mode == MODE_SLALOM_1) Gate_Test(box, bounce);
    if ((Game_Mode == MODE_STUNT_1 || Game_Mode == MODE_SPEED_1 || Game_Mode == MODE_STUNT_2) &&
        !Zone_Test(step, box, bounce)) {
        return Step_Result::failed;
    }

    // 13.3 and 13.4: what the racer ran into, if anything.
    bool hit = false;
    bool ducked = false;
    int32_t restart = 0;
    if (Game_Options.detail_level == 2 &&
        FIND_TREE(Tree_Table, Tree_Count, p.pos_y, box, Collision_Path, Collision_Path_Total, restart)) {
        hit = true;
    } else {
        Wall_Hit wall{};
        if (FINDFACE2_WALL(Collision_Blocks, Collision_Block_Count, p.pos_x, p.pos_y, p.pos_z, 1, box,
                           Collision_Path, Collision_Path_Total, bounce, 1, wall)) {
            if (bounce == 0 && Ducks_Under(p)) ducked = true;
            else hit = true;
        } else {
            p.wobble_active = 0;
        }
    }

    bool skip_crash_sound = ducked;
    if (hit) {
        // 13.5: the collision response.
        p.hit_flag = 1;
        bool stopped = bounce == 0;
        if (bounce == 1) {
            Deflect(step, 200);
            if (step.deflection < DEFLECTION_LIMIT) {
                p.pos_x = Collision_Path[0].x;
                p.pos_z = Collision_Path[0].z;
                p.pos_y = p.prev_y;
                p.speed = std::fmax(2.0, p.prev_speed / 2.0);
                p.throttle = p.speed;
                return Step_Result::restart_move;
            }
            p.heading = p.travel_heading = p.prev_heading;
            stopped = true;
        }
        if (stopped) {
            p.speed = 1.0;
            p.throttle = p.speed;
            if (p.wobble_active == 0) {
                p.wobble_active = 1;
                p.wobble_time = 2.0;
                p.wobble_flip = 0.0;
            } else {
                skip_crash_sound = true;
            }
        }
    }

    // 13.6.
    if (!skip_crash_sound && p.hit_flag) {
        p.hit_flag = 0;
        if (Mode_Phase == 8) Play_Crash_Sound();
    }

    // 13.7: the ground under the new position.
    const Block_Face* face = nullptr;
    double height = 0.0;
    int32_t block = 0;
    if (!FINDFACE2_NEAREST(Ground_Blocks, Ground_Block_Count, p.pos_x, p.pos_y, p.pos_z, 1, 0, face, height,
                           block)) {
        // Off the edge of the course: back, and try a turned heading.
        Deflect(step, 100);
        p.pos_x = p.prev_x;
        p.pos_y = p.prev_y;
        p.pos_z = p.prev_z;
        if (step.deflection >= DEFLECTION_LIMIT) {
            // No way on in any direction: the racer stays where it was, stopped.
            p.heading = p.travel_heading = p.prev_heading;
            p.speed = 0.0;
            p.eff_speed = 0.0;
            p.throttle = 0.0;
            p.prev_y = p.pos_y;
            return Step_Result::ended;
        }
        if (Game_Mode == MODE_TUNNEL_1) {
            p.speed = std::fmax(2.0, p.prev_speed / 2.0);
            p.throttle = p.speed;
        }
        return Step_Result::restart_move;
    }
    p.ground_face = face;
    p.ground_y = height;
    ground_height = height;
    if (On_Slow_Surface) {
        p.slow_sound_on = 1;
        if (!Stop_Slot(6)) return Step_Result::failed;
        if (Mode_Phase == 8) Play_Sound(17, 1);
        Slow_Down_To_Floor(p, step.dt);
    } else if (p.slow_sound_on) {
        p.slow_sound_on = 0;
        if (!Stop_Slot(17)) return Step_Result::failed;
    }
    // 13.8.
    p.prev_y = p.pos_y;
    return Step_Result::go_on;
}

bool Place_Racer_View(Racer_Step& step, bool in_air) {
    Player_Racer_State& p = Player_Racer;
    scene::Frame* root = step.scene_root;
    const auto x = static_cast<float>(p.pos_x), y = static_cast<float>(p.pos_y), z = static_cast<float>(p.pos_z);
    bool ok = true;
    if (step.camera) {
        ok = step.camera->set_position(root, x, y, z) == scene::ok;
        if (ok && (!in_air || Racer_Kind == 1)) {
            ok = step.camera->set_orientation(root, static_cast<float>(p.fwd_x), static_cast<float>(p.fwd_y),
                                              static_cast<float>(p.fwd_z), 0.0f, 1.0f, 0.0f) == scene::ok;
        }
    }
    if (ok && Dark_Course && Light_Frame) {
        ok = Light_Frame->set_position(root, x, y + 70.0f, z) == scene::ok;
    }
    if (ok && Sky_Model_Active && !Dark_Course && Sky_Frame) {
        ok = Sky_Frame->set_position(root, x, y, z) == scene::ok;
        if (ok && in_air && Racer_Kind == 1) {
            const float dy = static_cast<float>(p.fwd_y);
            ok = Sky_Frame->set_orientation(root, 0.0f, dy * static_cast<float>(p.fwd_z), 1.0f,
                                            -dy * static_cast<float>(p.fwd_x), 1.0f,
                                            -dy * static_cast<float>(p.fwd_z)) == scene::ok;
        } else if (ok && !in_air) {
            // The dome leans with the view so its horizon stays level on screen.
            const double h = Heading_Radians(p.heading);
            const double a = p.fwd_y * std::cos(h), b = p.fwd_y * std::sin(h);
            ok = Sky_Frame->set_orientation(root, 0.0f, static_cast<float>(a),
                                            static_cast<float>(std::cos(std::asin(std::fmin(1.0, std::fabs(a))))),
                                            static_cast<float>(b),
                                            static_cast<float>(std::cos(std::asin(std::fmin(1.0, std::fabs(b))))),
                                            0.0f) == scene::ok;
        }
    }
    if (!ok) {
        Racer_Face_Failure();
        return false;
    }
    return true;
}
