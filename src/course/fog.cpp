// The fog during a race: SET_FOG, the one place the race changes it, and
// VARY_FOG, which at the highest fog level swings the fog distance with the
// racer's height.
#include "course/course.h"
#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "shell/display_setup.h"
#include "shell/platform_objects.h"
#include "shell/scene_setup.h"
#include "shell/shell.h"

int32_t Fog_Wave_Up = 1;
double Fog_Wave_Last = 9999999.0;
double Fog_Wave_Last_Y = 9999999.0;
int32_t Under_Water;

void Reset_Fog_Wave() {
    Fog_Wave_Up = 1;
    Fog_Wave_Last = 9999999.0;
    Fog_Wave_Last_Y = 9999999.0;
}

int SET_FOG(uint32_t colour, float start, float end) {
    if (Game_Options.software_3d == 1 || Game_Options.fog_level == 0) return 1;
    if (!Scene_Root_Frame) return 0;
    if (Scene_Root_Frame->set_scene_fog_color(0xFF000000u | (colour & 0xFFFFFFu)) != scene::ok) return 0;
    if (Fog_Caps != 2) return Scene_Root_Frame->set_scene_fog_params(start, end, 1.0f) == scene::ok ? 1 : 0;
    return Set_Table_Fog_State(start, end);
}

int VARY_FOG() {
    const double y = Player_Racer.pos_y;
    // The phase over a 512-unit half wave: the low nine bits of the height + 140.
    const int32_t p = (static_cast<int32_t>(y) + 140) & 511;
    if (y >= Fog_Wave_Last_Y) {
        if (p < Fog_Wave_Last) Fog_Wave_Up = !Fog_Wave_Up;
    } else if (p > Fog_Wave_Last) {
        Fog_Wave_Up = !Fog_Wave_Up;
    }
    Fog_Wave_Last = p;
    Fog_Wave_Last_Y = y;
    const int32_t w = Fog_Wave_Up ? p : 511 - p;
    Fog_End = static_cast<float>(2000.0 - 3.0 * w);

    if (Game_Mode == MODE_STUNT_1) {
        // Where stunt_1 shows its long views the fog keeps its distance.
        const double x = Player_Racer.pos_x, z = Player_Racer.pos_z;
        if (Fog_End > 1800.0f || (x < -5900 && z > -4100 && Fog_End > 1000.0f) ||
            (x > -5506 && x < -1518 && Fog_End > 1600.0f))
            return 1;
    }
    if (Under_Water == 1) return 1;
    return SET_FOG(Fog_Colour, Fog_Start, Fog_End);
}
