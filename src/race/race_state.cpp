// The race's program-wide values and their load and race-start values.
#include "dynamics/dynamics.h"
#include "images/images.h"
#include "race/race_local.h"

// Defines the race's shared values and sets them back at two depths. Reset_Race_State restores
// clocks, tuning and applause, frees both pictures and ends in Clear_Race_Values. Restart_Race
// calls only the latter, so rings and finish times are cleared while the border picture stays
// loaded.
uint32_t Phase_Clock;
Race_Clock Race_Time;
Race_Clock Time_Left;
Race_Clock Par_Time;
int32_t Finish_Time;
int32_t Ring_Passed[3];
int32_t Finish_Times[4] = {9999999, 9999999, 9999999, 9999999};
int32_t Placing = 1;
int32_t Restart_Mode = 1;
double View_Distance = 800.0;
double Spin_Angle;

// Reset_Race_State repeats these tuning numbers by hand, so a changed default has to be changed
// there too.
double Gravity_Scale = 2.0;
double Speed_Factor = 1.0;
double Throttle_Max = 25.0;
double Boost_Pending;
double AI_Gravity_Scale = 3.0;
double AI_Speed_Scale = 10.0;
double AI_Heading_Slack = 12.0;
double AI_Steer_Gain = 4.0;
double AI_Steer_Damping = 4.0;
double AI_Pace_Base = 1.2;
double AI_Pace_Floor = 125.0;
double AI_Pace_Rate = 1.0;

int32_t Applause_On;
int32_t Applause_Rising;
int32_t Applause_Fade;
int32_t Bonus_Applause;
uint32_t Bonus_Time;

std::vector<uint8_t> Border_Picture;
std::vector<uint8_t> Panorama_Picture;

int Load_Panorama(const char* name) {
    // The reader gets no size, so the buffer must be large enough: 2560 x 350 x 2 is 1,792,000
    // bytes.
    constexpr size_t PANORAMA_BUFFER_BYTES = 2000000;
    // The swap frees the old storage before the new is allocated, which clear() would not do.
    // After a failed read the buffer stays allocated, so a non-empty Panorama_Picture does not
    // prove a loaded sky.
    std::vector<uint8_t>().swap(Panorama_Picture);
    Panorama_Picture.assign(PANORAMA_BUFFER_BYTES, 0);
    return Read_Targa_Panorama(Panorama_Picture.data(), name);
}

void Reset_Race_State() {
    Phase_Clock = 0;
    Race_Time = Time_Left = Par_Time = {0, 0};
    Placing = 1;
    Restart_Mode = 1;
    View_Distance = 800.0;
    Spin_Angle = 0.0;
    Gravity_Scale = 2.0;
    Speed_Factor = 1.0;
    Throttle_Max = 25.0;
    AI_Gravity_Scale = 3.0;
    AI_Speed_Scale = 10.0;
    AI_Heading_Slack = 12.0;
    AI_Steer_Gain = 4.0;
    AI_Steer_Damping = 4.0;
    AI_Pace_Base = 1.2;
    AI_Pace_Floor = 125.0;
    AI_Pace_Rate = 1.0;
    Applause_On = Applause_Rising = Applause_Fade = 0;
    Bonus_Time = 0;
    std::vector<uint8_t>().swap(Border_Picture);
    std::vector<uint8_t>().swap(Panorama_Picture);
    Clear_Race_Values();
}

void Clear_Race_Values() {
    for (int32_t& passed : Ring_Passed) passed = 0;
    for (int32_t& time : Finish_Times) time = 9999999;
    Finish_Time = 0;
    Bonus_Applause = 0;
    Clear_Player_Racer_Values();
}
