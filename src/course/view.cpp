#include <cmath>

#include "course/course.h"
#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"

// The view culling and the water come with the view work; for now the whole
// course stays in the scene and only the fog follows the racer.
int UPDATE_VIEW() {
    if (Game_Options.fog_level == 3) return VARY_FOG();
    return 1;
}

namespace {

// Turns the front (+z) of every tree or gate in the scene horizontally toward
// the racer's eye. An entry the racer stands exactly on has no direction to
// face and keeps the one it had.
int Face_Racer(Sprite* table, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        Sprite& s = table[i];
        if (!s.in_scene || !s.frame) continue;
        const double dx = Player_Racer.pos_x - s.x, dz = Player_Racer.pos_z - s.z;
        const double length = std::sqrt(dx * dx + dz * dz);
        if (!(length > 0.0)) continue;
        const scene::Result r = s.frame->set_orientation(Scene_Root_Frame, static_cast<float>(dx / length), 0.0f,
                                                         static_cast<float>(dz / length), 0.0f, 1.0f, 0.0f);
        if (r != scene::ok) {
            REPORT_RM(r);
            return 0;
        }
    }
    return 1;
}

}  // namespace

int FACE_TREES() { return Face_Racer(Tree_Table, Tree_Count); }
int FACE_GATES() { return Face_Racer(Gate_Table, Gate_Count); }
