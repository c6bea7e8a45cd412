// Menus and screens: the menu's page machine, the options record, the shared
// flags the window procedure sets, and the steps of the menu and the
// after-race screens.
#pragma once
#include <cstdint>

// --- page machine (whole run) -----------------------------------------------
extern int32_t Menu_Page;  // 1 main, 2 event, 3 options, 4 racer, 5 start, 6 help; 1 outside the menu
extern int32_t Menu_Item;  // highlighted item of the current page; 1 at start

// --- the options record: ten 32-bit fields in this order --------------------
struct Options_Record {
    int32_t screen_size;       // 1 = 640x480, 0 = 512x384
    int32_t view_distance;     // 0, 1, 2: back plane 800, 1100, 1300
    int32_t racer_count;       // computer racers placed, 1..4
    int32_t software_3d;       // 0 hardware, 1 software 3D device
    int32_t detail_level;      // 0, 1, 2
    int32_t keyboard_control;  // 0 joystick, 1 keyboard
    int32_t sky_model;         // 0 panorama, 1 sky dome
    int32_t fog_level;         // 0 off, 1 far, 2-3 near
    int32_t dark_fog;          // 0/1
    int32_t game_speed;        // 0, 1, 2
};
extern Options_Record Game_Options;

// --- shared flags (whole run) -----------------------------------------------
extern int32_t Racer_Kind;          // 0 skier, 1 snowboarder, 2 motorised sled
extern int32_t Dark_Course;         // the course is lit for darkness
extern int32_t Fog_Background;      // the scene background is the plain fog colour
extern int32_t Sky_Model_Active;    // the sky is drawn as the sky dome mesh
extern int32_t Joystick_Present;    // joystick 0 answered at menu start-up
extern int32_t Joystick_Steering;   // the racer is steered with the joystick
extern int32_t Sounds_Muted;        // Ctrl+S turned the sound effects off
extern int32_t Demo_Mode;           // the computer drives a demo race
extern uint32_t Fog_Colour;         // 0xRRGGBB
extern float Fog_Start;             // scene units
extern float Fog_End;               // scene units

// Start values of everything above (program start, tests).
void Reset_Menu_State();

// --- steps the main loop calls: non-zero to go on, 0 to end the program ----
int Menu_Step();
int Game_Over_Step();
int Exit_Screen_Step();
int Placing_Step(const char* picture_640, const char* picture_512);

// Builds event item `item` (1-6) with racer kind `kind` exactly as the start
// page would, and enters the event. Returns 1, or 0 on failure.
int Start_Event_Directly(int item, int kind);

// The event page's entry work (menu scene, race display; phase 1) and the
// start page (loading picture, course build, the event's Game_Mode): 1 or 0.
int Setup_Menu_Scene();
int Enter_Event_Page();
int Show_Loading_Picture(const char* name, int32_t width, int32_t height);
int Run_Start_Page();

// Asks the menu to start event `item` with racer `kind` as soon as it has
// started up (the --event and --racer options).
void Set_Command_Line_Event(int item, int kind);
