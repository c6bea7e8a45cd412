// The course check of kelvara-assets --check: builds a course folder with the
// game's own course builder and stands racers on it through the game's ground
// and wall queries, then tests what the builder loaded against the rules the
// game logic puts on course data:
//   - ground under the start, every racer path point, every tree and gate;
//     no ground face above the surface a path rides (the highest face wins);
//   - ground and ramp faces with an area on the ground plane, not vertical,
//     vertex-0 normal up and along the face's own plane; wall faces not level;
//     stopping walls kept 10 units from ordinary walls;
//   - path capacity, the tree table, trees off the racing line and on ground;
//     no textures in ramp and zone files;
//   - per course (a small table in course_check.cpp): the course's lines and
//     strips crossed once by racer path 1, its rings passed, its ramps crossed,
//     a smooth ride between the places where a racer flies, the final
//     stretch steep and clear, the banks of a loss strip above its loss
//     height, stopping walls across the line only where a skier may duck
//     (and only in files the skier alone loads), and boost pads inside their
//     boost bands, one crossed in each;
//   - on the slalom, every gate's way through across racer path 1, passed in
//     order, no miss curtain crossed and no gate under a flight; on the dark
//     course, the ground racer path 1 rides within reach of the racer's light.
// Each problem is one line on standard error:
//   "kelvara-assets: stunt_1: <rule>: <what, where (x, z)>"
// and one summary line per course goes to standard output.
#pragma once
#include <filesystem>
#include <string>

namespace assetgen {

// Checks the course folder `folder` ("stunt_1") of the data folder `dir`.
// Returns the number of problems found. Courses still waiting for their real
// design report their course-specific rules (lines, rings, ramps, final
// stretch) as "warning:" lines that do not count; every course is built in
// full today, so none does.
// Changes the working folder while it runs and puts it back.
int check_course(const std::filesystem::path& dir, const std::string& folder);

}  // namespace assetgen
