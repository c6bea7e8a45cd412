// The application shell: game modes, the main loop, the frame cycle and its
// timing. Program-wide state with the names the rest of the game uses.
#pragma once
#include <cstdint>

// --- mode state (whole run) -------------------------------------------------
extern int32_t Game_Mode;   // 0 menu; 1, 3-6 events; 100 game over; 101 exit; 104 placing; 9999 quitting
extern int32_t Mode_Phase;  // step inside the mode or page; 1 = just entered
extern int32_t App_Active;  // 1 while the game is the active application

// Game_Mode values.
constexpr int32_t MODE_MENU = 0;
constexpr int32_t MODE_STUNT_1 = 1;
constexpr int32_t MODE_SPEED_1 = 3;
constexpr int32_t MODE_STUNT_2 = 4;
constexpr int32_t MODE_SLALOM_1 = 5;
constexpr int32_t MODE_TUNNEL_1 = 6;
constexpr int32_t MODE_GAME_OVER = 100;
constexpr int32_t MODE_EXIT_SCREEN = 101;
constexpr int32_t MODE_PLACING = 104;
constexpr int32_t MODE_QUITTING = 9999;

// True for the five event modes.
bool Is_Event_Mode(int32_t mode);

// Writes the triple that every change of page or mode writes.
void Set_Mode(int32_t mode, int32_t page, int32_t phase);

// --- frame timing (whole run; the restart resets the marked ones) -----------
extern uint32_t Frame_Time;          // ms, time stamp of this pass of the frame cycle
extern uint32_t Previous_Frame_Time; // ms, Frame_Time of the previous pass
extern uint32_t Frame_Delta;         // ms since the previous pass
extern double Frame_Step;            // motion step of this frame (1.0 at start)
extern uint32_t Step_Base_Time;      // ms of the last step measurement; restart: 0
extern uint32_t Step_Sum;            // ms summed in the current window; restart: 0
extern int32_t Step_Countdown;       // frames left in the window; 5 at start, never reset
extern int32_t Race_Frame_Count;     // frames flipped by the frame cycle; restart: 0
extern int32_t Viewport_Dirty;       // 1 after the primary surface was restored

// Step measurement (frame cycle step 3): sets Frame_Step from Frame_Time.
void Measure_Frame_Step();

// What the race restart resets.
void Reset_Frame_Timing_For_Restart();

// Everything above back to its start value (program start, tests).
void Reset_Shell_State();

// --- the loop -------------------------------------------------------------------
// The frame cycle: returns 1 to go on, 0 to end the program.
int Frame_Cycle();

// One pass of the main loop after the messages were drained: the frame cycle
// when due, then the step of the current mode. Returns LOOP_GO_ON, or how the
// program must end.
enum Loop_Result { LOOP_GO_ON = 0, LOOP_CYCLE_FAILED = 1, LOOP_STEP_FAILED = 2 };
Loop_Result Main_Loop_Pass();

// The whole program from window creation to the quit message. Returns the
// process exit status: 0 when the player ended the game, non-zero on failure.
int Run_Game();

// The window procedure, the start-up and the steps the main loop calls.
intptr_t Window_Proc(uint32_t id, uintptr_t wparam, intptr_t lparam);
