// The course's block, tree and gate tables.
#include "course/course.h"

// Owns the storage behind the tables declared in course.h and puts them back to their empty state.
// Each table is a fixed array with a separate count of the entries in use, so emptying one means
// clearing both. Reset_Course_Tables runs three small helpers over the arrays and nulls the sky
// pointers itself. It only overwrites pointers and releases nothing, which is why Release_Course
// gives its references back before calling it.
Face_Block Ground_Blocks[GROUND_BLOCK_CAPACITY];
int32_t Ground_Block_Count;
Face_Block Collision_Blocks[COLLISION_BLOCK_CAPACITY];
int32_t Collision_Block_Count;
Face_Block Jump_Blocks[JUMP_BLOCK_CAPACITY];
int32_t Jump_Block_Count;
Face_Block Zone_Blocks[ZONE_BLOCK_CAPACITY];
int32_t Zone_Block_Count;
Small_Face_Block Gate_Blocks[GATE_BLOCK_CAPACITY];
int32_t Gate_Block_Count;
Visual_Block Scenery_Blocks[SCENERY_BLOCK_CAPACITY];
int32_t Scenery_Block_Count;
Visual_Block Water_Blocks[WATER_BLOCK_CAPACITY];
int32_t Water_Block_Count;

Water_Run Water_Animation[WATER_RUN_CAPACITY];
int32_t Water_Animation_Count;

scene::MeshBuilder* Sky_Mesh;
scene::Frame* Sky_Frame;

Sprite Tree_Table[TREE_CAPACITY];
int32_t Tree_Count;
Sprite Gate_Table[GATE_CAPACITY];
int32_t Gate_Count;

namespace {

// Clears what a loader writes; the face data below face_count is never read.
template <int32_t Room>
void Clear_Blocks(Face_Block_Of<Room>* blocks, int32_t capacity, int32_t& count) {
    // Runs over the whole capacity and not just up to count, so the result doesn't depend on what
    // count holds on entry.
    for (int32_t i = 0; i < capacity; ++i) {
        blocks[i].mesh = nullptr;
        blocks[i].box = {};
        blocks[i].faces = nullptr;
        blocks[i].face_count = 0;
        blocks[i].in_scene = 0;
        blocks[i].query_set = 0;
    }
    count = 0;
}

void Clear_Visuals(Visual_Block* blocks, int32_t capacity, int32_t& count) {
    // These records are small, so each is replaced whole; that also sets in_scene to 0 and the
    // pointers to null.
    for (int32_t i = 0; i < capacity; ++i) blocks[i] = {};
    count = 0;
}

void Clear_Sprites(Sprite* sprites, int32_t capacity, int32_t& count) {
    for (int32_t i = 0; i < capacity; ++i) sprites[i] = {};
    count = 0;
}

}  // namespace

void Reset_Course_Tables() {
    Clear_Blocks(Ground_Blocks, GROUND_BLOCK_CAPACITY, Ground_Block_Count);
    Clear_Blocks(Collision_Blocks, COLLISION_BLOCK_CAPACITY, Collision_Block_Count);
    Clear_Blocks(Jump_Blocks, JUMP_BLOCK_CAPACITY, Jump_Block_Count);
    Clear_Blocks(Zone_Blocks, ZONE_BLOCK_CAPACITY, Zone_Block_Count);
    Clear_Blocks(Gate_Blocks, GATE_BLOCK_CAPACITY, Gate_Block_Count);
    Clear_Visuals(Scenery_Blocks, SCENERY_BLOCK_CAPACITY, Scenery_Block_Count);
    Clear_Visuals(Water_Blocks, WATER_BLOCK_CAPACITY, Water_Block_Count);
    // Clears all the runs, although the builder fills only entry 0.
    for (Water_Run& run : Water_Animation) run = {};
    Water_Animation_Count = 0;
    Sky_Mesh = nullptr;
    Sky_Frame = nullptr;
    Clear_Sprites(Tree_Table, TREE_CAPACITY, Tree_Count);
    Clear_Sprites(Gate_Table, GATE_CAPACITY, Gate_Count);
}
