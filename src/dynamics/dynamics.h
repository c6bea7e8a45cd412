// Racer dynamics: ground queries, the player's racer, the computer racers.
#pragma once
#include <cstdint>
#include <string>

#include "course/course.h"
#include "data/data.h"
#include "scene/scene.h"

namespace scene {
class AnimationSet;
}  // namespace scene

// --- race-end pair (per race) ------------------------------------------------
extern int32_t Race_Over;      // the race has ended (time out, Escape)
extern int32_t Racer_Stopped;  // the player's racer is stopped for good

// Per race frame, after the render: 1 go on, 0 end.
int Move_AI_Racers(scene::Viewport* viewport, scene::Frame* scene_root, scene::Frame* camera);
int Move_Player_Racer(scene::Viewport* viewport, scene::Frame* scene_root, scene::Frame* camera);

// --- the player's racer (per race; the builder and the restart set the start) --
struct Player_Racer_State {
    double pos_x, pos_y, pos_z;     // eye position; on the ground: ground + 7 - crouch
    double prev_x, prev_y, prev_z;  // position before the last horizontal move
    double fwd_x, fwd_y, fwd_z;     // unit viewing direction
    double up_x, up_y, up_z;        // up vector of the start pose, (0, 1, 0)
    int32_t heading;                // facing, 0..4095 (4096 = full turn)
    int32_t prev_heading;           // heading at the start of the step
    int32_t travel_heading;         // direction of motion, trails heading
    int32_t takeoff_heading;        // heading at the last take-off
    double speed;                   // base speed, units per frame step
    double prev_speed;
    double eff_speed;               // speed applied this step
    double throttle;                // sled: -4.0 .. Throttle_Max
    double slope_boost;             // sled: slope contribution
    double crouch;                  // crouch depth 0..4, lowers the eye and the body band
    double tuck;                    // speed multiplier 1..2
    int32_t turn_right, turn_left;  // key turn rates, heading units per step
    double steer_right, steer_left; // sled key steering ramps 0..1
    int32_t crouch_key, push_key;   // inputs sampled this step
    int32_t pushing;                // pole push in progress
    double push_time;               // its progress 0..1.5
    int32_t push_sound, crash_sound;  // rotation counters 1..3
    int32_t airborne;
    int32_t on_ramp;
    int32_t hit_flag;
    double vert_speed, gravity;     // flight: units per step, decrement per step
    int32_t spin_total;             // heading units turned since take-off
    int32_t wobble_active;
    double wobble_time, wobble_flip;
    const Block_Face* ground_face;  // last ground face found, or null
    double ground_y;                // its height under the racer
    int32_t ground_known;           // the first ground face has been found
    int32_t zone_sound_on, slow_sound_on;
    int32_t band_used[4];
    int32_t gate_passed[38], gate_missed[38];
    float velocity[3];
};
extern Player_Racer_State Player_Racer;

// --- the player's racer: values beside the record --------------------------------
// The blend of the view towards a new ground slope over five steps (per race).
struct Racer_Smoothing {
    float target_up[3];     // up of the ground under the racer this step
    float last_up[3];       // the target up the blend started from
    float smoothed_up[3];   // up the view turns about
    float up_step[3];       // per-step change of smoothed_up while blending
    float target_dir[3];    // straight ahead along the ground, before the heading turn
    float smoothed_dir[3];
    float dir_step[3];
    int32_t counter;        // blend steps done, 0..5; 5 = no blend pending
    int32_t initialised;    // the first step took the slope without blending
};
extern Racer_Smoothing Player_Smoothing;
extern int32_t Engine_Frequency;       // Hz, sled engine (sound 21): 22050 at rest .. 38050 at full throttle
constexpr int32_t Hiss_Frequency = 20000;  // Hz, the ski hiss (sound 5)

// Slope tables, indexed by whole degrees of slope (0..22; the downhill table
// has a 24th entry, the computer racers' upright speed limit).
extern const double Downhill_Speed[24];       // units per step: the speed the slope carries a racer to
extern const double Uphill_Deceleration[23];  // units per step per step

// A heading brought back into 0..4095 by one turn either way.
int32_t Wrap_Heading(int32_t heading);
// Heading (4096-unit circle) -> radians for the view rotation: 1024 is 0.
double Heading_Radians(int32_t heading);
// Flight gravity at take-off: scale x (1 - (trunc(v) - 1) / v), at least 0.2.
double Takeoff_Gravity(double scale, double eff_speed);

// The per-race values of the player's racer the race start clears.
void Clear_Player_Racer_Values();

// Puts the player's racer and the camera at a start: the eye's position, the
// viewing direction and the three headings. Returns false when the camera
// could not be placed (the caller reports it); the racer is placed first.
bool Put_Player_At(const double position[3], const double direction[3], int32_t heading);

// --- course rules the queries read ------------------------------------------------
extern int32_t Final_Stretch;    // 1 once the racer is in the last section of the course
extern int32_t On_Slow_Surface;  // the last ramp/ground search chose a slow face

// --- the computer racers ------------------------------------------------------------
constexpr int32_t AI_RACER_CAPACITY = 4;

struct AI_Racer {
    int32_t lap;          // stunt_1: 1 at the start, 2 on the second pass
    int32_t path_index;   // last path point reached
    int32_t point_count;  // points of the racer's path
    double pos[3];        // x, y, z; y is the ground height
    double dir[3];        // model direction
    int32_t heading;      // path heading + 2048
    int32_t lean;         // steering pose 0..119, 60 straight
    double pose;          // animation time when 120 or more
    double speed;
    const Block_Face* face;  // ground or ramp face under the racer
    float normal[3];         // vertex-0 normal of `face`
    int32_t on_ramp, airborne;
    double jump_speed, vert_speed, gravity;
    int32_t jump_count;   // ramps taken since the start
    int32_t trick;        // air trick variant 0..2
    double skill;         // per-event speed factor
};
extern AI_Racer AI_Racers[AI_RACER_CAPACITY];
extern Path_Point AI_Paths[AI_RACER_CAPACITY][VIEW_PATH_POINTS];
extern scene::Frame* AI_Frames[AI_RACER_CAPACITY];                // racer k's frame, or null
extern scene::AnimationSet* AI_Animations[AI_RACER_CAPACITY];     // racer k's model, or null
extern double AI_Animation_Times[AI_RACER_CAPACITY];              // animation time of the model

extern Path_Point Demo_Path[DEMO_PATH_POINTS];  // stunt_1 demo run
extern int32_t Demo_Point_Count;                // points stored
extern int32_t Demo_Point;                      // current point

extern double AI_Spin[AI_RACER_CAPACITY];  // heading units 0..4095: a snowboarder's turn in the air
extern int32_t Demo_Frame_Count;  // steps of Move_AI_Racers since the race start
extern int32_t Demo_Hold;         // demo: the rival keeps its pose while a sharp turn lies ahead
// The demo camera circles computer racer 1 (the restart sets the start values).
extern double Orbit_Angle;    // radians 0..2 pi around the racer
extern double Orbit_Radius;   // scene units, swings between 30 and 80
extern double Orbit_Growing;  // 1.0 while the radius grows, 0.0 while it shrinks

// Start values of the racer state above (program start, tests).
void Reset_Racer_State();

// One computer racer's step along its path (`k` 0..3 is the racer): speed,
// the move, ramps, flight and landing, the model's direction, pose and lean.
// Returns 1 with the model's animation time (0..119 a steering lean, 120
// upright, 134 full tuck, 136..225 the air tricks), or 0 when the ground face
// under the racer is unknown or its direction cannot be turned.
int Move_AI_Racer(const Path_Point* path, AI_Racer& racer, int32_t k, double& animation_time);

// Computer racer k (0..3) back at the first point of its path with its start
// values and `skill`, standing on the ground there and facing along the path.
// Returns 1, or 0 after "A failure occured while building the scene." when
// there is no ground under that point.
int Reset_AI_Racer(int32_t k, double skill);

// The skill the restart gives computer racer k (0..3) in event mode `mode`
// (the course builders have their own table in the course catalogue).
double Restart_AI_Skill(int32_t mode, int32_t k);

// The take-off speed of ramp n (1, 2, ...) in event mode `mode` for the kind of
// racer, or 0.0 where the table has none (the racer keeps its speed).
double AI_Takeoff_Speed(int32_t mode, int32_t kind, int32_t n);
// A snowboarder's spin rate in the air after ramp n, heading units per step;
// 0.0 for no spin.
double AI_Spin_Rate(int32_t mode, int32_t n);

// --- the computer racers' models (per course: the builder loads them, the
// restart reloads them when the racer kind changes) ------------------------------
// A new Racer_Root_Frame under the scene root: 1, or 0 after the 3D report.
int Make_Racer_Root_Frame();
// Racer k's model `file` (a game file name) as an animation set on a new
// frame under Racer_Root_Frame, parked at (741, 521, 4266) in its waiting
// pose. Returns 1, or 0 after the 3D report (and a line naming the file).
int Load_AI_Racer_Model(int32_t k, const char* file);
// The model file of computer racer k (1-4) of the current Racer_Kind in
// `folder` ("stunt_1\\skier_1o.X", "...\\sb1_o.X", "...\\sm1_o.X"); any other
// kind is set back to the skier.
std::string AI_Racer_Model_File(const char* folder, int32_t k);
// Takes every racer's model, its frame and Racer_Root_Frame out of the scene
// and gives them back.
void Release_AI_Racer_Models();

// --- ground and wall queries ---------------------------------------------------------
// Height of the triangle A, B, C (ordered as FINDFACE2 orders them) at (x, z).
// Returns 1, or 0 (after the on-screen message) when both crossings of the
// line z = const lie at one x but at different heights.
int FIND_Y(double x, double z, const Block_Vertex& A, const Block_Vertex& B,
           const Block_Vertex& C, double& height);

// The highest Ground_Blocks face under (x, z) among the blocks whose query_set
// is 1 (selector 1) or 0 (any other selector). Returns 1 with the face and its
// height, or 0 when nothing covers the point or a fault stopped the search.
int FINDFACE2(double x, double z, int32_t selector, const Block_Face*& face, double& height);

// The face under (x, z) whose height lies nearest y, over `count` blocks of
// `list` (selector 1: only those in the scene); window 1 keeps only faces whose
// vertex heights reach the racer's body (ramp search). On success sets
// On_Slow_Surface from the chosen face and returns 1 with the face, its height
// and the index of its block; 0 leaves everything as it was.
int FINDFACE2_NEAREST(const Face_Block* list, int32_t count, double x, double y, double z,
                      int32_t selector, int32_t window, const Block_Face*& face, double& height,
                      int32_t& block);

// One motion step's swept body: the samples from the previous position to the new.
struct Collision_Sample {
    double x, y, z;  // y unused
};
constexpr int32_t COLLISION_PATH_CAPACITY = 100;
extern Collision_Sample Collision_Path[COLLISION_PATH_CAPACITY];
extern int32_t Collision_Path_Total;  // samples in Collision_Path, 1..100

// Fills Collision_Path with samples 2.0 apart from the previous to the new
// position (at most 99 and the new position; a longer step draws a warning).
void Build_Collision_Path(double prev_x, double prev_z, double new_x, double new_z);

// The x/z extent of one motion step.
struct Path_Box {
    double min_x, max_x, min_z, max_z;
};
Path_Box Collision_Path_Box(double prev_x, double prev_z, double new_x, double new_z);

// What a wall or gate test hit.
struct Wall_Hit {
    const Block_Face* face;
    int32_t block;          // index of the block in the list searched
    uint32_t tag;           // the face's surface tag
    int32_t restart_index;  // sample the racer is put back to: always 0 (the previous position)
};

// Walls along the path: whether the body swept along `path` (racer's new
// position x, y, z) touches a face of `count` blocks of `list` (selector 1:
// only those in the scene); check_band 1 limits the test to the body's height.
// Examining a stopping-wall face clears `bounce`. Returns 1 with `hit` filled.
int FINDFACE2_WALL(const Face_Block* list, int32_t count, double x, double y, double z,
                   int32_t selector, const Path_Box& path_box, const Collision_Sample* path,
                   int32_t path_count, int32_t& bounce, int32_t check_band, Wall_Hit& hit);

// The same on slalom gate blocks; in the slalom event a gate-entry face wins
// over every other gate face met in the same step.
int FINDFACE2_GATE(const Small_Face_Block* list, int32_t count, double x, double y, double z,
                   int32_t selector, const Path_Box& path_box, const Collision_Sample* path,
                   int32_t path_count, int32_t& bounce, int32_t check_band, Wall_Hit& hit);

// Whether the swept body at eye height y touches the box of a tree in the
// scene. Returns 1 (restart index 0) or 0.
int FIND_TREE(const Sprite* trees, int32_t count, double y, const Path_Box& path_box,
              const Collision_Sample* path, int32_t path_count, int32_t& restart_index);
