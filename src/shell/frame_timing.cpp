#include "menu/menu.h"
#include "shell/shell.h"

uint32_t Frame_Time;
uint32_t Previous_Frame_Time;
uint32_t Frame_Delta;
double Frame_Step = 1.0;
uint32_t Step_Base_Time;
uint32_t Step_Sum;
int32_t Step_Countdown = 5;
int32_t Race_Frame_Count;
int32_t Viewport_Dirty;

void Measure_Frame_Step() {
    uint32_t elapsed;
    if (Race_Frame_Count <= 30) {
        // Warm-up: every frame measured on its own.
        elapsed = Frame_Time - Step_Base_Time;
        Step_Base_Time = Frame_Time;
    } else {
        Step_Sum += Frame_Time - Step_Base_Time;
        Step_Base_Time = Frame_Time;
        Step_Countdown -= 1;
        if (Step_Countdown != 0) return;  // keep the last step until the window closes
        // The first window after warm-up spans 5 frames; every later one, 1 frame.
        Step_Countdown = 1;
        elapsed = Step_Sum;
        Step_Sum = 0;
    }
    // One slow frame (loading, a display away) must not throw the racers far.
    if (elapsed > 200) elapsed = 200;
    switch (Game_Options.game_speed) {
        case 0: Frame_Step = elapsed / 76.92307692308; break;  // 13 steps a second
        case 1: Frame_Step = elapsed / 66.66666666667; break;  // 15
        case 2: Frame_Step = elapsed / 55.55555555556; break;  // 18
        default: Frame_Step = elapsed; break;
    }
}

void Reset_Frame_Timing_For_Restart() {
    Step_Base_Time = 0;
    Step_Sum = 0;
    Race_Frame_Count = 0;
}

void Reset_Shell_State() {
    Game_Mode = 0;
    Mode_Phase = 0;
    App_Active = 0;
    Frame_Time = Previous_Frame_Time = Frame_Delta = 0;
    Frame_Step = 1.0;
    Step_Base_Time = Step_Sum = 0;
    Step_Countdown = 5;
    Race_Frame_Count = 0;
    Viewport_Dirty = 0;
}
