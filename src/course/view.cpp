// What hangs in the scene: the view culling of the course's blocks, trees
// and gates, stunt_1's water animation with its under-water fog, and the
// trees and gates turned to face the racer.
#include <cmath>

#include "course/course.h"
#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "race/race.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

constexpr double VIEW_HALF_ANGLE = 0.5585053606382081;  // 32 degrees either side of the facing
constexpr double WATER_FRAMES = 14.0;                   // frames in one cycle of the lake's water
// stunt_1's lake: the racer is under the surface between these z and below this height.
constexpr double LAKE_NEAR_Z = 7765.0, LAKE_FAR_Z = 8855.0, LAKE_SURFACE_Y = 2320.4;
constexpr uint32_t WATER_FOG_COLOUR = 0x106999;  // blue-green
constexpr float WATER_FOG_END = 150.0f;

// Hangs an entry's visual on its frame or takes it off, as `wanted` says,
// when it is not so already. A failed call is reported; the flag keeps its
// new value.
template <class Entry>
int Hang(Entry& entry, scene::Frame* frame, scene::Visual* visual, bool wanted) {
    if (wanted == (entry.in_scene != 0)) return 1;
    entry.in_scene = wanted ? 1 : 0;
    if (!frame || !visual) return 1;
    const scene::Result r = wanted ? frame->add_visual(visual) : frame->delete_visual(visual);
    if (r != scene::ok) {
        REPORT_RM(r);
        return 0;
    }
    return 1;
}

// Attaches or takes off one entry's visual when it crossed the rectangle's
// edge; nothing happens otherwise.
template <class Entry>
int Sweep(Entry& entry, scene::Frame* frame, scene::Visual* visual, const View_Rect& rect) {
    return Hang(entry, frame, visual, In_View(entry.box, rect));
}

template <class Entry>
int Sweep_Blocks(Entry* blocks, int32_t count, const View_Rect& rect) {
    for (int32_t i = 0; i < count; ++i)
        if (!Sweep(blocks[i], Course_Frame, blocks[i].mesh, rect)) return 0;
    return 1;
}

int Sweep_Sprites(Sprite* table, int32_t count, const View_Rect& rect) {
    for (int32_t i = 0; i < count; ++i)
        if (!Sweep(table[i], table[i].frame, table[i].visual, rect)) return 0;
    return 1;
}

int Take_Off_Water(int32_t index) {
    if (index < 0 || index >= Water_Block_Count) return 1;
    return Hang(Water_Blocks[index], Water_Frame, Water_Blocks[index].mesh, false);
}

// stunt_1's lake: one water frame of the surface as seen from above, or of
// the surface as seen from below while the racer is under it.
int Water_Step(const View_Rect& rect) {
    if (Water_Animation_Count < 1) return 1;
    Water_Run& run = Water_Animation[0];
    const auto old = static_cast<int32_t>(run.current);
    run.current += Frame_Step;
    if (run.current >= WATER_FRAMES) run.current = run.first;
    if (static_cast<int32_t>(run.current) != old) {
        if (!Take_Off_Water(old) || !Take_Off_Water(old + 14)) return 0;
    }
    const auto k = static_cast<int32_t>(run.current);
    const Player_Racer_State& p = Player_Racer;
    const bool in_lake = p.pos_z > LAKE_NEAR_Z && p.pos_z < LAKE_FAR_Z && p.pos_y < LAKE_SURFACE_Y;
    if (!in_lake) {
        if (Under_Water == 1) {
            Under_Water = 0;
            if (!SET_FOG(Fog_Colour, Fog_Start, Fog_End)) return 0;
        }
    } else if (Under_Water == 0) {
        Under_Water = 1;
        if (!SET_FOG(WATER_FOG_COLOUR, 0.0f, WATER_FOG_END)) return 0;
    }
    const int32_t index = in_lake ? k + 14 : k;
    if (index < 0 || index >= Water_Block_Count) return 1;
    return Sweep(Water_Blocks[index], Water_Frame, Water_Blocks[index].mesh, rect);
}

}  // namespace

View_Rect View_Rectangle(double eye_x, double eye_z, int32_t heading, double distance) {
    const double theta = Heading_Radians(heading);
    const double x1 = eye_x - distance * std::sin(theta + VIEW_HALF_ANGLE);
    const double z1 = eye_z + distance * std::cos(theta + VIEW_HALF_ANGLE);
    const double x2 = eye_x - distance * std::sin(theta - VIEW_HALF_ANGLE);
    const double z2 = eye_z + distance * std::cos(theta - VIEW_HALF_ANGLE);
    return {std::fmin(eye_x, std::fmin(x1, x2)), std::fmax(eye_x, std::fmax(x1, x2)),
            std::fmin(eye_z, std::fmin(z1, z2)), std::fmax(eye_z, std::fmax(z1, z2))};
}

bool In_View(const Block_Box& box, const View_Rect& rect) {
    return box.min_x <= rect.max_x && box.max_x >= rect.min_x && box.min_z <= rect.max_z && box.max_z >= rect.min_z;
}

int UPDATE_VIEW() {
    const Player_Racer_State& p = Player_Racer;
    const View_Rect rect = View_Rectangle(p.pos_x, p.pos_z, p.heading, View_Distance);
    if (!Sweep_Blocks(Ground_Blocks, Ground_Block_Count, rect) ||
        !Sweep_Blocks(Collision_Blocks, Collision_Block_Count, rect) ||
        !Sweep_Blocks(Scenery_Blocks, Scenery_Block_Count, rect)) {
        return 0;
    }
    // At detail 1 the trees the builder hung up stay.
    if (Game_Options.detail_level != 0 && Game_Options.detail_level != 1 &&
        !Sweep_Sprites(Tree_Table, Tree_Count, rect)) {
        return 0;
    }
    if (Game_Mode == MODE_SLALOM_1 && !Sweep_Sprites(Gate_Table, Gate_Count, rect)) return 0;
    if (Game_Mode == MODE_STUNT_1 && !Water_Step(rect)) return 0;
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
