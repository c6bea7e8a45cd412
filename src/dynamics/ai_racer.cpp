// Move_AI_Racer and Reset_AI_Racer: one computer racer riding its recorded
// path.
//
// A step, in order: the slope speed and the pace of the racer's pose; the
// move along the path's polyline; the ramp check (a ramp face under the
// racer), take-off, flight with the snowboarder's spin and the air poses,
// landing; the model's direction from the ground face and the path heading;
// the look ahead along the path that chooses the tuck, the upright pose or a
// steering lean. The racers collide with nothing, nor with the player.
#include <cmath>

#include "dynamics/dynamics.h"
#include "dynamics/racer_local.h"
#include "menu/menu.h"
#include "race/race.h"
#include "shell/failure.h"
#include "shell/shell.h"

namespace {

constexpr double HEADING_UNITS_PER_RADIAN = 651.8986469044;  // 4096 / 2 pi

// Animation times of the models.
constexpr double POSE_UPRIGHT = 120.0;
constexpr double POSE_TUCK = 134.0;      // full tuck, also the landing pose
constexpr double POSE_AIR_FIRST = 136.0; // the air poses start here
constexpr double POSE_TRICK_SPAN = 30.0; // each snowboard trick holds 30 time units
constexpr double POSE_SLED_AIR_MAX = 164.0;

constexpr int32_t LEAN_STRAIGHT = 60;
constexpr int32_t LEAN_MAX = 119;

// Above the steepest slope's speed (the downhill table's last entry) the
// racer brakes hard, and the debug line says so.
constexpr int UPRIGHT_LIMIT_ENTRY = 23;
constexpr int MAX_UPRIGHT_TEXT_Y = 400;

// --- tables ---------------------------------------------------------------------------

// Take-off speeds by ramp: on the stunt courses each ramp is flown at the speed
// its landing was laid out for; in the tunnel every ramp alike.
struct Takeoff_Speeds {
    int32_t mode;
    int32_t ramps;       // entries below; 0: every ramp at entry 0
    double board[13];    // skier and snowboarder
    double sled[13];
};
constexpr Takeoff_Speeds TAKEOFF_SPEEDS[] = {
    {MODE_STUNT_1, 10, {19, 10, 10, 21, 17, 14, 19, 17, 13, 20}, {23, 13, 13, 24, 20, 19, 23, 21, 18, 23}},
    {MODE_STUNT_2, 13, {20, 17, 20, 18, 23, 17, 14, 14, 15, 21, 18, 18, 21},
     {27, 22, 27, 27, 29, 26, 25, 24, 25, 29, 27, 27, 27}},
    {MODE_TUNNEL_1, 0, {28.5}, {30.0}},
};

// A snowboarder's spin in the air, heading units per step, by ramp; 0 = no spin.
struct Spin_Rates {
    int32_t mode;
    double others;  // ramps not listed
    struct {
        int32_t ramp;
        double rate;
    } listed[6];
};
constexpr Spin_Rates SPIN_RATES[] = {
    {MODE_STUNT_1, 100, {{1, 140}, {2, 110}, {3, 0}, {4, 150}, {8, 150}}},
    {MODE_SPEED_1, 160, {{3, 170}, {4, 180}, {5, 130}}},
    {MODE_STUNT_2, 0, {{1, 140}, {2, 120}, {5, 150}, {6, 140}, {7, 140}, {10, 170}}},
    {MODE_SLALOM_1, 100, {{2, 130}, {3, 120}, {4, 120}, {5, 130}}},
    {MODE_TUNNEL_1, 0, {{1, 100}, {2, 100}}},
};

// The skills of racers 1..4 when an event is raced again.
struct Skill_Row {
    int32_t mode;
    double skill[AI_RACER_CAPACITY];
};
constexpr Skill_Row RESTART_SKILLS[] = {
    {MODE_STUNT_1, {1.0, 1.05, 1.0, 1.0}},  {MODE_SPEED_1, {1.05, 1.05, 1.02, 1.0}},
    {MODE_STUNT_2, {1.03, 0.99, 1.0, 0.97}}, {MODE_SLALOM_1, {1.0, 1.0, 1.0, 1.0}},
    {MODE_TUNNEL_1, {1.3, 1.3, 1.3, 1.3}},
};

// The air trick each racer starts with (advanced at every take-off).
constexpr int32_t START_TRICKS[AI_RACER_CAPACITY] = {1, 2, 0, 1};

// --- path walking -------------------------------------------------------------------

// The point after `index`. On stunt_1 a path laid out for two laps jumps on
// its second lap from point 1277 to 2220 and from its end back to point 0,
// and on the first lap from point 7220 back to point 0 (starting lap 2);
// `jumped` tells such a jump. Returns -1 at the end of the path: no point is
// ever read past the last one.
int32_t Next_Path_Index(int32_t& lap, int32_t index, int32_t point_count, bool& jumped) {
    int32_t next = index + 1;
    jumped = false;
    if (Game_Mode == MODE_STUNT_1) {
        if (lap == 2) {
            if (next == 1277) {
                next = 2220;
                jumped = true;
            } else if (next == point_count) {
                next = 0;
                jumped = true;
            }
        } else if (next == 7220) {
            next = 0;
            lap += 1;
            jumped = true;
        }
    }
    return next < point_count ? next : -1;
}

// Step 2: `d` units along the path. False when the racer stands at the last
// point of its path.
bool Move_Along_Path(const Path_Point* path, AI_Racer& r, double d) {
    for (;;) {
        int32_t lap = r.lap;
        bool jumped;
        const int32_t next = Next_Path_Index(lap, r.path_index, r.point_count, jumped);
        if (next < 0) return false;
        if (jumped) {
            // A lap jump ends the move at the point jumped to.
            r.lap = lap;
            r.path_index = next;
            r.pos[0] = path[next].x;
            r.pos[2] = path[next].z;
            return true;
        }
        const double dx = path[next].x - r.pos[0];
        const double dz = path[next].z - r.pos[2];
        const double distance = std::hypot(dx, dz);
        if (d <= distance) {
            if (distance > 0.0) {
                r.pos[0] += dx * d / distance;
                r.pos[2] += dz * d / distance;
            }
            return true;
        }
        d -= distance;
        r.path_index = next;
        r.pos[0] = path[next].x;
        r.pos[2] = path[next].z;
    }
}

// The model's turn about the ground normal, radians, for the angle
// a = path heading + 1024: a path heading of 3072 (down -z) is no turn.
double Model_Turn(double a) {
    a = std::fmod(a, 4096.0);
    if (a < 0.0) a += 4096.0;
    return a == 0.0 ? 0.0 : (4096.0 - a) / HEADING_UNITS_PER_RADIAN;
}

// Step 6: the ground normal of the face under the racer and the model's
// direction: level with the slope, turned to the heading of the path point.
// False when there is no face or the direction cannot be turned.
bool Turn_To_Path(const Path_Point* path, AI_Racer& r) {
    if (!r.face) return false;
    const Block_Vertex& n = r.face->normal;
    r.normal[0] = n.x;
    r.normal[1] = n.y;
    r.normal[2] = n.z;
    double nz = n.z;
    if (nz > 1.0) nz = 1.0;
    if (nz < -1.0) nz = -1.0;
    const double slope = std::asin(0.0 - nz);
    const scene::Vector level{0.0f, static_cast<float>(std::sin(slope)), static_cast<float>(std::cos(slope))};
    const double theta = Model_Turn(path[r.path_index].heading + 1024.0);
    scene::Vector dir;
    if (scene::vector_rotate(dir, level, {n.x, n.y, n.z}, static_cast<float>(theta)) != scene::ok) return false;
    r.dir[0] = dir.x;
    r.dir[1] = dir.y;
    r.dir[2] = dir.z;
    return true;
}

// --- speed, flight, poses -----------------------------------------------------------------

// Step 1 on the ground: the slope carries the racer toward its table speed;
// uphill it brakes.
void Slope_Speed(AI_Racer& r, double dt) {
    const int32_t a = Slope_Degrees(std::fabs(r.dir[1]));
    if (r.dir[1] >= 0.0) {
        const double target = Downhill_Speed[a];
        if (r.speed >= target) {
            if (r.speed > Downhill_Speed[UPRIGHT_LIMIT_ENTRY]) {
                r.speed -= 0.5 * dt;
                Show_Diagnostic_Line(MAX_UPRIGHT_TEXT_Y, "MAX UPRIGHT PASSED");
            }
            if (r.speed - target < 0.001 * dt) r.speed = target;
            else r.speed -= 0.001 * dt;
        } else {
            r.speed = std::fmin(target, r.speed + 0.5 * dt);
        }
    }
    if (r.dir[1] < 0.0 && r.speed > 4.0) r.speed -= Uphill_Deceleration[a] * dt;
}

// Step 4: leaving a ramp.
void Take_Off(AI_Racer& r, double v) {
    r.jump_count += 1;
    r.trick = (r.trick + 1) % 3;
    const double table = AI_Takeoff_Speed(Game_Mode, Racer_Kind, r.jump_count);
    r.jump_speed = table > 0.0 ? table : v;
    double ny = r.normal[1];
    if (ny > 1.0) ny = 1.0;
    if (ny < -1.0) ny = -1.0;
    r.vert_speed = std::cos(std::asin(ny)) * r.jump_speed;
    // Drop-off lips: the racer leaves them going down.
    if (Game_Mode == MODE_SPEED_1 || (Game_Mode == MODE_SLALOM_1 && r.jump_count <= 2)) r.vert_speed = -4.0;
    if (Game_Mode == MODE_STUNT_2 && r.jump_count == 2) r.vert_speed = -5.0;
    r.gravity = Takeoff_Gravity(AI_Gravity_Scale, r.jump_speed);
    r.airborne = 1;
    r.on_ramp = 0;
}

// The tuck: the pose creeps toward the full tuck (not while a demo holds it).
double Tuck(AI_Racer& r, double dt) {
    if (r.pose != POSE_TUCK && !(Demo_Mode && Demo_Hold)) r.pose = std::fmin(POSE_TUCK, r.pose + AI_Pace_Rate * dt);
    return r.pose;
}

// In the air: the snowboarder spins, and each kind goes through its air poses.
double Pose_In_Air(AI_Racer& r, int32_t k, double dt) {
    if (Racer_Kind == 1) {
        const double rate = AI_Spin_Rate(Game_Mode, r.jump_count);
        if (rate > 0.0) {
            AI_Spin[k] = std::fmod(AI_Spin[k] + rate * dt, 4096.0);
            // heading holds the path heading + 2048.
            const double theta = Model_Turn(r.heading - 1024.0 + AI_Spin[k]);
            r.dir[0] = std::sin(theta);
            r.dir[2] = std::cos(theta);
        }
        // Down through the crouch, then the trick of this jump.
        const double trick_start = POSE_AIR_FIRST + POSE_TRICK_SPAN * r.trick;
        if (r.pose < POSE_AIR_FIRST) {
            r.pose -= 8.0 * dt;
            if (r.pose < POSE_UPRIGHT) r.pose = trick_start;
        } else {
            r.pose = std::fmin(trick_start + POSE_TRICK_SPAN - 1.0, r.pose + 4.0 * dt);
        }
        return r.pose;
    }
    if (Racer_Kind == 2) {
        if (r.pose < POSE_AIR_FIRST) {
            r.pose -= 4.0 * dt;
            if (r.pose < POSE_UPRIGHT) r.pose = POSE_AIR_FIRST;
        } else {
            r.pose = std::fmin(POSE_SLED_AIR_MAX, r.pose + 4.0 * dt);
        }
        return r.pose;
    }
    return Tuck(r, dt);
}

// Step 7: the lean toward the next bend, from the heading change of the
// path's next point beyond the slack.
double Steer(const Path_Point* path, AI_Racer& r) {
    const int32_t next = r.path_index + 1 < r.point_count ? r.path_index + 1 : r.path_index;
    double d = path[next].heading - path[r.path_index].heading;
    if (std::fabs(d) <= AI_Heading_Slack) d = 0.0;
    else d -= d > 0.0 ? AI_Heading_Slack : -AI_Heading_Slack;
    const double t = std::fmin(LEAN_MAX, std::fmax(0.0, d * AI_Steer_Gain + LEAN_STRAIGHT));
    const double target = LEAN_MAX - t;
    double step = std::fabs(target - r.lean);
    step = step >= 4.0 ? step / AI_Steer_Damping : step / 2.0;
    if (target < r.lean) {
        r.lean = r.lean < step ? 0 : static_cast<int32_t>(std::trunc(r.lean - step));
    } else if (target > r.lean) {
        r.lean = r.lean > LEAN_MAX - step ? LEAN_MAX : static_cast<int32_t>(std::trunc(r.lean + step));
    }
    return r.lean;
}

// Step 7: looks ahead along the path as far as the racer's speed and pose
// reach. No sharp bend within reach: tuck. A sharp bend close by (or the
// racer already upright): stand up and lean into it. A sharp bend farther
// on: rise toward upright.
double Pose_And_Lean(const Path_Point* path, AI_Racer& r, double v, double pace, double dt) {
    double look = r.pose == POSE_UPRIGHT ? AI_Speed_Scale * r.speed : r.speed * pace * ((r.pose - POSE_UPRIGHT) + 1.0);
    double walked = 0.0;
    int32_t lap = r.lap;
    int32_t i = r.path_index;
    double x = r.pos[0], z = r.pos[2];
    bool sharp = false;
    for (int32_t points = 0; points < r.point_count; ++points) {
        bool jumped;
        const int32_t j = Next_Path_Index(lap, i, r.point_count, jumped);
        if (j < 0) break;  // the path ends within reach
        const double segment = std::hypot(path[j].x - x, path[j].z - z);
        if (look <= segment) break;
        look -= segment;
        walked += segment;
        if (std::fabs((path[j].heading + 2048.0) - (path[i].heading + 2048.0)) > AI_Heading_Slack) {
            sharp = true;
            break;
        }
        i = j;
        x = path[j].x;
        z = path[j].z;
    }
    if (!sharp) return Tuck(r, dt);
    if (walked < v || r.pose == POSE_UPRIGHT) {
        r.pose = POSE_UPRIGHT;
        if (Demo_Mode) Demo_Hold = 0;
        return Steer(path, r);
    }
    if (Demo_Mode) Demo_Hold = 1;
    r.pose = std::fmax(POSE_UPRIGHT, r.pose - AI_Pace_Rate * dt);
    return r.pose;
}

}  // namespace

double AI_Takeoff_Speed(int32_t mode, int32_t kind, int32_t n) {
    for (const Takeoff_Speeds& row : TAKEOFF_SPEEDS) {
        if (row.mode != mode) continue;
        const double* speeds = kind == 2 ? row.sled : row.board;
        if (row.ramps == 0) return speeds[0];
        return n >= 1 && n <= row.ramps ? speeds[n - 1] : 0.0;
    }
    return 0.0;
}

double AI_Spin_Rate(int32_t mode, int32_t n) {
    for (const Spin_Rates& row : SPIN_RATES) {
        if (row.mode != mode) continue;
        for (const auto& entry : row.listed) {
            if (entry.ramp != 0 && entry.ramp == n) return entry.rate;
        }
        return row.others;
    }
    return 0.0;
}

double Restart_AI_Skill(int32_t mode, int32_t k) {
    if (k < 0 || k >= AI_RACER_CAPACITY) return 1.0;
    for (const Skill_Row& row : RESTART_SKILLS) {
        if (row.mode == mode) return row.skill[k];
    }
    return 1.0;
}

int Move_AI_Racer(const Path_Point* path, AI_Racer& r, int32_t k, double& animation_time) {
    const double dt = Frame_Step;

    // 1. This step's speed: the flight speed, or the slope speed at the pace
    // of the pose (a deeper tuck is faster) and the racer's skill.
    const double pace = (std::fmax(r.pose, AI_Pace_Floor) - POSE_UPRIGHT) / 15.0 + AI_Pace_Base;
    double v;
    if (r.airborne) {
        v = r.jump_speed;
    } else {
        Slope_Speed(r, dt);
        const float carried = r.normal[1] * static_cast<float>(r.speed * pace);
        v = carried * r.skill;
    }

    // 2. Along the path; at its end the racer stands upright.
    if (!Move_Along_Path(path, r, v * dt)) {
        animation_time = POSE_UPRIGHT;
        return 1;
    }

    // 3 to 5. Ramp, take-off, ground or flight; a landing looks for a ramp again.
    for (;;) {
        const Block_Face* face = nullptr;
        double height = 0.0;
        int32_t block = 0;
        if (FINDFACE2_NEAREST(Jump_Blocks, Jump_Block_Count, r.pos[0], r.pos[1], r.pos[2], 0, 0, face, height,
                              block)) {
            r.on_ramp = 1;
            r.airborne = 0;
            r.face = face;
            r.pos[1] = height - 0.5;
            break;
        }
        if (r.on_ramp) Take_Off(r, v);
        if (!r.airborne) {
            if (FINDFACE2(r.pos[0], r.pos[2], 0, face, height)) {
                r.pos[1] = height;
                r.face = face;
            }
            break;
        }
        r.pos[1] += Flight_Rise(r.vert_speed, r.gravity, dt);
        double ground = r.pos[1];
        if (FINDFACE2(r.pos[0], r.pos[2], 0, face, height)) ground = height;
        if (ground < r.pos[1]) {
            animation_time = Pose_In_Air(r, k, dt);
            return 1;
        }
        r.pos[1] = ground;
        r.airborne = 0;
        r.on_ramp = 0;
        r.pose = POSE_TUCK;
        AI_Spin[k] = 0.0;
    }

    // 6. Level with the ground, facing along the path.
    if (!Turn_To_Path(path, r)) return 0;

    // 7, 8.
    animation_time = Pose_And_Lean(path, r, v, pace, dt);
    r.heading = path[r.path_index].heading + 2048;
    return 1;
}

int Reset_AI_Racer(int32_t k, double skill) {
    AI_Racer& r = AI_Racers[k];
    const Path_Point* path = AI_Paths[k];
    r.lap = 1;
    r.path_index = 0;
    r.pos[0] = path[0].x;
    r.pos[1] = path[0].y;
    r.pos[2] = path[0].z;
    r.dir[0] = 0.0;
    r.dir[1] = 0.0;
    r.dir[2] = -1.0;
    r.heading = 2048;
    r.lean = LEAN_STRAIGHT;
    r.pose = POSE_UPRIGHT;
    r.speed = 2.0;
    r.on_ramp = 0;
    r.airborne = 0;
    r.jump_count = 0;
    r.trick = START_TRICKS[k];
    r.skill = skill;
    AI_Spin[k] = 0.0;

    const Block_Face* face = nullptr;
    double ground = 0.0;
    if (!FINDFACE2(r.pos[0], r.pos[2], 0, face, ground)) {
        Show_Diagnostic_Message("A failure occured while building the scene.\n");
        return 0;
    }
    r.pos[1] = ground;
    r.face = face;
    if (!Turn_To_Path(path, r)) {
        Show_Diagnostic_Message("A failure occured while building the scene.\n");
        return 0;
    }
    return 1;
}
