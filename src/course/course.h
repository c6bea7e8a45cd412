// Course construction: the block tables the course meshes load into, the
// placed trees and slalom gates, the course builder, and the per-frame view
// work.
//
// A course is built once, when the player starts its event, and stays loaded
// until the program ends. The racers stand on and run into what these tables
// hold: the ground and wall queries (dynamics/dynamics.h) read them every
// frame and never change them.
#pragma once
#include <cstdint>

#include "scene/scene.h"


// --- block records -----------------------------------------------------------

// A point of a course mesh, scene units (floats, as the meshes store them).
struct Block_Vertex {
    float x, y, z;
};

// One face of a block as the ground and wall queries see it. Copied from the
// mesh when the block is loaded (the course never moves): the triangle of the
// face's first three vertices, the normal of vertex 0 (the ground normal the
// racers lean to) and the surface tag of the face's texture.
struct Block_Face {
    Block_Vertex vertex[3];  // vertices 0, 1, 2 in the face's own order
    Block_Vertex normal;     // normal of vertex 0
    uint32_t tag;            // surface tag (SURFACE_* below); 0 without a texture
};

// Surface tags the texture loader puts on course textures.
constexpr uint32_t SURFACE_GATE_ENTRY = 11111;     // inside a slalom gate: gate passed
constexpr uint32_t SURFACE_GATE_SIDE = 22222;      // beside a slalom gate: gate missed
constexpr uint32_t SURFACE_SLOW = 51877;           // slow ground
constexpr uint32_t SURFACE_STOPPING_WALL = 30269;  // stops the racer instead of deflecting it
constexpr uint32_t SURFACE_FULL_HEIGHT = 100965;   // reaches to the sky until the final stretch

// Flat x/z rectangle around a face's first three vertices.
struct Face_Rect {
    float min_x, max_x, min_z, max_z;
};

// An axis-aligned box, scene units.
struct Block_Box {
    float min_x, min_y, min_z, max_x, max_y, max_z;
};

// A block that keeps its faces for the queries. `Room` is the most faces one
// block may hold: 1500 for the ground, wall, ramp and zone blocks, 10 for the
// slalom gate blocks. Entries are filled once by the loaders and never move.
template <int32_t Room>
struct Face_Block_Of {
    static constexpr int32_t room = Room;

    scene::MeshBuilder* mesh;  // the loaded mesh; the visual the view attaches
    Block_Box box;             // the mesh's bounding box
    scene::FaceArray* faces;   // the mesh's faces, kept for the whole run
    int32_t face_count;        // faces in the block, 0..Room
    Face_Rect face_rects[Room];
    int32_t in_scene;   // 1 while `mesh` hangs on Course_Frame; 0 after loading
    int32_t query_set;  // 1 for the ramp (JUMPS) block, 0 for every other block
    Block_Face face_data[Room];  // face i as the queries read it
};
using Face_Block = Face_Block_Of<1500>;
using Small_Face_Block = Face_Block_Of<10>;

// Scenery and water: drawn, culled, never queried.
struct Visual_Block {
    Block_Box box;
    scene::MeshBuilder* mesh;
    int32_t in_scene;  // 1 while attached; 0 after loading
};

// --- block tables (per course: filled by the builder, kept until the end) -----
constexpr int32_t GROUND_BLOCK_CAPACITY = 55;
constexpr int32_t COLLISION_BLOCK_CAPACITY = 46;
constexpr int32_t JUMP_BLOCK_CAPACITY = 1;
constexpr int32_t ZONE_BLOCK_CAPACITY = 2;
constexpr int32_t GATE_BLOCK_CAPACITY = 40;
constexpr int32_t SCENERY_BLOCK_CAPACITY = 80;
constexpr int32_t WATER_BLOCK_CAPACITY = 40;

extern Face_Block Ground_Blocks[GROUND_BLOCK_CAPACITY];        // snow the racers stand on
extern int32_t Ground_Block_Count;                             // 0..55
extern Face_Block Collision_Blocks[COLLISION_BLOCK_CAPACITY];  // walls
extern int32_t Collision_Block_Count;                          // 0..46
extern Face_Block Jump_Blocks[JUMP_BLOCK_CAPACITY];            // ramps, never drawn
extern int32_t Jump_Block_Count;                               // 0..1
extern Face_Block Zone_Blocks[ZONE_BLOCK_CAPACITY];            // invisible trigger zones
extern int32_t Zone_Block_Count;                               // 0..2
extern Small_Face_Block Gate_Blocks[GATE_BLOCK_CAPACITY];      // invisible slalom gate curtains
extern int32_t Gate_Block_Count;                               // 0..40
extern Visual_Block Scenery_Blocks[SCENERY_BLOCK_CAPACITY];    // gouraud and unlit scenery
extern int32_t Scenery_Block_Count;                            // 0..80
extern Visual_Block Water_Blocks[WATER_BLOCK_CAPACITY];        // water animation frames
extern int32_t Water_Block_Count;                              // 0..40

// A run of Water_Blocks played as an animation.
struct Water_Run {
    double first;    // index of the run's first water frame
    double last;     // index one past its last frame
    double current;  // animation position, a fractional index
};
constexpr int32_t WATER_RUN_CAPACITY = 3;
extern Water_Run Water_Animation[WATER_RUN_CAPACITY];  // only entry 0 is used (stunt_1)
extern int32_t Water_Animation_Count;                  // 0..3

extern scene::MeshBuilder* Sky_Mesh;  // the sky dome, or null
extern scene::Frame* Sky_Frame;       // carries the sky dome; follows the racer

// --- block loaders: one course file (named as "stunt_1\\t9sa2m01.X") into
// the next entry of its table. Each returns 1, or 0 after reporting (nothing
// is added); a table that is full refuses the file the same way.
int LOAD_GROUND(const char* name);      // Ground_Blocks, faces kept, query_set 0
int LOAD_COLLISION(const char* name);   // Collision_Blocks, faces kept
int LOAD_JUMPS(const char* name);       // Jump_Blocks, faces kept, query_set 1, no textures
int LOAD_ZONE(const char* name);        // Zone_Blocks, faces kept, no textures
int LOAD_GATE_BLOCK(const char* name);  // Gate_Blocks, at most 10 faces
int LOAD_GOURAUD(const char* name);     // Scenery_Blocks, gouraud-shaded
int LOAD_UNLIT(const char* name);       // Scenery_Blocks, unlit on the software device
int LOAD_WATER(const char* name);       // Water_Blocks, half transparent
// The sky dome into Sky_Mesh on a new Sky_Frame under the scene root.
int LOAD_SKY(const char* name);

// Copies face `index` of a block into the block record: its triangle, the
// vertex-0 normal, its tag and its x/z rectangle. The loaders use it; tests
// build small blocks with it.
template <int32_t Room>
void Set_Block_Face(Face_Block_Of<Room>& block, int32_t index, const Block_Vertex (&vertex)[3],
                    Block_Vertex normal, uint32_t tag) {
    Block_Face& face = block.face_data[index];
    Face_Rect& rect = block.face_rects[index];
    rect = {vertex[0].x, vertex[0].x, vertex[0].z, vertex[0].z};
    for (int i = 0; i < 3; ++i) {
        face.vertex[i] = vertex[i];
        if (vertex[i].x < rect.min_x) rect.min_x = vertex[i].x;
        if (vertex[i].x > rect.max_x) rect.max_x = vertex[i].x;
        if (vertex[i].z < rect.min_z) rect.min_z = vertex[i].z;
        if (vertex[i].z > rect.max_z) rect.max_z = vertex[i].z;
    }
    face.normal = normal;
    face.tag = tag;
}

// --- trees and gates -----------------------------------------------------------

// One placed tree or slalom gate.
struct Sprite {
    scene::Frame* frame;        // its own frame (trees under Course_Frame, gates under the root)
    scene::MeshBuilder* visual; // the shared model of its size class or gate kind
    Block_Box box;              // bounding box: model width around x and z, ground to model height
    double x, y, z;             // position: x and z from the file, y the ground height there
    int32_t in_scene;           // 1 while the visual hangs on the frame
};

constexpr int32_t TREE_CAPACITY = 600;  // the entry that fills the last place fails the course
constexpr int32_t GATE_CAPACITY = 200;
extern Sprite Tree_Table[TREE_CAPACITY];
extern int32_t Tree_Count;  // 0..599 once built
extern Sprite Gate_Table[GATE_CAPACITY];
extern int32_t Gate_Count;  // 0..199 once built

// Nine tree models: model k (1..9) serves the size value 110 - 10k (100 .. 20).
struct Tree_Model_Set {
    const char* model[9];
    double width[9];   // scene units, the box's side
    double height[9];  // scene units
};

// Left gate (kind 1) and right gate (any other kind).
struct Gate_Model_Set {
    const char* model[2];
    double width[2];
    double height[2];
};

// Size value of a tree entry -> index 0..8 of its model (any other value: 8).
int32_t Tree_Model_Index(int32_t size);

// Places the trees of a placement file (entries "x y z size", whitespace
// separated) on the ground of Ground_Blocks, from Tree_Table[count] on.
// Returns 1 when the whole file was placed, 0 on failure.
int PLACE_TREES(const char* name, Tree_Model_Set set, int32_t& count);
// Places the gates of a placement file (entries "x y z kind angle").
int PLACE_GATES(const char* name, Gate_Model_Set set, int32_t& count);

// --- the course builder ---------------------------------------------------------
// The five course folders.
enum class Course_Id : int32_t { stunt_1, stunt_2, slalom_1, tunnel_1, speed_1 };

// The course an event item of the menu builds (1 stunt_1, 2 tunnel_1,
// 3 speed_1, 4 slalom_1, 5 and 6 stunt_2); false for other items.
bool Course_Of_Event_Item(int32_t item, Course_Id& course);
// The Game_Mode a course is raced in (MODE_STUNT_1, ... from shell/shell.h).
int32_t Course_Game_Mode(Course_Id course);

// Builds a course: camera and player at the start, lights, every mesh file of
// the course's catalogue into the block tables, trees, gates, sky, banners,
// the computer racers on their paths. Returns 1 when the course is complete,
// 0 after reporting a failure (what was loaded stays). Reads Racer_Kind,
// Dark_Course, Sky_Model_Active and the options; uses Scene_Root_Frame,
// Camera_Frame and the scene root of the texture loaders.
int BUILD_COURSE(Course_Id course);

// Frames and visuals the builder makes (per course; null until built).
extern scene::Frame* Course_Frame;      // ground, walls, scenery and the first banner
extern scene::Frame* Water_Frame;       // stunt_1's water animation frames
extern scene::Frame* Spin_Frame;        // stunt_2's spinning tunnel
extern scene::Frame* Racer_Root_Frame;  // the computer racers' frames
constexpr int32_t BANNER_STR = 0, BANNER_RDY = 1, BANNER_SET = 2, BANNER_GO = 3;
extern scene::MeshBuilder* Banner_Meshes[4];  // start banners STR, RDY, SET, GO

// The lights' frames (the menu's start-up makes them; the builder makes them
// under the scene root when they are missing) and the course's two lights.
extern scene::Frame* Ambient_Light_Frame;
extern scene::Frame* Light_Frame;      // the directional light by day, the point light in the dark
extern scene::Light* Ambient_Light;    // the course's ambient light, or null
extern scene::Light* Course_Light;     // the directional or point light, or null

// Gives back everything the last build made and empties the tables and
// frames above (tests, benchmarks, program end).
void Release_Course();

// Start values of every table above (program start, tests): all empty.
void Reset_Course_Tables();

// "A failure occured while building the scene." on the screen, with its pause:
// the message of every failed step of a course build or a race restart.
void Show_Scene_Failure();

// --- per-frame view work ---------------------------------------------------------
// The ground rectangle (x and z) around the racer's view: the eye and the two
// far corners of a 64-degree wedge `distance` long in the facing of `heading`.
struct View_Rect {
    double min_x, max_x, min_z, max_z;
};
View_Rect View_Rectangle(double eye_x, double eye_z, int32_t heading, double distance);

// Whether a box overlaps the rectangle in x and z, edges included; heights
// never count.
bool In_View(const Block_Box& box, const View_Rect& rect);

// Only what is in view hangs in the scene: every frame the ground, wall and
// scenery blocks, the trees (at detail 2) and the slalom gates that crossed
// the rectangle's edge are attached or taken off; on stunt_1 the lake's water
// plays its animation and the fog turns blue-green below the surface. Runs
// after the render: 1 go on, 0 end (a failed attach or detach is reported).
int UPDATE_VIEW();
int FACE_TREES();
int FACE_GATES();

// --- fog during a race (per race; the restart resets the wave) ----------------
extern int32_t Fog_Wave_Up;        // 1 on the rising half of the fog wave
extern double Fog_Wave_Last;       // phase 0..511 at the last VARY_FOG call
extern double Fog_Wave_Last_Y;     // racer height at the last VARY_FOG call
extern int32_t Under_Water;        // 1 while the racer is below stunt_1's lake surface
void Reset_Fog_Wave();

// Sets the race fog colour (0xRRGGBB) and distances: 1, or 0 on a failed call.
int SET_FOG(uint32_t colour, float start, float end);
// Swings the fog end with the racer's height (fog level 3 only): 1 or 0.
int VARY_FOG();

