// Move_AI_Racers: every computer racer's step once a frame, its model posed
// and placed, its finishing time at the event's finish-time line, speed_1's
// growing skill, and in a demo the camera circling racer 1.
#include <algorithm>
#include <cmath>

#include "dynamics/dynamics.h"
#include "dynamics/racer_local.h"
#include "menu/menu.h"
#include "race/race.h"
#include "shell/shell.h"

int32_t Race_Over;
int32_t Racer_Stopped;

namespace {

constexpr double FULL_TURN = 6.28318530718;
constexpr double HEADING_UNITS_PER_RADIAN = 651.8986469044;
constexpr int32_t NOT_FINISHED = 9999999;

// The models stand on the racer's ground point: a skier's feet a little
// higher than a board or a sled.
constexpr double SKIER_LIFT = 1.04;
constexpr double BOARD_LIFT = 0.1;

// The demo camera: a first look from the start after 20 steps, the circling
// from step 100 on.
constexpr int32_t ORBIT_FIRST_STEP = 20;
constexpr int32_t ORBIT_SWING_STEP = 100;
constexpr double ORBIT_RADIUS_MAX = 80.0;
constexpr double ORBIT_RADIUS_MIN = 30.0;
constexpr double ORBIT_TURN_RATE = 0.03;  // radians per step
constexpr double ORBIT_HEIGHT = 5.0;      // above the racer's ground point
constexpr double CAMERA_CLEARANCE = 7.0;  // the camera stays this far above the snow
constexpr double LIGHT_HEIGHT = 50.0;     // the night light above the camera

// speed_1 speeds the rival up as it drops through the course's four steps
// (ground heights), for skier and snowboarder races.
struct Skill_Step {
    double below_y;
    double up_to;
};
constexpr Skill_Step SPEED_1_SKILL_STEPS[] = {{10297, 1.2}, {6404, 1.4}, {3150, 1.6}, {219, 1.8}};

// Whether a racer at `pos` is past the finish-time line of event `mode`
// (the same line that takes the player's finishing time).
bool Past_Finish_Line(int32_t mode, const double* pos) {
    const double x = pos[0], z = pos[2];
    switch (mode) {
        case MODE_STUNT_1: return z < -10343;
        case MODE_SPEED_1: return x < -14767;
        case MODE_STUNT_2: return z < 4446;
        case MODE_SLALOM_1: return x > 18735 && z > 4000;
        case MODE_TUNNEL_1: return x < -48314;
        default: return false;
    }
}

// Step 1 for racer k: its step, then its model's pose and place.
bool Move_And_Place(int32_t k, scene::Frame* scene_root) {
    AI_Racer& r = AI_Racers[k];
    double t = 0.0;
    if (!Move_AI_Racer(AI_Paths[k], r, k, t)) return false;
    // The board and sled models keep their leans in the other order.
    if ((Racer_Kind == 1 || Racer_Kind == 2) && t < 120.0) t = t >= 60.0 ? t - 60.0 : 119.0 - t;
    AI_Animation_Times[k] = t;
    if (AI_Animations[k]) AI_Animations[k]->set_time(static_cast<float>(t));
    scene::Frame* frame = AI_Frames[k];
    if (!frame) return true;
    const double lift = Racer_Kind == 1 || Racer_Kind == 2 ? BOARD_LIFT : SKIER_LIFT;
    frame->set_position(scene_root, static_cast<float>(r.pos[0]), static_cast<float>(r.pos[1] + lift),
                        static_cast<float>(r.pos[2]));
    return frame->set_orientation(scene_root, static_cast<float>(r.dir[0]), static_cast<float>(r.dir[1]),
                                  static_cast<float>(r.dir[2]), 0.0f, 1.0f, 0.0f) == scene::ok;
}

// Step 4: the camera circles racer 1, swinging in and out, looking at it;
// the player's racer (which does not move in a demo) goes along with it for
// the event's lines, rings and sky.
bool Fly_Demo_Camera(scene::Frame* scene_root, scene::Frame* camera) {
    if (Demo_Frame_Count >= ORBIT_SWING_STEP) {
        // The radius swings one unit a frame, whatever the frame's length.
        if (Orbit_Growing == 1.0) {
            Orbit_Radius += 1.0;
            if (Orbit_Radius > ORBIT_RADIUS_MAX) Orbit_Growing = 0.0;
        } else {
            Orbit_Radius -= 1.0;
            if (Orbit_Radius < ORBIT_RADIUS_MIN) Orbit_Growing = 1.0;
        }
        Orbit_Angle += ORBIT_TURN_RATE * Frame_Step;
        if (Orbit_Angle >= FULL_TURN) Orbit_Angle -= FULL_TURN;
    }
    const AI_Racer& r = AI_Racers[0];
    double c[3] = {r.pos[0] + Orbit_Radius * std::sin(Orbit_Angle), r.pos[1] + ORBIT_HEIGHT,
                   r.pos[2] - Orbit_Radius * std::cos(Orbit_Angle)};
    Player_Racer_State& p = Player_Racer;
    p.pos_x = c[0];
    p.pos_y = c[1];
    p.pos_z = c[2];
    p.heading = Wrap_Heading(static_cast<int32_t>(std::trunc(Orbit_Angle * HEADING_UNITS_PER_RADIAN)) + 1024);
    p.prev_heading = p.travel_heading = p.heading;

    const Block_Face* face = nullptr;
    double height = 0.0;
    int32_t block = 0;
    if (FINDFACE2_NEAREST(Ground_Blocks, Ground_Block_Count, c[0], c[1], c[2], 1, 0, face, height, block) &&
        height + CAMERA_CLEARANCE > c[1]) {
        c[1] = height + CAMERA_CLEARANCE;
    }
    const float x = static_cast<float>(c[0]), y = static_cast<float>(c[1]), z = static_cast<float>(c[2]);
    if (camera && (camera->set_position(scene_root, x, y, z) != scene::ok ||
                   camera->set_orientation(scene_root, static_cast<float>(-std::sin(Orbit_Angle)), 0.0f,
                                           static_cast<float>(std::cos(Orbit_Angle)), 0.0f, 1.0f,
                                           0.0f) != scene::ok)) {
        return false;
    }
    if (Dark_Course && Light_Frame &&
        Light_Frame->set_position(scene_root, x, static_cast<float>(c[1] + LIGHT_HEIGHT), z) != scene::ok) {
        return false;
    }
    if (Sky_Model_Active && !Dark_Course && Sky_Frame &&
        (Sky_Frame->set_position(scene_root, x, y, z) != scene::ok ||
         Sky_Frame->set_orientation(scene_root, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f) != scene::ok)) {
        return false;
    }
    return true;
}

}  // namespace

int Move_AI_Racers(scene::Viewport*, scene::Frame* scene_root, scene::Frame* camera) {
    const int32_t racers = std::clamp(Game_Options.racer_count, 0, AI_RACER_CAPACITY);

    // 1. The racers ride once the race runs (a demo also calls in phases 1
    // and 2, for the camera). A racer without a path is not in the race.
    if (Mode_Phase != 1 && Mode_Phase != 2) {
        for (int32_t k = 0; k < racers; ++k) {
            if (AI_Racers[k].point_count < 1) continue;
            if (!Move_And_Place(k, scene_root)) {
                Racer_Face_Failure();
                return 0;
            }
        }
    }

    // 2. Finishing times, taken once at the finish-time line.
    for (int32_t k = 0; k < racers; ++k) {
        if (Finish_Times[k] == NOT_FINISHED && AI_Racers[k].point_count > 0 &&
            Past_Finish_Line(Game_Mode, AI_Racers[k].pos)) {
            Finish_Times[k] = Race_Time.minutes * 60000 + Race_Time.milliseconds;
        }
    }

    // 3. speed_1 against a skier or snowboarder.
    if (Game_Mode == MODE_SPEED_1 && (Racer_Kind == 0 || Racer_Kind == 1)) {
        for (int32_t k = 0; k < racers; ++k) {
            AI_Racer& r = AI_Racers[k];
            for (const Skill_Step& step : SPEED_1_SKILL_STEPS) {
                if (r.pos[1] < step.below_y && r.skill < step.up_to) r.skill += 0.01 * Frame_Step;
            }
        }
    }

    // 4. The demo camera.
    if (Demo_Mode && Demo_Frame_Count >= ORBIT_FIRST_STEP && racers > 0 &&
        !Fly_Demo_Camera(scene_root, camera)) {
        Racer_Face_Failure();
        return 0;
    }

    // 5.
    Demo_Frame_Count += 1;
    return 1;
}
