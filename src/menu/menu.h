// Menus and screens: the menu's page machine, the options record, the shared
// flags the window procedure sets, and the steps of the menu and the
// after-race screens.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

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

// --- the full-screen picture of a loading or after-race screen (whole run) ---
constexpr size_t SCREEN_PICTURE_BYTES = 700000;
extern std::vector<uint8_t> Screen_Picture;  // empty while no screen holds one
extern int32_t Screen_Picture_Width;         // pixels of the picture read into it
extern int32_t Screen_Picture_Height;

// Frees Screen_Picture (nothing happens when it is not held).
void Release_Screen_Picture();

// Reads a 16-bit targa into a fresh Screen_Picture and notes its size from
// the file's header. Returns 1, or 0 when it cannot be read (the reader
// names the file on standard error).
int Load_Screen_Picture(const char* name);

// --- menu page values (whole run) ----------------------------------------------
extern float Arrow_Time;                 // animation time the event page's arrow is posed at
extern int32_t Racer_Picture_Frame[3];   // racer page: the picture shown of each kind, 0..15

// Start values of everything above (program start, tests).
void Reset_Menu_State();

// --- the options ------------------------------------------------------------------
// Space on options row `row` (1-10): changes that row's option as the rules
// of the options page say.
void Change_Option(int32_t row);

// The fog colour and distances for the current fog_level and dark_fog (the
// options page's fog row writes them after a level change).
void Set_Fog_Parameters();
// The fog colour and distances of fog_level for day light or the dark
// (`dark` 1); level 0 leaves them as they are. Nothing is applied.
void Set_Fog_For_Light(int32_t dark);

// --- what the keys release --------------------------------------------------------
// The 8-bit pages' display, palettes, pictures and sprite data.
void Release_Menu_Display();
// The event page's arrow: its animation set and frame, taken off the scene.
void Release_Arrow();
// The event page picture, the racer page picture and the 48 racer pictures.
void Release_Chooser_Pictures();
// Escape on the racer page: its pictures go and the camera returns to the
// event page's view; the event page reloads its picture and arrow.
void Leave_Racer_Page();

// --- the placing screen ---------------------------------------------------------------
// "Final Time: " and the time `ms` as the placing screen prints it:
// "Final Time:  1.05.43" under ten seconds into the minute, "Final Time:  1:23.45"
// otherwise. `out` holds at least 64 characters.
void Format_Final_Time(int32_t ms, char* out, size_t size);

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
