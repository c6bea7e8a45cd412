// The course catalogue as the generator sees it: every course folder's files
// (the union over detail levels and racer kinds), its start and its route.
#pragma once
#include <string>
#include <vector>

namespace assetgen {

struct RoutePoint {
    double x, z, ground;
};

struct CourseInfo {
    std::string folder;
    double start_x = 0, start_z = 0;
    double dir_x = 0, dir_z = -1;  // direction of travel at the start
    // How steeply the ground at the start runs downhill, in degrees: the racer
    // looks down along it through the countdown, so the start banners are
    // placed for that view (the course check measures it on the built ground).
    double start_slope = 0;
    bool dark = false;     // raced at night (the tunnel)
    std::vector<RoutePoint> route;  // start to the end of the run-out
    int path_points = 0;   // points in each racer path (0: as many as the route needs)
    std::vector<std::string> ground, collision, gouraud, unlit, jumps, zones, gate_blocks, water;
    std::vector<std::string> skies;        // sky dome files in this folder
    std::vector<std::string> paths;        // racer path files
    std::string demo_path;                 // stunt_1 only
    std::string pine_file, broadleaf_file, gate_file;
    char sky_look = 'd';                         // 'd' day, 'u' dusk, 'o' overcast, 'm' morning
};

const std::vector<CourseInfo>& courses();
const CourseInfo* course(const std::string& folder);

// "stem01".."stemNN" with two digits (or `width` digits), each + ".X".
std::vector<std::string> numbered(const std::string& folder, const std::string& stem, int first, int last,
                                  int width = 2, const std::string& suffix = "");

// The pine set file names and sizes (model k serves size 110 - 10k).
struct TreeModel {
    const char* file;
    double width, height;
};
const std::vector<TreeModel>& pine_set();

// Racer model files of a course folder, in kind order skier, board, sled and racer 1..4.
std::vector<std::string> racer_files(const std::string& folder);
// Start banners of a course folder.
std::vector<std::string> banner_files(const std::string& folder);

}  // namespace assetgen
