// The options page's rows: what Space does to each option. Options live for
// the run; start-up chose their first values to suit the 3D device.
#include "menu/menu.h"
#include "shell/display_setup.h"

namespace {

// 0, 1, ..., last, 0, ...
int32_t Next_In_Cycle(int32_t value, int32_t last) { return value >= last || value < 0 ? 0 : value + 1; }

uint32_t Colour(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue;
}

void Change_Screen_Size(Options_Record& o) {
    if (Mode_Count >= 2) {
        o.screen_size = o.screen_size == 1 ? 0 : 1;
    } else {
        // One usable race mode: the option can only name it.
        o.screen_size = Mode_Count == 0 || Mode_List[0].width == 640 ? 1 : 0;
    }
}

void Change_3D_Device(Options_Record& o) {
    if (Hardware_Search.hardware_id < 0) {
        o.software_3d = 1;  // no hardware device to go back to
        return;
    }
    o.software_3d = o.software_3d == 1 ? 0 : 1;
    if (o.software_3d == 0) {
        Choose_Device_Set(0);
        return;
    }
    // The software device draws neither the sky dome nor fog.
    o.sky_model = 0;
    o.fog_level = 0;
    Sky_Model_Active = 0;
    Choose_Device_Set(1);
}

void Change_Steering(Options_Record& o) {
    o.keyboard_control = Joystick_Present == 1 ? (o.keyboard_control == 0 ? 1 : 0) : 1;
    Joystick_Steering = o.keyboard_control == 0 ? 1 : 0;
}

void Change_Sky(Options_Record& o) {
    if (o.software_3d != 0) return;
    o.sky_model = o.sky_model == 1 ? 0 : 1;
    if (o.sky_model == 1) {
        // The sky dome needs table fog to fade into.
        if (Fog_Caps == 2) Sky_Model_Active = 1;
        else o.sky_model = 0;
    }
    if (o.sky_model == 0) Sky_Model_Active = 0;
}

void Change_Fog(Options_Record& o) {
    if (o.software_3d != 0 || Fog_Caps <= 0) return;
    o.fog_level = Next_In_Cycle(o.fog_level, 3);
    if (o.fog_level > 0 && Fog_Caps != 2) {
        o.sky_model = 0;
        Sky_Model_Active = 0;
    }
    Set_Fog_Parameters();
}

}  // namespace

void Set_Fog_For_Light(int32_t dark) {
    const int32_t level = Game_Options.fog_level;
    if (level <= 0) return;
    const bool near = level >= 2;
    if (dark) {
        Fog_Colour = 0;  // black night fog
        Fog_End = near ? 1000.0f : 1300.0f;
    } else {
        Fog_Colour = near ? Colour(206, 213, 230) : Colour(255, 255, 255);
        Fog_End = near ? 1000.0f : 2000.0f;
    }
    Fog_Start = 0.0f;
}

void Set_Fog_Parameters() {
    Dark_Course = Game_Options.dark_fog == 1 ? 1 : 0;
    Set_Fog_For_Light(Dark_Course);
}

void Change_Option(int32_t row) {
    Options_Record& o = Game_Options;
    switch (row) {
        case 1: Change_Screen_Size(o); break;
        case 2: o.view_distance = Next_In_Cycle(o.view_distance, 2); break;
        case 4: Change_3D_Device(o); break;
        case 5: o.detail_level = Next_In_Cycle(o.detail_level, 2); break;
        case 6: Change_Steering(o); break;
        case 7: Change_Sky(o); break;
        case 8: Change_Fog(o); break;
        case 10: o.game_speed = Next_In_Cycle(o.game_speed, 2); break;
        default: break;  // rows 3 (racers) and 9 (dark fog) cannot be changed
    }
}
