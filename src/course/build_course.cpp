// BUILD_COURSE: one builder for the five course folders, walking the course's
// catalogue entry (catalogue.cpp) in order. The order of frames, lights and
// files is the order the course was designed to load in; every step that
// fails ends the build at once, leaving what was loaded in place.
#include <cmath>
#include <cstdio>
#include <string>

#include "course/course_local.h"
#include "data/data.h"
#include "dynamics/dynamics.h"
#include "images/images.h"
#include "menu/menu.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"

// Builds one course into the shared tables and frames, and takes it down again. BUILD_COURSE looks
// up the catalogue entry and hands it to Build, which sets the player, the lights, the rows of the
// group table, the banners and the computer racers in that order, stopping at the first step that
// returns 0. Frames and meshes made here go into Course_References as soon as they exist, so
// Release_Course can free a half-built course too. Building doesn't empty the tables first, so
// Release_Course has to run between two builds.
scene::Frame* Course_Frame;
scene::Frame* Water_Frame;
scene::Frame* Spin_Frame;
scene::Frame* Racer_Root_Frame;
scene::MeshBuilder* Banner_Meshes[4];
scene::Frame* Ambient_Light_Frame;
scene::Frame* Light_Frame;
scene::Light* Ambient_Light;
scene::Light* Course_Light;

namespace {

std::vector<scene::Object*> Course_References;  // one reference each, given back by Release_Course
// Index 0 is the ambient frame and index 1 the frame of the course light. An entry stays null when
// the frame already existed, which tells Release_Course to leave that frame alone.
scene::Frame* Own_Light_Frames[2];             // light frames the builder made itself

// Where the computer racers' models wait until their race starts.
constexpr float RACER_PARK_X = 741.0f, RACER_PARK_Y = 521.0f, RACER_PARK_Z = 4266.0f;
constexpr float RACER_START_POSE = 125.0f;  // animation time of the waiting pose

// The spinning tunnel of stunt_2.
constexpr float SPIN_X = 10232.57f, SPIN_Y = 2978.67f, SPIN_Z = 14800.29f;

// The pine models of a course folder: sizes 100 down to 20 (the width jumps
// at size 50, where the small trees are broad bushes).
struct Pine_Names {
    // Owns the text that Tree_Model_Set points into, so it has to outlive every use of the set
    // made from it.
    std::string files[9];
};

// Fills both the caller's names and the returned set. Index k stands for size 100 - 10k: k = 0
// gives "pine_100.x", 8 wide and 70 high, and k = 5 gives "pine_50.x", 16 wide and 35 high. The
// set holds raw pointers into names, so names must not be changed or destroyed while the set is in
// use.
Tree_Model_Set Pine_Set(const char* folder, Pine_Names& names) {
    static const double WIDTHS[9] = {8.0, 7.2, 6.4, 5.6, 4.8, 16.0, 12.8, 9.6, 6.4};
    static const double HEIGHTS[9] = {70, 63, 56, 49, 42, 35, 28, 21, 14};
    Tree_Model_Set set{};
    for (int k = 0; k < 9; ++k) {
        names.files[k] = std::string(folder) + "\\pine_" + std::to_string(100 - 10 * k) + ".x";
        set.model[k] = names.files[k].c_str();
        set.width[k] = WIDTHS[k];
        set.height[k] = HEIGHTS[k];
    }
    return set;
}

// stunt_1's broad-leaved trees: one model for every size.
Tree_Model_Set Broadleaf_Set() {
    // The model name is a string literal that lives as long as the program, so unlike Pine_Set
    // this needs no storage from the caller.
    Tree_Model_Set set{};
    for (int k = 0; k < 9; ++k) {
        set.model[k] = "stunt_1\\deci_100.x";
        set.width[k] = 6.0;
        set.height[k] = 30.0;
    }
    return set;
}

const Gate_Model_Set SLALOM_GATES{{"slalom_1\\Gate_L.x", "slalom_1\\Gate_R.x"}, {6.0, 6.0}, {10.0, 10.0}};

// Decides from the options and racer kind at the moment of the build; a later change of detail has
// no effect on which files are loaded until the course is built again. A detail level outside 0 to
// 2 matches none of the detail rows.
bool Row_Applies(Course_When when) {
    const int32_t detail = Game_Options.detail_level;
    switch (when) {
        case Course_When::always: return true;
        case Course_When::detail_0: return detail == 0;
        case Course_When::detail_1: return detail == 1;
        case Course_When::detail_2: return detail == 2;
        case Course_When::detail_1_or_2: return detail == 1 || detail == 2;
        case Course_When::racer_kind_0: return Racer_Kind == 0;
        case Course_When::racer_kind_1: return Racer_Kind == 1;
        case Course_When::racer_kind_not_2: return Racer_Kind != 2;
        case Course_When::sky_model: return Sky_Model_Active != 0;
    }
    return false;
}

// Creates a frame under `parent` that the course keeps. Reports a failure.
scene::Frame* Make_Frame(scene::Frame* parent) {
    scene::Frame* frame = nullptr;
    const scene::Result r = Course_Root()->create_frame(parent, frame);
    if (r != scene::ok) {
        REPORT_RM(r);
        return nullptr;
    }
    // Recorded before the caller does anything with the frame, so a failure in a later step still
    // leaves it for Release_Course to free.
    Keep_Course_Reference(frame);
    return frame;
}

bool Attach(scene::Frame* frame, scene::Visual* visual) {
    const scene::Result r = frame->add_visual(visual);
    if (r != scene::ok) {
        REPORT_RM(r);
        return false;
    }
    return true;
}

// --- lights ---------------------------------------------------------------------

scene::Light* Make_Light(scene::LightType type, float level) {
    // The one level goes to red, green and blue alike, giving an uncoloured light. The light isn't
    // put into Course_References; Release_Course frees it through Ambient_Light or Course_Light,
    // so the caller has to store it there.
    scene::Light* light = nullptr;
    const scene::Result r = Course_Root()->create_light_rgb(type, level, level, level, light);
    if (r != scene::ok) {
        REPORT_RM(r);
        return nullptr;
    }
    return light;
}

bool Add_Light(scene::Frame* frame, scene::Light* light) {
    const scene::Result r = frame->add_light(light);
    if (r != scene::ok) {
        REPORT_RM(r);
        return false;
    }
    return true;
}

// Makes sure both light frames exist, then puts one ambient light and one main light on them. By
// day the main light is directional with a fixed place; in the dark it is a point light placed by
// the catalogue entry. The main light is added to its frame last, after the frame has been
// positioned and turned.
int Create_Lights(const Course_Entry& course) {
    // Normally the menu made the light frames; stand-alone builds make their own.
    scene::Frame** frames[2] = {&Ambient_Light_Frame, &Light_Frame};
    for (int f = 0; f < 2; ++f) {
        if (*frames[f]) continue;
        const scene::Result r = Course_Root()->create_frame(Scene_Root_Frame, *frames[f]);
        if (r != scene::ok) {
            REPORT_RM(r);
            return 0;
        }
        // Noted inside the loop, so if the second frame can't be made the first is still known as
        // the builder's own.
        Own_Light_Frames[f] = *frames[f];
    }
    const bool dark = Dark_Course != 0;
    // The test covers both conditions: only a dark course with fog level 0 gets 0.1. A dark course
    // with fog level 1 gets 0.45, the same as by day.
    const float ambient_level = dark && Game_Options.fog_level == 0 ? 0.1f : 0.45f;
    if (!(Ambient_Light = Make_Light(scene::LightType::ambient, ambient_level))) return 0;
    if (!Add_Light(Ambient_Light_Frame, Ambient_Light)) return 0;
    if (!dark) {
        if (!(Course_Light = Make_Light(scene::LightType::directional, 1.05f))) return 0;
        if (Light_Frame->set_position(Scene_Root_Frame, 3592.0f, 5000.0f, 20000.0f) != scene::ok ||
            Light_Frame->set_orientation(Scene_Root_Frame, -1.0f, -1.0f, -1.0f, -1.0f, 1.0f, -1.0f) !=
                scene::ok) {
            Show_Scene_Failure();
            return 0;
        }
    } else {
        if (!(Course_Light = Make_Light(scene::LightType::point, 1.0f))) return 0;
        // Without the flag the light keeps the range it was created with; stunt_1 is the entry
        // that leaves it out.
        if (course.dark_light_range) {
            const scene::Result r = Course_Light->set_range(100.0f);
            if (r != scene::ok) {
                REPORT_RM(r);
                return 0;
            }
        }
        if (Light_Frame->set_position(Scene_Root_Frame, course.dark_light[0], course.dark_light[1],
                                      course.dark_light[2]) != scene::ok ||
            Light_Frame->set_orientation(Scene_Root_Frame, -1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f) !=
                scene::ok) {
            Show_Scene_Failure();
            return 0;
        }
    }
    return Add_Light(Light_Frame, Course_Light) ? 1 : 0;
}

// --- the rows of the group table ------------------------------------------------------

int Load_Files(const Course_Entry& course, const Course_Row& row, int (*loader)(const char*)) {
    // Loads the files one at a time in the order Row_Files lists them, since each loader takes the
    // next free entry of its table. The first refusal ends the row; files loaded before it stay in
    // the table.
    for (const std::string& file : Row_Files(course.folder, row)) {
        if (!loader(file.c_str())) {
            Show_Scene_Failure();
            return 0;
        }
    }
    return 1;
}

// Hangs the blocks loaded so far in the scene, so the attach row must come after the ground,
// collision, scenery and water rows of a course. Jump, zone and gate blocks are left out because
// they are only queried. Each in_scene flag is set after its attach succeeds, so after a failure
// the flags still match what really hangs in the scene.
int Attach_Everything() {
    for (int32_t i = 0; i < Ground_Block_Count; ++i) {
        if (!Attach(Course_Frame, Ground_Blocks[i].mesh)) return 0;
        Ground_Blocks[i].in_scene = 1;
    }
    for (int32_t i = 0; i < Collision_Block_Count; ++i) {
        if (!Attach(Course_Frame, Collision_Blocks[i].mesh)) return 0;
        Collision_Blocks[i].in_scene = 1;
    }
    for (int32_t i = 0; i < Scenery_Block_Count; ++i) {
        if (!Attach(Course_Frame, Scenery_Blocks[i].mesh)) return 0;
        Scenery_Blocks[i].in_scene = 1;
    }
    // Water_Frame is null on a course without a water row, and the test then skips the loop.
    for (int32_t i = 0; Water_Frame && i < Water_Block_Count; ++i) {
        if (!Attach(Water_Frame, Water_Blocks[i].mesh)) return 0;
        Water_Blocks[i].in_scene = 1;
    }
    return 1;
}

// Many sprites share one model, but each has its own frame, so the same visual is added once per
// sprite. It starts at entry 0 and expects entries that aren't attached yet.
int Attach_Sprites(Sprite* sprites, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (!Attach(sprites[i].frame, sprites[i].visual)) return 0;
        sprites[i].in_scene = 1;
    }
    return 1;
}

// Sends one row to the loader or step for its group and returns 0 as soon as that fails. Rows
// depend on earlier ones: trees stand on the ground blocks, so the ground row has to come first.
int Run_Row(const Course_Entry& course, const Course_Row& row) {
    switch (row.group) {
        case Course_Group::jumps: return Load_Files(course, row, LOAD_JUMPS);
        case Course_Group::ground: return Load_Files(course, row, LOAD_GROUND);
        case Course_Group::collision: return Load_Files(course, row, LOAD_COLLISION);
        case Course_Group::gouraud: return Load_Files(course, row, LOAD_GOURAUD);
        case Course_Group::unlit: return Load_Files(course, row, LOAD_UNLIT);
        case Course_Group::zone: return Load_Files(course, row, LOAD_ZONE);
        case Course_Group::gate_blocks: return Load_Files(course, row, LOAD_GATE_BLOCK);
        case Course_Group::water: {
            if (!(Water_Frame = Make_Frame(Scene_Root_Frame))) return 0;
            Water_Run& run = Water_Animation[0];
            // The table count before and after loading marks the run, with last one past the end.
            // On stunt_1 the row names 14 + 14 files, so an empty table gives first = 0 and last =
            // 28.
            run.first = run.current = Water_Block_Count;
            if (!Load_Files(course, row, LOAD_WATER)) return 0;
            run.last = Water_Block_Count;
            Water_Animation_Count = 1;
            return 1;
        }
        case Course_Group::attach: return Attach_Everything();
        case Course_Group::trees: {
            // Declared here so that the file names live until PLACE_TREES has returned. Both
            // placements share Tree_Count, so the second file's trees follow on behind the
            // first's, and the attach below then covers both sets in one pass.
            Pine_Names names;
            // The placement told the fault and its file once already.
            if (!PLACE_TREES(row.file, Pine_Set(course.folder, names), Tree_Count) ||
                (row.second_file && !PLACE_TREES(row.second_file, Broadleaf_Set(), Tree_Count))) {
                return 0;
            }
            return Attach_Sprites(Tree_Table, Tree_Count);
        }
        case Course_Group::gates:
            if (!PLACE_GATES(row.file, SLALOM_GATES, Gate_Count)) return 0;  // told by the placement
            return Attach_Sprites(Gate_Table, Gate_Count);
        case Course_Group::sky: {
            const int32_t d = Game_Options.view_distance;
            // Distances 0 and 1 choose their own sky model, and any other value, negative ones
            // included, chooses the third. A view distance of 5 therefore gives index 2.
            const int32_t index = d == 0 || d == 1 ? d : 2;
            return LOAD_SKY(Dark_Course == 1 ? course.sky_night[index] : course.sky_day[index]);
        }
    }
    // Reached only by a group value outside the enum, which fails the build.
    return 0;
}

// --- banners, tunnel, racers ------------------------------------------------------------

// A mesh builder the course keeps, loaded from `file` and dressed.
scene::MeshBuilder* Load_Kept_Mesh(const char* file, scene::Quality quality, bool perspective) {
    scene::MeshBuilder* mesh = nullptr;
    scene::Result r = Course_Root()->create_mesh_builder(mesh);
    if (r != scene::ok) {
        REPORT_COURSE_FILE(r, file);
        return nullptr;
    }
    // Kept before loading, so a mesh whose file can't be read or dressed is still freed by
    // Release_Course. The caller gets a borrowed pointer and must not release it.
    Keep_Course_Reference(mesh);
    if ((r = mesh->load(Game_Path(file).c_str(), Load_Texture_Cached)) != scene::ok) {
        REPORT_COURSE_FILE(r, file);
        return nullptr;
    }
    if (mesh->set_color_rgb(1.0f, 1.0f, 1.0f) != scene::ok || mesh->set_quality(quality) != scene::ok ||
        mesh->set_perspective(perspective) != scene::ok) {
        Course_File_Note(file, "could not be dressed (colour, quality or perspective)");
        Show_Scene_Failure();
        return nullptr;
    }
    return mesh;
}

// Loads all four banners from the course's own folder, such as "stunt_1\STRT_STR.X", but hangs
// only the first on Course_Frame. The other three are held in Banner_Meshes unattached.
int Load_Banners(const Course_Entry& course) {
    static const char* const STEMS[4] = {"STRT_STR", "STRT_RDY", "STRT_SET", "STRT_GO"};
    for (int b = 0; b < 4; ++b) {
        const std::string file = std::string(course.folder) + "\\" + STEMS[b] + ".X";
        if (!(Banner_Meshes[b] = Load_Kept_Mesh(file.c_str(), scene::quality::unlit_flat, false))) return 0;
        if (b == BANNER_STR && !Attach(Course_Frame, Banner_Meshes[b])) return 0;
    }
    return 1;
}

int Create_Spinning_Tunnel() {
    if (!(Spin_Frame = Make_Frame(Scene_Root_Frame))) return 0;
    if (Spin_Frame->set_position(Scene_Root_Frame, SPIN_X, SPIN_Y, SPIN_Z) != scene::ok ||
        Spin_Frame->set_orientation(Scene_Root_Frame, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f) != scene::ok) {
        Show_Scene_Failure();
        return 0;
    }
    // The software device gets flat unlit shading, any other device gouraud. The tunnel goes on
    // Spin_Frame instead of Course_Frame, so it can be turned without moving the rest of the
    // course.
    const scene::Quality quality =
        Game_Options.software_3d == 0 ? scene::quality::gouraud : scene::quality::unlit_flat;
    scene::MeshBuilder* tunnel = Load_Kept_Mesh("stunt_2\\tun_spin.x", quality, true);
    return tunnel && Attach(Spin_Frame, tunnel) ? 1 : 0;
}

// Makes the shared root frame even when racers is 0. Model files are numbered from 1 while the
// tables count from 0, hence k + 1. Load_AI_Racer_Model must succeed before AI_Frames[k] and
// AI_Animations[k] are used below it.
int Load_Racer_Models(const Course_Entry& course, int32_t racers) {
    if (!Make_Racer_Root_Frame()) return 0;
    for (int32_t k = 0; k < racers; ++k) {
        const std::string model = AI_Racer_Model_File(course.folder, k + 1);
        if (!Load_AI_Racer_Model(k, model.c_str())) return 0;
        AI_Animation_Times[k] = 0.0;
        if (AI_Frames[k]->set_position(Scene_Root_Frame, RACER_PARK_X, RACER_PARK_Y, RACER_PARK_Z) != scene::ok) {
            Show_Scene_Failure();
            return 0;
        }
        // Poses the model directly through its animation; the racer's entry in AI_Animation_Times
        // stays at the 0.0 set above.
        if (const scene::Result r = AI_Animations[k]->set_time(RACER_START_POSE); r != scene::ok) {
            REPORT_RM(r);
            return 0;
        }
    }
    return 1;
}

// Reads one path per racer, from the sled list for racer kind 2 and from the normal list
// otherwise. A path that reads without error but has no points is refused as well, because placing
// the racer needs point 0.
int Read_Racer_Paths(const Course_Entry& course, int32_t racers) {
    const char* const* paths = Racer_Kind == 2 ? course.sled_paths : course.paths;
    for (int32_t k = 0; k < racers; ++k) {
        if (!Read_View_Path(paths[k], AI_Racers[k].point_count, AI_Paths[k])) return 0;
        if (AI_Racers[k].point_count < 1) {
            Course_File_Note(paths[k], "holds no path points");
            return 0;
        }
    }
    // A null demo_path means the course has no demo run; the demo tables are then left as they
    // were.
    if (course.demo_path) {
        if (!Read_Demo_Path(course.demo_path, Demo_Point_Count, Demo_Path)) return 0;
        if (Demo_Point_Count < 1) {
            Course_File_Note(course.demo_path, "holds no path points after its ten run-up lines");
            return 0;
        }
    }
    return 1;
}

// Stands racer k on the ground at the first point of its path, facing along
// it, with the skill this course's table gives it for the racer kind.
int Place_Racer(const Course_Entry& course, int32_t k) {
    const double skill = Racer_Kind == 2 ? course.sled_skill[k] : course.skill[k];
    // Needs the ground blocks loaded and a path with at least one point, so Build calls this after
    // both. On failure the first path point is printed, to show which file and position to
    // correct.
    if (!Reset_AI_Racer(k, skill)) {
        const Path_Point& start = AI_Paths[k][0];
        char what[120];
        std::snprintf(what, sizeof what, "starts at x %.1f, z %.1f with no ground under it", start.x,
                      start.z);
        Course_File_Note((Racer_Kind == 2 ? course.sled_paths : course.paths)[k], what);
        return 0;
    }
    return 1;
}

int Build(const Course_Entry& course) {
    scene::Root* root = Course_Root();
    // Checked once here, because the helpers below use the root and the scene frame without
    // testing them again.
    if (!root || !Scene_Root_Frame || !Camera_Frame) {
        std::fprintf(stderr, "kelvara: %s cannot be built before the 3D scene is set up\n", course.folder);
        REPORT_RM(scene::err::bad_object);
        return 0;
    }

    // 1. Camera and player at the start.
    if (!Put_Player_At(course.start, course.direction, course.heading)) {
        Show_Scene_Failure();
        return 0;
    }
    Player_Racer.up_x = 0.0;
    Player_Racer.up_y = 1.0;
    Player_Racer.up_z = 0.0;

    // 2, 3. The course frame and the lights.
    if (!(Course_Frame = Make_Frame(Scene_Root_Frame))) return 0;
    if (!Create_Lights(course)) return 0;

    // 4. The group table.
    for (const Course_Row& row : course.rows) {
        // A row that doesn't apply is skipped and doesn't count as a failure.
        if (Row_Applies(row.when) && !Run_Row(course, row)) return 0;
    }

    // 5, 6. Banners, then stunt_2's spinning tunnel.
    if (!Load_Banners(course)) return 0;
    if (course.spinning_tunnel && !Create_Spinning_Tunnel()) return 0;

    // 7-9. The computer racers.
    int32_t racers = Game_Options.racer_count;
    // Keeps the count within the racer tables: a setting above the capacity is cut down to it and
    // a negative one becomes 0. With 0 racers the loops do nothing, but the root frame and any
    // demo path are still prepared.
    if (racers > AI_RACER_CAPACITY) racers = AI_RACER_CAPACITY;
    if (racers < 0) racers = 0;
    if (!Load_Racer_Models(course, racers)) return 0;
    if (!Read_Racer_Paths(course, racers)) return 0;
    // A separate pass, so that no racer is placed until all the models and paths have been read.
    for (int32_t k = 0; k < racers; ++k) {
        if (!Place_Racer(course, k)) return 0;
    }

    // 10.
    Demo_Point = 0;
    Demo_Frame_Count = 0;
    return 1;
}

}  // namespace

scene::Root* Course_Root() { return Texture_Root; }

// Takes over a reference the caller already owns and adds none of its own. Pass each reference
// once, because Release_Course releases every entry; null is ignored.
void Keep_Course_Reference(scene::Object* object) {
    if (object) Course_References.push_back(object);
}

void Show_Scene_Failure() { Show_Diagnostic_Message("A failure occured while building the scene.\n"); }

void Course_File_Note(const char* file, const char* what) {
    std::fprintf(stderr, "kelvara: %s: %s\n", Game_Path(file).c_str(), what);
}

void Report_Course_File(scene::Result code, const char* file, const char* source, int line) {
    Report_RM_File_Failure(code, "course file", Game_Path(file).c_str(), source, line);
}

int BUILD_COURSE(Course_Id course) {
    const Course_Entry& entry = Course_Catalogue(course);
    // Drops any error left by earlier scene calls, so what is recorded afterwards belongs to this
    // build.
    scene::clear_last_error();
    const int built = Build(entry);
    if (!built) std::fprintf(stderr, "kelvara: the course %s was not built\n", entry.folder);
    return built;
}

// Works after a complete build, a failed one or none at all, since each step tests for null or
// walks a list that may be empty. The order matters: lights come off their frames before they are
// released, and pointers are cleared only once nothing here needs them.
void Release_Course() {
    Release_AI_Racer_Models();
    // Light frames made by the menu outlive the course. Without this the old lights would stay on
    // them and the next build would add its own beside them.
    if (Ambient_Light_Frame && Ambient_Light) Ambient_Light_Frame->delete_light(Ambient_Light);
    if (Light_Frame && Course_Light) Light_Frame->delete_light(Course_Light);
    if (Ambient_Light) Ambient_Light->release();
    if (Course_Light) Course_Light->release();
    Ambient_Light = nullptr;
    Course_Light = nullptr;
    // Goes backwards so that later objects are released before those they were built on; the
    // banner meshes, for example, go before Course_Frame.
    for (auto it = Course_References.rbegin(); it != Course_References.rend(); ++it) {
        // A frame has to leave its parent as well, or it would remain part of the scene. Meshes
        // fail the cast and are simply released.
        if (auto* frame = dynamic_cast<scene::Frame*>(*it); frame && frame->parent()) {
            frame->parent()->delete_child(frame);
        }
        (*it)->release();
    }
    Course_References.clear();
    scene::Frame** frames[2] = {&Ambient_Light_Frame, &Light_Frame};
    for (int f = 0; f < 2; ++f) {
        scene::Frame* own = Own_Light_Frames[f];
        if (!own) continue;
        if (own->parent()) own->parent()->delete_child(own);
        own->release();
        // Nulls the shared pointer only if it still names the builder's frame; a frame put there
        // by other code since then is kept.
        if (*frames[f] == own) *frames[f] = nullptr;
        Own_Light_Frames[f] = nullptr;
    }
    Course_Frame = Water_Frame = Spin_Frame = Racer_Root_Frame = nullptr;
    for (scene::MeshBuilder*& banner : Banner_Meshes) banner = nullptr;
    Reset_Course_Tables();
    Reset_Racer_State();
}
