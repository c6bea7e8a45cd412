// kelvara-flythrough: builds a course with the game's own builder, rides a
// computer racer's path over the game's ground query, and renders pictures
// along it through the scene layer.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "course/course.h"
#include "data/data.h"

struct Ring;

struct FlyOptions {
    std::string data;            // the data folder (absolute once parsed)
    std::string course;          // course folder name: stunt_1, stunt_2, ...
    std::string out = "fly";     // picture folder (absolute once parsed)
    std::string profile;         // CSV file; empty: standard output
    double every = 300.0;        // scene units of arc length between pictures; 0: no pictures
    int32_t path = 1;            // racer path 1..4
    int32_t width = 640, height = 480;
    int32_t detail = 2;          // detail_level 0..2
    int32_t kind = 0;            // Racer_Kind 0 skier, 1 snowboarder, 2 sled
    int32_t fog = 3;             // fog_level 0..3 (3: the table-fog device's default)
    bool help = false;           // --help: the usage was shown, nothing else to do
};

// Exit codes.
constexpr int EXIT_BAD_INPUT = 2;
constexpr int EXIT_FAILED = 1;

// Reads the command line. False after one line on standard error, or after
// the usage when --help asked for it (options.help).
bool parse_fly_options(int argc, char** argv, FlyOptions& options);

// The eye stands this far above the ground (an upright racer).
constexpr double EYE_HEIGHT = 7.0;
// The shortest view distance of the options: the smallest part of a course in the scene.
constexpr double SHORTEST_VIEW = 800.0;

// One path point as the ride found it.
struct RidePoint {
    int32_t index;
    double arc;       // horizontal (x/z) distance along the path from point 0
    double x, z;
    double path_y;    // the path's own height (recorded value - 2)
    int32_t heading;  // the path's heading, 4096-unit circle
    bool has_ground;  // FINDFACE2 found ground under (x, z)
    double ground_y;  // its height, when found
};

// The ground under every point of `points`, with the arc length.
std::vector<RidePoint> ride_path(const Path_Point* points, int32_t count);

// The CSV: index, arc, x, z, path y, ground y, step from the previous point
// (ground y and step empty where there is no ground).
void write_profile(FILE* out, const std::vector<RidePoint>& ride);

// The summary lines ("# ..."): points without ground, the largest steps up
// and down, and for each ring (null: none) whether the points inside its slab
// have the eye in the ring's middle band and inside its window.
void write_summary(FILE* out, const std::vector<RidePoint>& ride, const Ring* rings);

// Where a picture at arc length `arc` stands: the point on the path there
// and a point `ahead` units further on (the end of the path extends along
// the last heading).
struct PathPlace {
    double x, z, path_y;
    int32_t heading;
    int32_t last_index;  // the path point at or before it
};
PathPlace place_at(const std::vector<RidePoint>& ride, double arc);

// The pictures: the scene set up as the race sets it, one PNG every
// options.every units of arc. Returns an exit code (0 ok).
int render_pictures(const FlyOptions& options, const std::vector<RidePoint>& ride);
