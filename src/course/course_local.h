// What the course builder's files share: the scene root they create with,
// the references the course owns, and failure helpers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "course/course.h"
#include "scene/scene.h"

// The root the course is created with (the one the texture loaders use);
// null before the 3D set-up.
scene::Root* Course_Root();

// Keeps a reference the course build took, until Release_Course gives it back.
void Keep_Course_Reference(scene::Object* object);

// The message every failed course step shows on screen.

// Reports a failed scene call for a course file: the retained-mode failure
// report and a line on standard error naming the file.
#define REPORT_COURSE_FILE(code, file) Report_Course_File((code), (file), Source_Name(__FILE__), __LINE__)
void Report_Course_File(scene::Result code, const char* file, const char* source, int line);

// A line on standard error about a course file ("kelvara: <file>: <what>").
void Course_File_Note(const char* file, const char* what);

// --- the course catalogue --------------------------------------------------------
// What one row of a course's group table does.
enum class Course_Group {
    jumps,        // LOAD_JUMPS
    water,        // Water_Frame and the water animation run, LOAD_WATER
    ground,       // LOAD_GROUND
    collision,    // LOAD_COLLISION
    gouraud,      // LOAD_GOURAUD
    unlit,        // LOAD_UNLIT
    attach,       // ground, walls, scenery (and water) onto their frames
    trees,        // PLACE_TREES, then every tree onto its frame
    gates,        // PLACE_GATES, then every gate onto its frame
    gate_blocks,  // LOAD_GATE_BLOCK
    zone,         // LOAD_ZONE
    sky,          // LOAD_SKY
};

// When a row runs.
enum class Course_When {
    always,
    detail_0,
    detail_1,
    detail_2,
    detail_1_or_2,
    racer_kind_0,
    racer_kind_1,
    racer_kind_not_2,
    sky_model,  // Sky_Model_Active
};

// File stems: `pattern` with every number first..last in it ("t9sa2m%02d",
// 1, 20 -> "t9sa2m01" .. "t9sa2m20"); a pattern without '%' is one stem.
struct Stem_Run {
    const char* pattern;
    int32_t first = 0, last = 0;
};

struct Course_Row {
    Course_Group group;
    Course_When when;
    std::vector<Stem_Run> stems;  // block and water rows
    const char* file = nullptr;   // trees: the pine placement file; gates: the gate file
    const char* second_file = nullptr;  // trees: the broad-leaf placement file, if any
};

struct Course_Entry {
    const char* folder;         // "stunt_1"
    double start[3];            // the player's start (eye), scene units
    double direction[3];        // the player's viewing direction at the start
    int32_t heading;            // the player's headings at the start, 4096-unit circle
    float dark_light[3];        // where the point light stands when the course is dark
    bool dark_light_range;      // the point light reaches only 100 units
    std::vector<Course_Row> rows;
    const char* sky_day[3];     // sky domes by view_distance 0, 1, 2
    const char* sky_night[3];
    const char* paths[4];       // racer k's path (k = 1..4)
    const char* sled_paths[4];  // the same with Racer_Kind 2
    double skill[4];            // racer k's speed factor
    double sled_skill[4];       // the same with Racer_Kind 2
    const char* demo_path;      // the demo run (stunt_1), or null
    bool spinning_tunnel;       // stunt_2's spinning tunnel after the banners
};

const Course_Entry& Course_Catalogue(Course_Id course);

// The file names of a row's stems: folder "\\" stem ".X".
std::vector<std::string> Row_Files(const char* folder, const Course_Row& row);
