// Race play: the event frames (countdown, clocks, course rules, the end of a
// race), the race display and the crowd applause, and the restart.
#pragma once
#include <cstdint>

// --- race clocks (per race; the race start sets them) ----------------------------
// A clock as the race keeps it: whole minutes and the milliseconds of the
// minute. Time_Left may hold more than 60000 ms after a ring bonus.
struct Race_Clock {
    int32_t minutes;       // whole minutes, 0 and up
    int32_t milliseconds;  // 0..60000 (Time_Left: up to 60000 + a ring bonus)
};

extern uint32_t Phase_Clock;    // ms, timeGetTime of the last phase step; the clocks count from it
extern Race_Clock Race_Time;    // race time since GO
extern Race_Clock Time_Left;    // time left; counts down in the race
extern Race_Clock Par_Time;     // the event's reference time, shown beside the race time
extern int32_t Finish_Time;     // ms, Race_Time at the finish-time line; 0 before
extern int32_t Ring_Passed[3];  // 1 once time-bonus ring k was passed
extern int32_t Finish_Times[4]; // ms, the computer racers' finishing times; 9999999 = not finished
extern int32_t Placing;         // finishing place 1-5, set before the placing screen
extern int32_t Restart_Mode;    // Game_Mode of the last event, for the restart
extern double View_Distance;    // scene units: back plane and culling distance, 800..2000
extern double Spin_Angle;       // radians 0..2 pi: roll of stunt_2's spinning tunnel

// --- the tuning set the countdown writes (per race) --------------------------------
extern double Gravity_Scale;     // take-off gravity factor of the player, 2.0 at load
extern double Speed_Factor;      // multiplies the player's applied speed, 1.0 at load
extern double Throttle_Max;      // sled: full throttle, 25.0 at load
extern double Boost_Pending;     // speed_1: speed factor still to be fed in by the boost pads
extern double AI_Gravity_Scale;  // the computer racers' take-off gravity factor
extern double AI_Speed_Scale;
extern double AI_Heading_Slack;
extern double AI_Steer_Gain;
extern double AI_Steer_Damping;
extern double AI_Pace_Base;      // pace added to the pose pace
extern double AI_Pace_Floor;     // pose below which the pace no longer drops
extern double AI_Pace_Rate;

// --- applause (per race) --------------------------------------------------------------
extern int32_t Applause_On;      // the crowd applause (sound 4) is wanted
extern int32_t Applause_Rising;  // sound 4 was started and fades in
extern int32_t Applause_Fade;    // the applause is to fade out
extern int32_t Bonus_Applause;   // a spin bonus is being applauded
extern uint32_t Bonus_Time;      // ms, Frame_Time of the spin bonus

// Load values of everything above (program start, tests); also frees the
// border and panorama pictures.
void Reset_Race_State();

// The per-race values the race start clears (ring flags, finish records,
// the race-end pair, the player's per-race values, applause bonus).
void Clear_Race_Values();

// The step of the current event, called by the frame cycle: 1 go on, 0 end.
int EVENT_FRAME();

// A clock as the race display writes it: "1:15.23", or "1.05.23" when the
// seconds have one digit. `out` holds at least 32 characters.
void Format_Race_Clock(const Race_Clock& clock, char* out);

// The speed as the race display writes it: "25.0 mph" (with_unit) or "25.0"
// from eff_speed, scaled for the game speed. `out` holds at least 32 characters.
void Format_Race_Speed(double eff_speed, int32_t game_speed, bool with_unit, char* out);

int Update_Applause();
int Draw_Race_Display();

// Restarts the last event (Restart_Mode) from its first phase: the "Y" key
// on the game-over screen, or a demo (Demo_Mode set) after its time-out.
// Returns 1, or 0 after a failure was shown or reported.
int Restart_Race();

// Gives back the computer racers' models and loads those of the current
// Racer_Kind (any other kind: the skier, and Racer_Kind becomes 0). 1 or 0.
int Reload_Racer_Models();
