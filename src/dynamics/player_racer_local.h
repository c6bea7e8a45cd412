// Local to the player's racer step: the pieces of one Move_Player_Racer call
// kept in their own files (input and steering, ground tests, placement).
#pragma once
#include <cstdint>

#include "dynamics/dynamics.h"
#include "dynamics/racer_local.h"
#include "input/input.h"
#include "scene/scene.h"

// What one call of the step carries from piece to piece.
struct Racer_Step {
    double dt;                   // Frame_Step
    scene::Frame* scene_root;
    scene::Frame* camera;
    bool joystick_read = false;  // the joystick is read at most once per step
    Joystick_Reading joystick{};
    bool have_normal = false;    // the ground normal of this step is known
    Block_Vertex normal{};       // vertex-0 normal of the ground face
    double slope = 0.0;          // radians, asin(-normal.z)
    int32_t deflection = 0;      // deflection counter: 200 per wall try, 100 per edge try
    int32_t deflect_sign = -1;   // the next deflection turns right (-) or left (+)
    bool sound_failed = false;   // a sound stop failed (reported); the step fails at its end
};

// Steps of the racer as ok/failed: failure has been reported already.
enum class Step_Result { go_on, restart_move, ended, failed };

// The joystick reading of this step (read on first use).
const Joystick_Reading& Step_Joystick(Racer_Step& step);
// Key state polled for the race: held down now.
bool Key_Held(int key);
bool Key_Held(int key, int other);

// Step 2: the snowboarder's spin in the air.
void Spin_In_Air(Racer_Step& step);
// Step 4: the post-crash wobble, or steering by kind.
void Wobble_Or_Steer(Racer_Step& step);
// Step 5: crouch, tuck, pole push and the carving sound. False on a sound failure.
bool Crouch_Tuck_Push(Racer_Step& step);

// Step 13: gates, zones, trees, walls, deflection and the ground search.
// go_on (continue with the height), restart_move (redo the move from the
// radians), failed.
Step_Result Ground_Tests(Racer_Step& step, double& ground_height);

// Step 15 and the placement in the air. False after the "CANNOT GET FACE" failure.
bool Place_Racer_View(Racer_Step& step, bool in_air);

// Sound helpers: a missing slot does nothing. Stop and volume failures are
// reported and return false; frequency and play results are ignored.
bool Stop_Slot(int32_t slot);
bool Set_Slot_Volume(int32_t slot, int32_t volume);
void Set_Slot_Frequency(int32_t slot, int32_t hz);
// Plays the next of the three crash sounds (10, 11, 12 in turn).
void Play_Crash_Sound();
