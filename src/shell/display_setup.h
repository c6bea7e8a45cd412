// Display and 3D device set-up: the choice of display device and 3D driver at
// start-up, the list of race display modes, the switch into a race mode with
// its flipping chain, depth buffer, 3D device, viewport and fog, and the
// release of everything at the end.
#pragma once
#include <cstdint>

#include "platform/display.h"

// --- race display modes (whole run) -----------------------------------------
struct Mode_Entry {
    uint32_t width;      // pixels
    uint32_t height;     // pixels
    uint32_t bit_depth;  // bits per pixel
};
constexpr int MODE_LIST_CAPACITY = 50;
extern Mode_Entry Mode_List[MODE_LIST_CAPACITY];
extern int32_t Mode_Count;    // valid entries of Mode_List
extern int32_t Current_Mode;  // index of the mode in use (the default while listing)

// --- the 3D device descriptions the driver search compares ------------------
constexpr uint32_t COLOR_MONO = 1;  // colour models
constexpr uint32_t COLOR_RGB = 2;
constexpr uint32_t BD_8 = 0x800, BD_16 = 0x400, BD_24 = 0x200, BD_32 = 0x100;  // bit-depth flags
constexpr uint32_t RASTER_FOG_VERTEX = 0x80, RASTER_FOG_TABLE = 0x100;           // raster caps
constexpr uint32_t SHADE_ALPHA_GOURAUD_BLEND = 0x4000;                            // shade caps

struct Device_Description {
    uint32_t colour_model;          // COLOR_MONO / COLOR_RGB bits; 0: no such side
    uint32_t depth_bit_depths;      // BD_* flags the device's depth buffer can have
    uint32_t render_bit_depths;     // BD_* flags of the display depths it renders to
    uint32_t triangle_raster_caps;  // RASTER_* flags
    uint32_t triangle_shade_caps;   // SHADE_* flags
};

// One driver search: what to match, and the hardware and software devices found.
struct Driver_Search {
    uint32_t colour_model;  // mask to match
    int32_t hardware_id;    // id of the hardware device found; -1 none
    Device_Description hardware_desc;
    int32_t software_id;    // id of the software device found; -1 none
    Device_Description software_desc;
};
extern Driver_Search Hardware_Search, Software_Search, Active_Search;

// --- values derived at start-up (whole run) ---------------------------------
extern int32_t Hardware_3D;       // the display device has 3D hardware
extern int32_t Driver_Id;         // 3D driver to use; -1: the default driver
extern uint32_t Active_Depth_Bits, Hardware_Depth_Bits, Software_Depth_Bits;  // 0, 16, 24, 32
extern uint32_t Active_Depth_Memory, Hardware_Depth_Memory, Software_Depth_Memory;  // surface caps
extern int32_t Fog_Caps;          // 2 table fog, 1 vertex fog, 0 none
extern int32_t Alpha_Blend;       // the hardware device blends with alpha
extern platform::DisplayCaps Hardware_Caps, Emulation_Caps;
extern uint32_t Display_Bytes;    // memory of the desktop's display mode
extern int32_t Text_Width;        // average character width of the window font, pixels
extern platform::PaletteEntry Race_Palette[256];

// Reads the race palette, stunt_1/xs_sr1.col (an 8-byte header, then 256
// colour triples), into Race_Palette. Returns 1, or 0 with the failure
// recorded when the file cannot be opened or is cut short.
int Read_Race_Palette();

// Start values of everything above (program start, tests).
void Reset_Display_Setup();

// Platform start-up (once, before the main loop): 1 go on, 0 failed (recorded).
int Platform_Startup();

// The 3D driver choice of start-up: 1, or 0 when the device listing failed.
int Choose_3D_Driver();

// Makes the hardware (software 0) or software (1) device, its depth-buffer
// bits and memory the active ones, as the driver search found them.
void Choose_Device_Set(int32_t software);

// Exclusive full-screen use of the display: 1 or 0 (reported).
int Take_Exclusive_Mode();

// Switches the screen into race mode `index` of Mode_List: 1 or 0 (reported).
int Set_Race_Display_Mode(int index);

// The fog of the 3D device as the options ask: 1 or 0.
int Setup_Fog();

// What the menu does before its first 3D page: exclusive mode, the scene
// frames and the race display of `screen_size`. 1 at once when it is up.
int Open_Race_Display();
