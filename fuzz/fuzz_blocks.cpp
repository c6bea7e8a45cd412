// The course block loaders with the ground and wall queries: the input loaded
// as every kind of block, then the racer's searches run over what loaded, at
// places spread over the blocks' boxes.
#include <algorithm>
#include <memory>

#include "course/course.h"
#include "course/course_workshop.h"
#include "dynamics/dynamics.h"
#include "fuzz_support.h"
#include "menu/menu.h"
#include "shell/failure.h"
#include "shell/shell.h"

namespace {

// Takes five sample points in each block's box and runs the ground, wall and gate searches at
// each.
void Search_Over(const Face_Block* blocks, int32_t count) {
    for (int32_t b = 0; b < count; ++b) {
        const Block_Box& box = blocks[b].box;
        for (int i = 0; i <= 4; ++i) {
            // x rises while z falls, so the points run corner to corner through the middle. In a
            // box from 0 to 100, i = 1 gives x 25 and z 75.
            const double x = box.min_x + (box.max_x - box.min_x) * i / 4.0;
            const double z = box.min_z + (box.max_z - box.min_z) * (4 - i) / 4.0;
            const double y = (box.min_y + box.max_y) / 2;
            const Block_Face* face = nullptr;
            double height = 0;
            int32_t block = 0;
            FINDFACE2(x, z, 0, face, height);
            FINDFACE2(x, z, 1, face, height);
            FINDFACE2_NEAREST(blocks, count, x, y, z, 0, i & 1, face, height, block);
            // The path starts 5 units outside the low x side, so it enters the box from beyond its
            // edge.
            const double x0 = box.min_x - 5, z0 = box.min_z + (box.max_z - box.min_z) * i / 4.0;
            // Fills Collision_Path and Collision_Path_Total, which both searches below read, so it
            // has to come first.
            Build_Collision_Path(x0, z0, x, z);
            const Path_Box path_box = Collision_Path_Box(x0, z0, x, z);
            int32_t bounce = 1;
            Wall_Hit hit{};
            FINDFACE2_WALL(Collision_Blocks, Collision_Block_Count, x, y, z, 0, path_box, Collision_Path,
                           Collision_Path_Total, bounce, i & 1, hit);
            FINDFACE2_GATE(Gate_Blocks, Gate_Block_Count, x, y, z, 0, path_box, Collision_Path, Collision_Path_Total,
                           bounce, 1, hit);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Enter_Fuzz_Folder("blocks");
    // Built once, on the first input, and kept for all later ones. A workshop that isn't ready
    // traps, so a broken setup shows as a crash instead of a quiet pass.
    static std::unique_ptr<Course_Workshop> workshop = [] {
        auto w = std::make_unique<Course_Workshop>();
        if (!w->Ready()) __builtin_trap();
        return w;
    }();
    Write_Fuzz_File("stunt_1/block.X", data, size);
    // These tables are global and outlive a run. Resetting them keeps one input's blocks from
    // affecting the next.
    Reset_Failure_Record();
    Reset_Course_Tables();
    Reset_Racer_State();
    static const int32_t modes[] = {MODE_STUNT_1, MODE_STUNT_2, MODE_SLALOM_1, MODE_TUNNEL_1, MODE_SPEED_1};
    // The input's length picks the mode: 12 bytes give 12 % 5 = 2, MODE_SLALOM_1.
    Game_Mode = modes[size % 5];
    Game_Options.detail_level = 2;
    const char* name = "stunt_1\\block.X";
    LOAD_GROUND(name);
    LOAD_COLLISION(name);
    LOAD_JUMPS(name);
    LOAD_ZONE(name);
    LOAD_GATE_BLOCK(name);
    // Only ground and jump blocks supply sample points; the collision and gate blocks are searched
    // from inside Search_Over.
    Search_Over(Ground_Blocks, Ground_Block_Count);
    Search_Over(Jump_Blocks, Jump_Block_Count);
    Release_Course();
    Game_Mode = MODE_MENU;
    return 0;
}
