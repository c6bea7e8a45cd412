// The course check passes the generated courses and, on copies of each
// course broken one way at a time, names the rule that was broken.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue.h"
#include "course/test_folder.h"
#include "course_check.h"
#include "xfile_scan.h"

namespace fs = std::filesystem;

namespace {

// One call of the course check, split by stream. The tests read the pass figures (rings, gates,
// ramps) from `out` and the problem and warning lines from `err`, so a message that moved to the
// other stream would change what they see.
struct CheckRun {
    int problems;
    std::string out, err;
};

// Both captures start before the check and both end before the return, because gtest allows one
// open capture per stream. That is what lets a test call this many times in a loop.
CheckRun run_check(const fs::path& dir, const std::string& folder) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int problems = assetgen::check_course(dir, folder);
    std::string out = testing::internal::GetCapturedStdout();
    return {problems, out, testing::internal::GetCapturedStderr()};
}

// The report lines about `folder` that are problems (not warnings).
std::vector<std::string> problem_lines(const std::string& err, const std::string& folder) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    // The folder is part of the prefix, so a line about another course is left out even when it
    // stands in the same report.
    const std::string prefix = "kelvara-assets: " + folder + ": ";
    for (std::string line; std::getline(in, line);) {
        // `rfind(prefix, 0) == 0` is true only when the line starts with the prefix. It must come
        // first: it proves the line is long enough for `compare` to start at `prefix.size()`,
        // which would otherwise throw. The 8 is the length of "warning:". A line going on with
        // "roof: ..." is kept, one going on with "warning: ..." is dropped.
        if (line.rfind(prefix, 0) == 0 && line.compare(prefix.size(), 8, "warning:") != 0) lines.push_back(line);
    }
    return lines;
}

// Binary mode keeps the line endings as they are, so an edited copy differs from its source only
// where the edit changed it. A file that can't be opened gives an empty string, not an error.
std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The .X text of Mesh_Text without its header, to append to a course file.
std::string extra_mesh(const std::vector<std::vector<Block_Vertex>>& faces, const char* texture = nullptr,
                       Block_Vertex normal = {0, 1, 0}) {
    // The header is taken to be the first line, so everything up to the first line feed is cut and
    // the course file keeps its single header. The line feed put in front makes the new mesh start
    // on a line of its own even if the file doesn't end with one. The default normal points
    // straight up, which suits level faces.
    const std::string text = Mesh_Text(faces, texture, &normal);
    return "\n" + text.substr(text.find('\n') + 1);
}

struct PathPoint {
    double x, z, ground;
};

// Racer path 1 of the generated stunt_1 (x, z and the ground it records).
const std::vector<PathPoint>& racing_line() {
    // Filled on the first call and kept for the whole run, so the many cases that ask for a point
    // parse the path file once.
    static const std::vector<PathPoint> points = [] {
        std::vector<PathPoint> p;
        std::istringstream in(read_text(Generated_Data() / "stunt_1/vue/t9_01.vue"));
        std::string line;
        // The first line is read and thrown away; points start on the second.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream t(line);
            double index, x, z, r;
            // Only the first four fields are read, and a line that doesn't start with four numbers
            // is skipped without a word. The ground is the fourth field less 2: a recorded 102
            // gives ground 100. Cases index this vector directly, and point 1500 here has to be
            // the point 1500 that the report names.
            if (t >> index >> x >> z >> r) p.push_back({x, z, r - 2.0});
        }
        return p;
    }();
    return points;
}

// The stunt_1 GROUND file whose faces cover (x, z), its face count and the
// first face there.
struct GroundUnder {
    // An empty `file` means that no face covers the point, and callers assert on it before they go
    // on. `faces` counts the whole file, not the faces at the point. `triangle` holds three
    // corners as x, y, z in turn, starting at 0, 3 and 6. Callers unpack the members by position,
    // so their order matters.
    std::string file;
    size_t faces = 0;
    std::array<float, 9> triangle{};
};

// Walks the GROUND files in the order of the course's list and stops at the first face over the
// point. Where neighbouring files overlap the others go unnoticed; ground_files_under collects
// them all.
GroundUnder ground_under(double x, double z) {
    for (const std::string& file : assetgen::course("stunt_1")->ground) {
        const assetgen::XScan scan = assetgen::scan_xfile(read_text(Generated_Data() / file), true);
        for (const auto& t : scan.triangles) {
            // Tells on which side of the edge from corner a to corner b the point lies, seen from
            // above; heights play no part. For corners (0,0), (10,0), (0,10) in x and z, the point
            // (2,2) gives 20, 60 and 20, all of one sign, so it is inside. The point (20,2) gives
            // -120 for the second edge and is outside.
            auto side = [&](int a, int b) {
                return (t[3 * b] - t[3 * a]) * (z - t[3 * a + 2]) - (t[3 * b + 2] - t[3 * a + 2]) * (x - t[3 * a]);
            };
            const double s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
            // Both sign patterns are accepted because the faces may wind either way. Zero counts
            // as inside, so a point on an edge shared by two faces can't fall between them.
            if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return {file, scan.faces, t};
        }
    }
    return {};
}

// The up normal of the plane of a scanned triangle.
Block_Vertex plane_normal(const std::array<float, 9>& t) {
    // Cross product of the two edges that leave the first corner. The result isn't scaled to
    // length 1: corners (0,0,0), (10,0,0), (0,0,10) give (0,-100,0), which the test below turns
    // into (0,100,0). A vertical face has y 0 and keeps whatever direction its winding gives.
    const float ux = t[3] - t[0], uy = t[4] - t[1], uz = t[5] - t[2];
    const float vx = t[6] - t[0], vy = t[7] - t[1], vz = t[8] - t[2];
    Block_Vertex n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    if (n.y < 0) n = {-n.x, -n.y, -n.z};
    return n;
}

// The generated course `folder` under `root` as links, file by file (its
// racer paths too), so a case can swap one file for an edited copy.
void Link_Course(const fs::path& root, const std::string& folder) {
    // The folders are real and only the files in them are links. Edit relies on this: it removes a
    // path and writes a new file there, and through a linked folder that would hit the generated
    // data itself. Creating a link over an existing one throws, so the root has to be emptied
    // first.
    const fs::path from = Generated_Data() / folder;
    fs::create_directories(root / folder / "vue");
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        // "vue" already exists under the root as a real folder; its files are linked one by one in
        // the loop below.
        if (name != "vue") fs::create_symlink(entry.path(), root / folder / name);
    }
    for (const auto& entry : fs::directory_iterator(from / "vue")) {
        fs::create_symlink(entry.path(), root / folder / "vue" / entry.path().filename());
    }
}

// A copy of the generated stunt_1 made of links, made once for the suite. A
// case swaps the links of the files it breaks for edited copies while it runs.
class BrokenCourses : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test programs that run at the same time out of each other's
        // folders. Anything left under the same name is removed before the links are made.
        root_ = new fs::path(fs::temp_directory_path() / ("kelvara_course_check_" + std::to_string(getpid())));
        fs::remove_all(*root_);
        // A Fault may only name a folder from this list, since the check runs on this root and
        // Edit replaces files in it.
        for (const std::string folder : {"stunt_1", "stunt_2", "speed_1"}) {
            Link_Course(*root_, folder);
        }
    }
    static void TearDownTestSuite() {
        // Removing the tree deletes the links themselves and doesn't follow them, so the generated
        // courses stay.
        fs::remove_all(*root_);
        delete root_;
        root_ = nullptr;
    }
    // Static because gtest calls the suite set-up and tear-down without a fixture object. It is
    // valid from SetUpTestSuite to TearDownTestSuite, and the tests share the one copy.
    static fs::path* root_;
};
fs::path* BrokenCourses::root_ = nullptr;

// One file of the linked copy replaced by an edited copy while it lives.
class Edit {
public:
    // `change` receives the generated text, not what currently lies under the root. Two edits of
    // one file therefore don't add up: the later one replaces the earlier. A case that needs
    // several changes in a file must make them in one `change`.
    Edit(const fs::path& root, std::string name, const std::function<std::string(const std::string&)>& change)
        : root_(root), name_(std::move(name)) {
        const std::string text = change(read_text(Generated_Data() / name_));
        // The link has to go before the write. Opening it for output would follow it and overwrite
        // the generated file. The unnamed stream is closed at the end of its statement, so the
        // check reads a complete file.
        fs::remove(root_ / name_);
        std::ofstream(root_ / name_, std::ios::binary) << text;
    }
    // Puts the link back, so the next case finds the course whole again. The root must still exist
    // at this point, which holds because the edits are local to a test body and the suite folder
    // is removed after the last test.
    ~Edit() {
        fs::remove(root_ / name_);
        fs::create_symlink(Generated_Data() / name_, root_ / name_);
    }

private:
    // Edits holds these objects through pointers for a reason: a vector of plain Edit values would
    // copy them as it grows, and destroying the old ones would restore the links while the case
    // still needs the broken files.
    fs::path root_;
    std::string name_;
};

using Edits = std::vector<std::unique_ptr<Edit>>;

// One way to break a course and the report line it must cause. The `name` only labels the case in
// the test output; `rule` and `words` are matched against the report.
struct Fault {
    const char* name;
    const char* rule;   // the rule the report names; null: nothing is broken
    const char* words;  // words of the report line
    // When false, problem lines of other rules are allowed beside the expected one, as one change
    // to the ground can upset several rules at once.
    bool alone;         // no other rule fires
    // Makes the edits and hands them to the caller's list, which keeps them alive while the check
    // runs. It returns nothing because the ASSERT macros inside need a void function.
    std::function<void(const fs::path&, Edits&)> breaks;
    const char* folder = "stunt_1";
};

// These three dereference the result of the lookup without a test, so the folder names must be in
// the catalogue.
const assetgen::CourseInfo& stunt_1() { return *assetgen::course("stunt_1"); }
const assetgen::CourseInfo& stunt_2() { return *assetgen::course("stunt_2"); }
const assetgen::CourseInfo& speed_1() { return *assetgen::course("speed_1"); }

// The triangles of a generated course file.
std::vector<std::vector<Block_Vertex>> triangles_of(const std::string& file) {
    // Turns the flat nine-number triangles of the scan into corner lists, the form that Mesh_Text
    // and extra_mesh take.
    std::vector<std::vector<Block_Vertex>> faces;
    for (const auto& t : assetgen::scan_xfile(read_text(Generated_Data() / file), true).triangles) {
        faces.push_back({{t[0], t[1], t[2]}, {t[3], t[4], t[5]}, {t[6], t[7], t[8]}});
    }
    return faces;
}

// The generated GROUND files of a course whose faces cover (x, z) (neighbours overlap).
std::vector<std::string> ground_files_under(const assetgen::CourseInfo& c, double x, double z) {
    std::vector<std::string> files;
    for (const std::string& file : c.ground) {
        for (const auto& t : triangles_of(file)) {
            auto side = [&](int a, int b) {
                // The same seen-from-above side test as in ground_under, written for corner lists.
                return (t[b].x - t[a].x) * (z - t[a].z) - (t[b].z - t[a].z) * (x - t[a].x);
            };
            const double s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
            if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) {
                files.push_back(file);
                // Leaves only the loop over faces, so a file is listed once however many of its
                // faces cover the point, and the next file is still searched.
                break;
            }
        }
    }
    return files;
}

// A point well inside the course to hang small test faces on, away from every path.
Block_Vertex off_track(double dx) {
    // Cases pass different offsets. The height is a fixed 1500 and doesn't follow the ground.
    return {static_cast<float>(stunt_1().start_x + dx), 1500.0f, static_cast<float>(stunt_1().start_z)};
}

const std::vector<Fault>& faults() {
    // The first entry breaks nothing and shows that the linked copy itself passes. Without it, a
    // fault could seem to be found when the linking was at fault. Each later entry starts from
    // whole links, so entries don't depend on the ones before them.
    static const std::vector<Fault> table = {
        {"nothing", nullptr, "", true, [](const fs::path&, Edits&) {}},
        {"no ground under the start", "ground under", "the player's start", false,
         [](const fs::path& root, Edits& edits) {
             const auto [file, faces, under] = ground_under(stunt_1().start_x, stunt_1().start_z);
             ASSERT_FALSE(file.empty());
             // The file keeps one face, far from the course.
             edits.push_back(std::make_unique<Edit>(root, file, [](const std::string&) {
                 static const Block_Vertex up{0, 1, 0};
                 // The old text is dropped, not added to, so the rest of this file's ground
                 // disappears as well. That is why other rules may fire here.
                 return Mesh_Text({{{50000, 0, 50000}, {50010, 0, 50000}, {50000, 0, 50010}}}, nullptr, &up);
             }));
         }},
        {"a roof over the track", "roof", "t9_01.vue point 1500", false,
         [](const fs::path& root, Edits& edits) {
             const PathPoint p = racing_line().at(1500);
             const auto [file, faces, under] = ground_under(p.x, p.z);
             ASSERT_FALSE(file.empty());
             // One face is going to be added, so the file may hold at most 1498 now. Stopping here
             // names the file, where going on could report a different rule than the one under
             // test.
             ASSERT_LT(faces + 1, 1500u) << file;
             const float x = p.x, z = p.z, y = p.ground + 20;
             edits.push_back(std::make_unique<Edit>(root, file, [=](const std::string& text) {
                 // The triangle is placed so that the point lies well within it: at the point's
                 // own z it still reaches 15 units to either side in x, half of the 30 at its
                 // base.
                 return text + extra_mesh({{{x - 30, y, z - 30}, {x, y, z + 30}, {x + 30, y, z - 30}}});
             }));
         }},
        {"a roof over the start", "roof", "the player's start", false,
         [](const fs::path& root, Edits& edits) {
             // The height comes from the first point of racer path 1, while x and z are the
             // player's start.
             const float x = stunt_1().start_x, z = stunt_1().start_z, y = racing_line().at(0).ground + 20;
             const auto [file, faces, under] = ground_under(x, z);
             ASSERT_FALSE(file.empty());
             ASSERT_LT(faces + 1, 1500u) << file;
             edits.push_back(std::make_unique<Edit>(root, file, [=](const std::string& text) {
                 return text + extra_mesh({{{x - 10, y, z - 10}, {x, y, z + 10}, {x + 10, y, z - 10}}});
             }));
         }},
        {"a step of 2.5 in the track", "ride", "steps 2.5 units", true,
         [](const fs::path& root, Edits& edits) {
             // The face under a point of the racing line, lifted as it is.
             const PathPoint p = racing_line().at(1500);
             const auto [file, faces, t] = ground_under(p.x, p.z);
             ASSERT_FALSE(file.empty());
             ASSERT_LT(faces + 1, 1500u) << file;
             // The original face stays in the file and the lifted copy lies 2.5 above it, so the
             // rise appears at the borders of this one face.
             const std::vector<Block_Vertex> lifted = {
                 {t[0], t[1] + 2.5f, t[2]}, {t[3], t[4] + 2.5f, t[5]}, {t[6], t[7] + 2.5f, t[8]}};
             edits.push_back(std::make_unique<Edit>(root, file, [=](const std::string& text) {
                 // The face may slope, so its own plane gives the normal. A plain upward one would
                 // not match the surface.
                 return text + extra_mesh({lifted}, nullptr, plane_normal(t));
             }));
         }},
        {"the ground under ring 1 raised", "ring", "misses ring 1", false,
         [](const fs::path& root, Edits& edits) {
             // A level patch 20 above the ring's ground: the eye passes above its middle band.
             const float x = 108.245f, z = 2063.0f, y = 432.4f + 20.0f;
             const auto [file, faces, under] = ground_under(x, z);
             ASSERT_FALSE(file.empty());
             ASSERT_LT(faces + 1, 1500u) << file;
             edits.push_back(std::make_unique<Edit>(root, file, [=](const std::string& text) {
                 // The base is 100 behind the point and the tip 200 ahead of it, so at the point
                 // itself the patch is still 133 units wide to each side. Its height is 452.4.
                 return text + extra_mesh({{{x - 200, y, z - 100}, {x, y, z + 200}, {x + 200, y, z - 100}}});
             }));
         }},
        {"a vertical ground face", "GROUND face", "vertical", true,
         [](const fs::path& root, Edits& edits) {
             const Block_Vertex v = off_track(300);
             const auto [file, faces, under] = ground_under(stunt_1().start_x, stunt_1().start_z);
             edits.push_back(std::make_unique<Edit>(root, file, [=](const std::string& text) {
                 // Seen from above the three corners lie on one line, from v to 10 along both x
                 // and z, so the face has no area in plan. The normal written with it is still the
                 // default upward one: the shape is what the rule must notice.
                 return text + extra_mesh({{v, {v.x + 10, v.y, v.z + 10}, {v.x, v.y + 10, v.z}}});
             }));
         }},
        {"a downward normal", "GROUND face", "does not point up", true,
         [](const fs::path& root, Edits& edits) {
             const Block_Vertex v = off_track(400);
             const auto [file, faces, under] = ground_under(stunt_1().start_x, stunt_1().start_z);
             edits.push_back(std::make_unique<Edit>(root, file, [=](const std::string& text) {
                 // Here the shape is sound and level, and the recorded normal alone is wrong.
                 return text + extra_mesh({{v, {v.x + 10, v.y, v.z}, {v.x, v.y, v.z + 10}}}, nullptr, {0, -1, 0});
             }));
         }},
        {"a tree on the racing line", "trees", "from t9_01.vue point", true,
         [](const fs::path& root, Edits& edits) {
             const PathPoint p = racing_line().at(800);
             edits.push_back(std::make_unique<Edit>(root, stunt_1().pine_file, [=](const std::string& text) {
                 char entry[80];
                 // The entry is written in whole numbers, so the point is rounded: x 12.6 and z
                 // -40.2 give "13 0 -40 100". The tree can thus stand up to half a unit from the
                 // racing line on each axis.
                 std::snprintf(entry, sizeof entry, "%d 0 %d 100\n", int(std::lround(p.x)), int(std::lround(p.z)));
                 return text + entry;
             }));
         }},
        {"a texture in the JUMPS file", "textures", "snow.bmp", true,
         [](const fs::path& root, Edits& edits) {
             // A twin of the first ramp face, so the ramps stay as they were.
             const std::string file = stunt_1().jumps.at(0);
             const auto scan = assetgen::scan_xfile(read_text(Generated_Data() / file), true);
             ASSERT_FALSE(scan.triangles.empty());
             const auto& t = scan.triangles[0];
             const std::vector<Block_Vertex> twin = {{t[0], t[1], t[2]}, {t[3], t[4], t[5]}, {t[6], t[7], t[8]}};
             const Block_Vertex n = plane_normal(t);
             edits.push_back(std::make_unique<Edit>(root, file, [=](const std::string& text) {
                 return text + extra_mesh({twin}, "snow.bmp", n);
             }));
         }},
        {"a ramp under the flight from the big kicker", "flights", "passes over a ramp", false,
         [](const fs::path& root, Edits& edits) {
             // A level ramp face across the racing line some 350 units past the big kicker's lip.
             const auto& line = racing_line();
             // The course runs towards smaller z here, so the loop stops at the first point at or
             // below 640. With z values 652, 641, 639 that is index 2.
             size_t i = 0;
             while (i < line.size() && line[i].z > 640) ++i;
             // Must hold before `line[i + 30]` below, which does no range check. It also catches a
             // path that never gets down to 640.
             ASSERT_LT(i + 30, line.size());
             const PathPoint p = line[i + 30];
             const float x = p.x, z = p.z, y = p.ground + 0.5f;
             edits.push_back(std::make_unique<Edit>(root, stunt_1().jumps.at(0), [=](const std::string& text) {
                 return text + extra_mesh({{{x - 60, y, z - 40}, {x, y, z + 40}, {x + 60, y, z - 40}}});
             }));
         }},
        {"the READY banner raised into the heads-up strip", "banners", "RDY banner", true,
         [](const fs::path& root, Edits& edits) {
             // a board 60 units ahead of the start, 50 to 60 above the eye
             const float x = float(stunt_1().start_x), z = float(stunt_1().start_z) - 60;
             // Smaller z is ahead, so the normal (0, 0, 1) turns the board back towards the start.
             // The board's corners lie 57 and 67 above the start's ground.
             const float y = float(stunt_1().route.front().ground) + 57;
             edits.push_back(std::make_unique<Edit>(root, "stunt_1/STRT_RDY.X", [=](const std::string& text) {
                 return text + extra_mesh({{{x - 40, y, z}, {x + 40, y, z}, {x, y + 10, z}}}, nullptr, {0, 0, 1});
             }));
         }},
        {"a level COLLISION face", "wall face", "lies level", true,
         [](const fs::path& root, Edits& edits) {
             const Block_Vertex v = off_track(600);
             edits.push_back(std::make_unique<Edit>(root, stunt_1().collision.at(0), [=](const std::string& text) {
                 // All three corners share one height. The same shape would be ordinary in a
                 // GROUND file; it breaks the rule because it is put into a COLLISION file.
                 return text + extra_mesh({{v, {v.x + 10, v.y, v.z}, {v.x, v.y, v.z + 10}}});
             }));
         }},
        {"a stopping wall beside a wall", "stopping wall", "ordinary wall", true,
         [](const fs::path& root, Edits& edits) {
             const std::string file = stunt_1().collision.at(0);
             const auto scan = assetgen::scan_xfile(read_text(Generated_Data() / file), true);
             ASSERT_FALSE(scan.triangles.empty());
             const auto& t = scan.triangles[0];
             // A copy of an existing wall face moved 3 in x and 3 in z, about 4.2 units in all.
             // Starting from a real face guarantees an ordinary wall right beside it.
             const std::vector<Block_Vertex> beam = {
                 {t[0] + 3, t[1], t[2] + 3}, {t[3] + 3, t[4], t[5] + 3}, {t[6] + 3, t[7], t[8] + 3}};
             edits.push_back(std::make_unique<Edit>(root, file, [=](const std::string& text) {
                 return text + extra_mesh({beam}, "treebrk6.bmp");
             }));
         }},
        {"the racing line back over the final-stretch line", "lines", "final stretch", false,
         [](const fs::path& root, Edits& edits) {
             edits.push_back(std::make_unique<Edit>(root, stunt_1().paths.at(0), [](const std::string& text) {
                 // The first point past z -7000 jumps beyond z -8100; the next comes back.
                 std::istringstream in(text);
                 std::string out, line;
                 // Limits the change to one point, so the line goes over once and the following
                 // point, left alone, brings it back.
                 bool moved = false;
                 while (std::getline(in, line)) {
                     std::istringstream t(line);
                     std::vector<std::string> tok;
                     for (std::string s; t >> s;) tok.push_back(s);
                     // Path lines have 11 fields, and field 2 is z. The count is tested first, so
                     // shorter lines such as a header pass through without `tok[2]` being touched.
                     if (!moved && tok.size() == 11 && std::atof(tok[2].c_str()) < -7000) {
                         tok[2] = "-8200";
                         line.clear();
                         for (const std::string& s : tok) line += s + " ";
                         moved = true;
                     }
                     out += line + "\n";
                 }
                 return out;
             }));
         }},
        {"stunt_2's far chasm bank sunk below the loss height", "loss strip", "leaves the loss strip", false,
         [](const fs::path& root, Edits& edits) {
             // The ground at the far edge of the chasm strip (x 26604) lowered 120:
             // a racer there would be lost on the bank, not in the pit.
             const auto files = ground_files_under(stunt_2(), 26604, stunt_2().start_z);
             ASSERT_FALSE(files.empty());
             // Every file over the spot has to be lowered. If one overlapping neighbour kept its
             // height, there would still be ground at the old level.
             for (const std::string& file : files) {
                 edits.push_back(std::make_unique<Edit>(root, file, [=](const std::string&) {
                     // The file is rebuilt from its triangles instead of being added to. Corners
                     // strictly between x 26500 and 26640 go down by 120 and the rest stay, so
                     // faces that cross those limits become slopes and the ground has no gap.
                     auto faces = triangles_of(file);
                     for (auto& f : faces)
                         for (Block_Vertex& v : f)
                             if (v.x > 26500 && v.x < 26640) v.y -= 120;
                     static const Block_Vertex up{0, 1, 0};
                     return Mesh_Text(faces, nullptr, &up);
                 }));
             }
         },
         "stunt_2"},
        {"stunt_2's duck-under beam in an always-loaded wall file", "duck-under", "the sled cannot pass under", false,
         [](const fs::path& root, Edits& edits) {
             const std::string beam_file = stunt_2().collision.back();
             // Guards the assumption that the beam file is the last of the list. If the catalogue
             // order changes, the case stops here and doesn't copy some other wall.
             ASSERT_NE(beam_file.find("t2cac_sm"), std::string::npos);
             const auto beam = triangles_of(beam_file);
             ASSERT_FALSE(beam.empty());
             edits.push_back(std::make_unique<Edit>(root, stunt_2().collision.front(), [=](const std::string& text) {
                 // The beam remains in its own file too; what changes is that the first collision
                 // file now contains it as well.
                 return text + extra_mesh(beam, "treebrk6.bmp", {1, 0, 0});
             }));
         },
         "stunt_2"},
        {"a ramp under the flight over stunt_2's chasm", "flights", "passes over a ramp", false,
         [](const fs::path& root, Edits& edits) {
             // A level ramp face on the pit floor, 500 units past the kicker's lip.
             const float x = 27260, z = float(stunt_2().start_z), y = 7080.5f;
             edits.push_back(std::make_unique<Edit>(root, stunt_2().jumps.at(0), [=](const std::string& text) {
                 // Only z follows the catalogue. The x and height are fixed numbers, so they have
                 // to be changed by hand if the chasm of the generated course moves.
                 return text + extra_mesh({{{x - 40, y, z - 60}, {x, y, z + 60}, {x + 40, y, z - 60}}});
             }));
         },
         "stunt_2"},
        {"a speed_1 boost pad above every boost band", "boost bands", "not inside the pad's one boost band", true,
         [](const fs::path& root, Edits& edits) {
             // A pad at x 20000, where the ground lies between the first two bands.
             const float x = 20000, z = -1460, y = 0;
             edits.push_back(std::make_unique<Edit>(root, speed_1().zones.at(1), [=](const std::string& text) {
                 return text + extra_mesh({{{x - 30, y, z - 30}, {x, y, z + 30}, {x + 30, y, z - 30}}});
             }));
         },
         "speed_1"},
        {"speed_1's beams loaded for the snowboarder too", "duck-under", "the snowboarder cannot pass under", false,
         [](const fs::path& root, Edits& edits) {
             // The positions in the collision list matter: the faces of entry 1 are copied into
             // entry 2, and entry 1 stays as it is.
             const auto beams = triangles_of(speed_1().collision.at(1));
             ASSERT_FALSE(beams.empty());
             edits.push_back(std::make_unique<Edit>(root, speed_1().collision.at(2), [=](const std::string& text) {
                 return text + extra_mesh(beams, "treebrk6.bmp", {1, 0, 0});
             }));
         },
         "speed_1"},
    };
    return table;
}

TEST(CourseCheck, FullCoursesPassWithTheirRingsAndRamps) {
    struct Full {
        const char* folder;
        const char* rings;
        int ramps;
    };
    // The ring text must match exactly, while the ramp figure is a lower bound, so a generated
    // course may gain ramps without breaking this test.
    for (const Full& c : {Full{"stunt_1", "rings passed 3 of 3", 10}, Full{"stunt_2", "rings passed 3 of 3", 13},
                          Full{"speed_1", "rings passed 0 of 0", 5}}) {
        SCOPED_TRACE(c.folder);
        const CheckRun run = run_check(Generated_Data(), c.folder);
        EXPECT_EQ(run.problems, 0) << run.err;
        // Warnings don't show in the problem count, so they are looked for separately; a generated
        // course must not cause one.
        EXPECT_EQ(run.err.find("warning:"), std::string::npos) << run.err;
        EXPECT_NE(run.out.find(c.rings), std::string::npos) << run.out;
        std::smatch m;
        // Asserted, because `m[1]` below has a value only after a match. For stunt_1, "ramps 12:"
        // would give 12 and pass the bound of 10.
        ASSERT_TRUE(std::regex_search(run.out, m, std::regex("ramps (\\d+):"))) << run.out;
        EXPECT_GE(std::stoi(m[1]), c.ramps) << run.out;
    }
}

TEST(CourseCheck, UnknownFolderIsRefused) {
    // The folder is refused by name, whatever lies on disk. The text is looked for in the whole
    // error output, not through problem_lines.
    const CheckRun run = run_check(Generated_Data(), "menu");
    EXPECT_GT(run.problems, 0);
    EXPECT_NE(run.err.find("not a course folder"), std::string::npos) << run.err;
}

TEST_F(BrokenCourses, EachFaultNamesItsRule) {
    for (const Fault& fault : faults()) {
        SCOPED_TRACE(fault.name);
        // Declared inside the loop on purpose. The edits outlive the check below and are undone at
        // the end of each pass, also when the pass ends by `continue` or `return`.
        Edits edits;
        fault.breaks(*root_, edits);
        // An ASSERT inside `breaks` leaves only that function. Without this test the loop would go
        // on to check a course that was never properly broken.
        if (HasFatalFailure()) return;
        const CheckRun run = run_check(*root_, fault.folder);
        const std::vector<std::string> lines = problem_lines(run.err, fault.folder);
        if (!fault.rule) {
            EXPECT_EQ(run.problems, 0) << run.err;
            continue;
        }
        EXPECT_GT(run.problems, 0);
        // The start a line needs to count for this rule: tool, folder and rule name, each followed
        // by a colon.
        const std::string head = std::string("kelvara-assets: ") + fault.folder + ": " + fault.rule + ": ";
        bool named = false;
        for (const std::string& line : lines) {
            const bool of_rule = line.rfind(head, 0) == 0;
            // One line has to carry both the rule and the words. The rule on one line and the
            // words on another don't count.
            named = named || (of_rule && line.find(fault.words) != std::string::npos);
            // Looks at each problem line, not just the matching one, so a side effect of the edit
            // is reported together with the line that shows it. Warnings were already left out by
            // problem_lines.
            if (fault.alone) {
                EXPECT_TRUE(of_rule) << "another rule fired: " << line;
            }
        }
        EXPECT_TRUE(named) << "no \"" << head << "..." << fault.words << "\" line in:\n" << run.err;
    }
}

// Copies of the generated slalom_1 and tunnel_1 made of links (with stunt_1's
// folder, where every course's textures live), broken one way at a time.
class BrokenSlalomAndTunnel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The extra "st_" keeps this folder apart from the one of BrokenCourses, which can be used
        // by the same process.
        root_ = new fs::path(fs::temp_directory_path() / ("kelvara_course_check_st_" + std::to_string(getpid())));
        fs::remove_all(*root_);
        // Needed before the link below, since Link_Course, which would create the root, runs only
        // afterwards.
        fs::create_directories(*root_);
        // This folder is a single link, unlike the other two. No case on this fixture may use Edit
        // on a stunt_1 file: the removal and the write would go through the link into the
        // generated data.
        fs::create_directory_symlink(Generated_Data() / "stunt_1", *root_ / "stunt_1");
        for (const char* folder : {"slalom_1", "tunnel_1"}) {
            Link_Course(*root_, folder);
        }
    }
    static void TearDownTestSuite() {
        fs::remove_all(*root_);
        delete root_;
        root_ = nullptr;
    }
    static fs::path* root_;
};
fs::path* BrokenSlalomAndTunnel::root_ = nullptr;

// Racer path 1 of a generated course.
std::vector<PathPoint> path_1(const std::string& folder) {
    // Reads the file again on each call, unlike racing_line. The format is the same: first line
    // skipped, ground taken as the fourth field less 2.
    std::vector<PathPoint> p;
    std::istringstream in(read_text(Generated_Data() / assetgen::course(folder)->paths.at(0)));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream t(line);
        double index, x, z, r;
        if (t >> index >> x >> z >> r) p.push_back({x, z, r - 2.0});
    }
    return p;
}

// The GROUND file of a course whose faces cover (x, z).
std::string ground_file_under(const std::string& folder, double x, double z) {
    // The search of ground_under for any course, giving back just the file name. An empty name
    // means that nothing covers the point.
    for (const std::string& file : assetgen::course(folder)->ground) {
        const assetgen::XScan scan = assetgen::scan_xfile(read_text(Generated_Data() / file), true);
        for (const auto& t : scan.triangles) {
            auto side = [&](int a, int b) {
                return (t[3 * b] - t[3 * a]) * (z - t[3 * a + 2]) - (t[3 * b + 2] - t[3 * a + 2]) * (x - t[3 * a]);
            };
            const double s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
            if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return file;
        }
    }
    return {};
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a `to` that contains `from` isn't replaced
    // again: "aXbX" with X to XX gives "aXXbXX". `from` must not be empty, as it would match at
    // every place and the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Like Fault but without the `alone` flag: for these two courses the test doesn't look at which
// other rules fire.
struct CourseFault {
    const char* folder;
    const char* name;
    const char* rule;   // null: nothing is broken
    const char* words;
    std::function<void(const fs::path&, Edits&)> breaks;
};

const std::vector<CourseFault>& slalom_and_tunnel_faults() {
    // Each course has its own entry that breaks nothing, because each is linked separately.
    static const std::vector<CourseFault> table = {
        {"slalom_1", "nothing", nullptr, "", [](const fs::path&, Edits&) {}},
        {"tunnel_1", "nothing", nullptr, "", [](const fs::path&, Edits&) {}},
        {"tunnel_1", "a roof in GROUND over the track in a tunnel", "roof", "tn1_o1.vue point",
         [](const fs::path& root, Edits& edits) {
             // a level face 60 above the racing line where it runs through the second tunnel
             const auto& line = path_1("tunnel_1");
             // The path runs towards smaller x here; the loop ends at the first point at or below
             // -14000, and the assertion after it catches a path that never gets there.
             size_t i = 0;
             while (i < line.size() && line[i].x > -14000) ++i;
             ASSERT_LT(i, line.size());
             const PathPoint p = line[i];
             const std::string file = ground_file_under("tunnel_1", p.x, p.z);
             ASSERT_FALSE(file.empty());
             const float x = p.x, z = p.z, y = p.ground + 60;
             edits.push_back(std::make_unique<Edit>(root, file, [=](const std::string& text) {
                 return text + extra_mesh({{{x - 40, y, z - 40}, {x, y, z + 40}, {x + 40, y, z - 40}}});
             }));
         }},
        {"tunnel_1", "racer path 1 off ring 1", "ring", "misses ring 1",
         [](const fs::path& root, Edits& edits) {
             // the points near ring 1 moved 40 to one side, out of its window
             edits.push_back(std::make_unique<Edit>(
                 root, assetgen::course("tunnel_1")->paths.at(0), [](const std::string& text) {
                     std::istringstream in(text);
                     std::string out, line;
                     while (std::getline(in, line)) {
                         std::istringstream t(line);
                         std::vector<std::string> tok;
                         for (std::string s; t >> s;) tok.push_back(s);
                         // Picks the points within 300 of x -16280.5, that is from -16580.5 to
                         // -15980.5. The field count comes first, so lines of another shape are
                         // copied as they are.
                         if (tok.size() == 11 && std::fabs(std::atof(tok[1].c_str()) + 16280.5) < 300) {
                             // Fields 2 and 5 move by the same 40. `to_string` writes six
                             // decimals, so 12 becomes "52.000000".
                             tok[2] = std::to_string(std::atof(tok[2].c_str()) + 40);
                             tok[5] = std::to_string(std::atof(tok[5].c_str()) + 40);
                             line.clear();
                             for (const std::string& s : tok) line += s + " ";
                         }
                         out += line + "\n";
                     }
                     return out;
                 }));
         }},
        {"slalom_1", "gate 5's curtains away from the racing line", "gates", "never crosses a curtain of gate 5",
         [](const fs::path& root, Edits& edits) {
             const auto& c = *assetgen::course("slalom_1");
             const float x = c.start_x - 40, z = c.start_z + 300, y = 0;
             // Index 4 is gate 5, as the list counts from 0. The whole file is replaced, so none
             // of the gate's own curtains remain on the line.
             edits.push_back(std::make_unique<Edit>(root, c.gate_blocks.at(4), [=](const std::string&) {
                 static const Block_Vertex facing{1, 0, 0};
                 return Mesh_Text({{{x, y - 2, z}, {x, y - 2, z + 30}, {x, y + 20, z + 30}}}, "gate_in.bmp", &facing);
             }));
         }},
        {"slalom_1", "gate 5 without its way through on the racing line", "gates", "misses gate 5",
         [](const fs::path& root, Edits& edits) {
             edits.push_back(std::make_unique<Edit>(root, assetgen::course("slalom_1")->gate_blocks.at(4),
                                                    [](const std::string& text) {
                                                        // The shape stays and only the texture name changes,
                                                        // so the racing line still meets the gate at the
                                                        // same place.
                                                        return replace_all(text, "gate_in.bmp", "gate_out.bmp");
                                                    }));
         }},
        {"slalom_1", "gates 3 and 4 swapped", "gates", "before gate 3",
         [](const fs::path& root, Edits& edits) {
             const auto& g = assetgen::course("slalom_1")->gate_blocks;
             // Both texts are taken from the generated data before either file is replaced. The
             // edits ignore their argument and write the other gate's text, so both gates still
             // exist and just their order is wrong.
             const std::string third = read_text(Generated_Data() / g.at(2)), fourth = read_text(Generated_Data() / g.at(3));
             edits.push_back(std::make_unique<Edit>(root, g.at(2), [=](const std::string&) { return fourth; }));
             edits.push_back(std::make_unique<Edit>(root, g.at(3), [=](const std::string&) { return third; }));
         }},
    };
    return table;
}

TEST(CourseCheck, SlalomAndTunnelPassStrictlyWithEveryGateAndRing) {
    const CheckRun slalom = run_check(Generated_Data(), "slalom_1");
    EXPECT_EQ(slalom.problems, 0) << slalom.err;
    EXPECT_EQ(slalom.err.find("warning:"), std::string::npos) << slalom.err;
    // The full count is spelled out, so a change in the number of generated gates has to be made
    // here too.
    EXPECT_NE(slalom.out.find("gates passed 37 of 37"), std::string::npos) << slalom.out;
    const CheckRun tunnel = run_check(Generated_Data(), "tunnel_1");
    EXPECT_EQ(tunnel.problems, 0) << tunnel.err;
    EXPECT_EQ(tunnel.err.find("warning:"), std::string::npos) << tunnel.err;
    EXPECT_NE(tunnel.out.find("rings passed 3 of 3"), std::string::npos) << tunnel.out;
    // Pointers to the two runs above, so the captured text isn't copied and stays in place for the
    // match results.
    for (const CheckRun* run : {&slalom, &tunnel}) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(run->out, m, std::regex("ramps (\\d+):"))) << run->out;
        EXPECT_GE(std::stoi(m[1]), 3) << run->out;
    }
}

TEST_F(BrokenSlalomAndTunnel, EachFaultNamesItsRule) {
    for (const CourseFault& fault : slalom_and_tunnel_faults()) {
        SCOPED_TRACE(std::string(fault.folder) + ": " + fault.name);
        Edits edits;
        fault.breaks(*root_, edits);
        // Ends the whole test after a failed ASSERT in the case, before a half-broken course is
        // checked.
        if (HasFatalFailure()) return;
        const CheckRun run = run_check(*root_, fault.folder);
        if (!fault.rule) {
            EXPECT_EQ(run.problems, 0) << run.err;
            continue;
        }
        EXPECT_GT(run.problems, 0);
        const std::string head = std::string("kelvara-assets: ") + fault.folder + ": " + fault.rule + ": ";
        bool named = false;
        for (const std::string& line : problem_lines(run.err, fault.folder)) {
            // Both conditions must hold on the same line; further problem lines are ignored here.
            named = named || (line.rfind(head, 0) == 0 && line.find(fault.words) != std::string::npos);
        }
        EXPECT_TRUE(named) << "no \"" << head << "..." << fault.words << "\" line in:\n" << run.err;
    }
}

}  // namespace
