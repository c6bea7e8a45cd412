/*
 * Holds the state that the menu steps, the window procedure and the start page share, and puts it
 * back to its starting values in one call.
 */
#include "menu/menu.h"

int32_t Menu_Page = 1;
int32_t Menu_Item = 1;
Options_Record Game_Options = {1, 2, 1, 0, 2, 0, 0, 0, 0, 0};

int32_t Racer_Kind;
int32_t Dark_Course;
int32_t Fog_Background;
int32_t Sky_Model_Active;
int32_t Joystick_Present;
int32_t Joystick_Steering;
int32_t Sounds_Muted;
int32_t Demo_Mode;
uint32_t Fog_Colour;
float Fog_Start;
float Fog_End;

std::vector<uint8_t> Screen_Picture;
int32_t Screen_Picture_Width;
int32_t Screen_Picture_Height;

float Arrow_Time;
int32_t Racer_Picture_Frame[3];

void Reset_Menu_State() {
    Menu_Page = 1;
    Menu_Item = 1;
    // Repeats the initialiser at the definition; change both together, or a reset will differ from
    // a fresh start.
    Game_Options = {1, 2, 1, 0, 2, 0, 0, 0, 0, 0};
    Racer_Kind = Dark_Course = Fog_Background = Sky_Model_Active = 0;
    Joystick_Present = Joystick_Steering = Sounds_Muted = Demo_Mode = 0;
    Fog_Colour = 0;
    Fog_Start = Fog_End = 0.0f;
    Release_Screen_Picture();
    Arrow_Time = 0.0f;
    for (int32_t& frame : Racer_Picture_Frame) frame = 0;
}
