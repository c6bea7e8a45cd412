// The course check: the game's builder loads the course, the game's queries
// stand on it, and every rule the game logic puts on course data is tested on
// what was loaded. See course_check.h for the list and the message format.
#include "course_check.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bytes.h"
#include "catalogue.h"
#include "course/course.h"
#include "course/course_workshop.h"
#include "data/data.h"
#include "dynamics/dynamics.h"
#include "images/images.h"
#include "menu/menu.h"
#include "race/race_local.h"
#include "scene/scene.h"
#include "shell/display_setup.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"
#include "xfile_scan.h"

namespace assetgen {

namespace {
namespace fs = std::filesystem;

// --- the course table ---------------------------------------------------------

// One side of a half-plane: `axis` ('x' or 'z') `op` ('<' or '>') value.
struct Bound {
    char axis, op;
    double value;
};

// A line (a half-plane, or two of them together) or a strip of the course, as
// the course rules test it: the other coordinate is not tested unless a bound
// names it.
struct Area {
    const char* name;
    std::vector<Bound> bounds;
    bool drop = false;  // a racer falls here (drop strip, cliff): no smooth ride expected
};

// A ring: its slab along the travel axis and the middle band of its y bands
// with that band's window on the other horizontal axis.
struct Ring {
    char slab_axis;           // 'x' or 'z'
    double slab_lo, slab_hi;  // open
    double band_lo, band_hi;  // eye y, half-open [lo, hi)
    double window_lo, window_hi;  // the other horizontal coordinate, open
};

// A loss strip (its index in the course's strips) and its loss height (eye y).
struct LossHeight {
    size_t strip;
    double eye;
};

// An open band of the eye height.
struct Band {
    double lo, hi;
};

struct CourseRules {
    const char* folder;
    Course_Id id;
    bool strict;                // the course's own rules count as problems
    int min_ramps;              // take-offs racer path 1 makes before the finish-time line
    std::vector<Area> lines;    // final stretch, finish time, end (crossed once, never back)
    std::vector<Area> strips;   // loss and drop strips (entered once, left once)
    std::vector<Ring> rings;
    bool final_stretch_rules;   // the final stretch must be steep and clear
    // Loss strips with a loss height: a racer whose eye is lower there is out.
    std::vector<LossHeight> loss_heights = {};
    // Where a crouching skier passes under stopping walls (null: nowhere).
    bool (*skier_ducks)(double x) = nullptr;
    // Boost bands of the eye height and the zone block holding the boost pads.
    std::vector<Band> boost_bands = {};
    int boost_block = -1;
};

// Lines 0, 1, 2 of every course are the final stretch, the finish-time line
// and the end line.
constexpr int FINAL_LINE = 0, FINISH_LINE = 1, END_LINE = 2;

const std::vector<CourseRules>& course_rules() {
    static const std::vector<CourseRules> rules = {
        {"stunt_1", Course_Id::stunt_1, true, 10,
         {{"final stretch z < -8100", {{'z', '<', -8100}}},
          {"finish line z < -10343", {{'z', '<', -10343}}},
          {"end line z < -10643", {{'z', '<', -10643}}}},
         {{"loss strip 4792 < z < 5519", {{'z', '>', 4792}, {'z', '<', 5519}}, true},
          {"drop strip x > -500, 1640 < z < 1897", {{'x', '>', -500}, {'z', '>', 1640}, {'z', '<', 1897}}, true},
          {"drop strip z < 200, -7999 < x < -7527", {{'z', '<', 200}, {'x', '>', -7999}, {'x', '<', -7527}}, true}},
         {{'z', 2043, 2083, 425.25, 453.81, 82.94, 133.55},
          {'x', -3967, -3927, -711.25, -682.25, -1138.6, -1088.02},
          {'z', -3265, -3225, -1719.63, -1690.89, -8989.72, -8939.21}},
         true},
        {"stunt_2", Course_Id::stunt_2, true, 13,
         {{"final stretch x < 12500, z < 7200", {{'x', '<', 12500}, {'z', '<', 7200}}},
          {"finish line z < 4446", {{'z', '<', 4446}}},
          {"end line z < 4146", {{'z', '<', 4146}}}},
         {{"loss strip 26604 < x < 27700", {{'x', '>', 26604}, {'x', '<', 27700}}, true},
          {"drop strip 19500 < x < 21400", {{'x', '>', 19500}, {'x', '<', 21400}}, true},
          {"drop strip 9446 < z < 11849, x > 12604", {{'z', '>', 9446}, {'z', '<', 11849}, {'x', '>', 12604}}, true},
          {"drop strip 12403 < z < 15723, x > 12604", {{'z', '>', 12403}, {'z', '<', 15723}, {'x', '>', 12604}}, true},
          {"drop strip 3600 < z < 6205, x < 12604", {{'z', '>', 3600}, {'z', '<', 6205}, {'x', '<', 12604}}, true}},
         {{'x', 19845, 19885, 5799, 5820, 7227, 7264},
          {'z', 12051, 12091, 4637, 4658, 14711, 14748},
          {'z', 12505, 12545, 3220, 3241, 10214, 10251}},
         true,
         {{0, 7265}},
         [](double x) { return 25000 <= x && x <= 25200; }},
        {"slalom_1", Course_Id::slalom_1, true, 5,
         {{"final stretch x > 16700, z > 4000", {{'x', '>', 16700}, {'z', '>', 4000}}},
          {"finish line x > 18735, z > 4000", {{'x', '>', 18735}, {'z', '>', 4000}}},
          {"end line x > 19035, z > 4000", {{'x', '>', 19035}, {'z', '>', 4000}}}},
         {},
         {},
         false},
        {"tunnel_1", Course_Id::tunnel_1, true, 3,
         {{"final stretch x < -46493", {{'x', '<', -46493}}},
          {"finish line x < -48314", {{'x', '<', -48314}}},
          {"end line x < -48614", {{'x', '<', -48614}}}},
         {{"loss strip -30500 < x < -29090", {{'x', '>', -30500}, {'x', '<', -29090}}, true}},
         {{'x', -16300.5, -16260.5, -3184.81, -3165.58, -270.76, -236.63},
          {'x', -29976.04, -29936.04, -6354.43, -6332.23, -409.83, -370.77},
          {'x', -36818.61, -36778.61, -7742.65, -7720.55, -410.59, -371.53}},
         false},
        {"speed_1", Course_Id::speed_1, true, 5,
         {{"final stretch x < -13200", {{'x', '<', -13200}}},
          {"finish line x < -14767", {{'x', '<', -14767}}},
          {"end line x < -15067", {{'x', '<', -15067}}}},
         {},
         {},
         false,
         {},
         [](double x) { return !(x > 20000 || (-8000 < x && x < -4000)); },
         {{10197, 10397}, {6304, 6504}, {3050, 3250}, {119, 319}},
         1},
    };
    return rules;
}

// Tolerances of the checks.
constexpr double ROOF_CLEARANCE = 3.0;      // a ground face this far above the ridden one is a roof
constexpr double NORMAL_TOLERANCE = 10.0;   // degrees between the vertex-0 normal and the face's plane
constexpr double STOP_WALL_GAP = 10.0;      // stopping walls from ordinary walls
constexpr double TREE_MARGIN = 8.0;         // beyond half a tree's width from every path point
constexpr double FLIGHT_RUN = 250.0;        // path length after a take-off where the ground may jump
constexpr double RIDE_STEP = 2.0;           // largest unexplained ground step between path points
constexpr double FINAL_SLOPE = 9.0;         // degrees downhill in the final stretch
constexpr double FINAL_CLEARANCE = 40.0;    // no walls, trees, slow ground or zones this close
constexpr double SHORTEST_VIEW = 800.0;     // the view distance of option 0: the least in the scene
constexpr double EYE = 7.0;                 // the eye of an upright racer above the ground
constexpr double FLIGHT_TOP_SPEED = 22.0;   // fastest take-off tried: the top slope speed, tucked
constexpr double FLIGHT_TOP_SPEED_SLED = 27.0;  // the sled's: its speed limit
constexpr double GATE_FLIGHT_TOP_SPEED = 30.0;  // fastest take-off tried over the slalom's gates
constexpr double LIP_CLEARANCE = 15.0;      // flight past the lip before another ramp counts
constexpr double LANDING_RUN = 100.0;       // ground after a landing kept clear of ramps
constexpr int LINES_PER_RULE = 12;          // lines printed per rule before "... more"

// --- the report -------------------------------------------------------------------

class Report {
public:
    Report(std::string folder, bool strict) : folder_(std::move(folder)), strict_(strict) {}

    // A broken rule. Course-specific rules of a course still in the making are
    // warnings. The same line is reported once however many builds find it.
    void add(const std::string& rule, const std::string& what, bool specific = false) {
        const bool warning = specific && !strict_;
        const std::string line = (warning ? "warning: " : "") + rule + ": " + what;
        if (!seen_.insert(line).second) return;
        if (!warning) ++problems_;
        int& shown = shown_[(warning ? "w " : "p ") + rule];
        if (++shown <= LINES_PER_RULE) {
            std::fprintf(stderr, "kelvara-assets: %s: %s\n", folder_.c_str(), line.c_str());
        }
    }
    // Closes the report: how many lines of each rule were left unprinted.
    void finish() {
        for (const auto& [key, count] : shown_) {
            if (count > LINES_PER_RULE) {
                std::fprintf(stderr, "kelvara-assets: %s: %s%s: %d more like these\n", folder_.c_str(),
                             key[0] == 'w' ? "warning: " : "", key.c_str() + 2, count - LINES_PER_RULE);
            }
        }
    }
    int problems() const { return problems_; }

private:
    std::string folder_;
    bool strict_;
    int problems_ = 0;
    std::set<std::string> seen_;
    std::map<std::string, int> shown_;
};

std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string at(double x, double z) { return fmt("(%.1f, %.1f)", x, z); }

const char* kind_name(int32_t kind) { return kind == 0 ? "skier" : kind == 1 ? "snowboarder" : "sled"; }

// --- plane geometry on the ground plane (x, z) ------------------------------------

struct P2 {
    double x, z;
};

double cross(P2 o, P2 a, P2 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); }

double point_segment(P2 p, P2 a, P2 b) {
    const double dx = b.x - a.x, dz = b.z - a.z, len = dx * dx + dz * dz;
    double t = len > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

bool segments_cross(P2 a, P2 b, P2 c, P2 d) {
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

using Tri2 = std::array<P2, 3>;

Tri2 flat(const Block_Face& f) {
    return {P2{f.vertex[0].x, f.vertex[0].z}, P2{f.vertex[1].x, f.vertex[1].z}, P2{f.vertex[2].x, f.vertex[2].z}};
}

bool inside(P2 p, const Tri2& t) {
    const double a = cross(t[0], t[1], p), b = cross(t[1], t[2], p), c = cross(t[2], t[0], p);
    return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
}

double point_triangle(P2 p, const Tri2& t) {
    if (inside(p, t)) return 0.0;
    return std::min({point_segment(p, t[0], t[1]), point_segment(p, t[1], t[2]), point_segment(p, t[2], t[0])});
}

double triangle_triangle(const Tri2& a, const Tri2& b) {
    double d = 1e30;
    for (int i = 0; i < 3; ++i) {
        if (inside(a[i], b) || inside(b[i], a)) return 0.0;
        for (int k = 0; k < 3; ++k) {
            if (segments_cross(a[i], a[(i + 1) % 3], b[k], b[(k + 1) % 3])) return 0.0;
            d = std::min({d, point_segment(a[i], b[k], b[(k + 1) % 3]), point_segment(b[k], a[i], a[(i + 1) % 3])});
        }
    }
    return d;
}

bool rects_near(const Face_Rect& a, const Face_Rect& b, double gap) {
    return a.min_x - gap <= b.max_x && b.min_x - gap <= a.max_x && a.min_z - gap <= b.max_z && b.min_z - gap <= a.max_z;
}

bool rect_near(const Face_Rect& r, double x, double z, double gap) {
    return r.min_x - gap <= x && x <= r.max_x + gap && r.min_z - gap <= z && z <= r.max_z + gap;
}

P2 centre(const Block_Face& f) {
    return {(f.vertex[0].x + f.vertex[1].x + f.vertex[2].x) / 3.0,
            (f.vertex[0].z + f.vertex[1].z + f.vertex[2].z) / 3.0};
}

std::pair<double, double> y_span(const Block_Face& f) {
    return {std::min({f.vertex[0].y, f.vertex[1].y, f.vertex[2].y}),
            std::max({f.vertex[0].y, f.vertex[1].y, f.vertex[2].y})};
}

// Rise of the ground per unit of horizontal travel along (ux, uz), from the
// face's vertex-0 normal: the slope the game's physics reads.
double normal_rise(const Block_Face& f, double ux, double uz) {
    const double ny = f.normal.y;
    if (ny <= 1e-9) return 0.0;
    return -(f.normal.x * ux + f.normal.z * uz) / ny;
}

// Rise of the face's own plane per unit along (dx, dz).
double plane_rise(const Block_Face& f, double dx, double dz) {
    const Block_Vertex& a = f.vertex[0];
    const Block_Vertex& b = f.vertex[1];
    const Block_Vertex& c = f.vertex[2];
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    if (std::fabs(ny) < 1e-12) return 0.0;
    return -(nx * dx + nz * dz) / ny;
}

bool in_area(const Area& area, double x, double z) {
    for (const Bound& b : area.bounds) {
        const double v = b.axis == 'x' ? x : z;
        if (b.op == '<' ? !(v < b.value) : !(v > b.value)) return false;
    }
    return true;
}

// --- the game, headless -----------------------------------------------------------

// A scene root, frames and the fixed clock for the builder, with the data
// folder as the working folder; everything is given back at the end.
class GameScene {
public:
    explicit GameScene(const fs::path& dir) {
        previous_ = fs::current_path();
        if (chdir(dir.c_str()) != 0) return;
        entered_ = true;
        workshop_ = std::make_unique<Course_Workshop>();
        ready_ = workshop_->Ready();
    }
    ~GameScene() {
        workshop_.reset();
        if (entered_) {
            std::error_code ignored;
            fs::current_path(previous_, ignored);
        }
    }
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    bool ready() const { return ready_; }

    // Builds the course as a race would with every racer, at the highest detail.
    bool build(Course_Id course, int32_t kind, bool dark) {
        Release_Course();
        Reset_Course_Tables();
        Reset_Racer_State();
        Reset_Failure_Record();
        Reset_Menu_State();
        Game_Options.detail_level = 2;
        Game_Options.racer_count = 4;
        Game_Options.view_distance = 2;
        Game_Options.software_3d = 0;
        Game_Options.fog_level = 0;
        Racer_Kind = kind;
        Dark_Course = dark ? 1 : 0;
        Sky_Model_Active = 0;
        Alpha_Blend = 1;
        Game_Mode = MODE_MENU;
        return BUILD_COURSE(course) == 1;
    }

private:
    fs::path previous_;
    bool entered_ = false, ready_ = false;
    std::unique_ptr<Course_Workshop> workshop_;
};

// --- files read beside the builder -------------------------------------------------

struct NamedPath {
    std::string file;
    std::vector<Path_Point> points;
};

// A racer path through the game's own reader.
NamedPath read_path(const std::string& file) {
    NamedPath path{file, {}};
    path.points.resize(VIEW_PATH_POINTS);
    int32_t count = 0;
    if (!Read_View_Path(file.c_str(), count, path.points.data())) count = 0;
    path.points.resize(std::max<int32_t>(count, 0));
    return path;
}

// Point lines of a path file (the game's reader stops at its array's end).
size_t path_lines(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    size_t lines = 0;
    bool head = true;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (head) {
            head = false;
            continue;
        }
        ++lines;
    }
    return lines;
}

struct Entry {
    double x, z;
    int size;
};

// Tree or gate entries: `tokens` whitespace-separated integers per entry.
std::vector<Entry> read_entries(const std::string& file, size_t tokens) {
    std::ifstream in(file);
    std::vector<std::string> tok;
    for (std::string t; in >> t;) tok.push_back(t);
    std::vector<Entry> entries;
    for (size_t i = 0; i + tokens <= tok.size(); i += tokens) {
        entries.push_back({double(std::atoi(tok[i].c_str())), double(std::atoi(tok[i + 2].c_str())),
                           std::atoi(tok[i + 3].c_str())});
    }
    return entries;
}

std::string base(const std::string& file) { return fs::path(file).filename().string(); }

// --- checks on the loaded tables ----------------------------------------------------

// Ground and ramp faces: an area on the ground plane, and the vertex-0 normal
// up and along the face's plane.
void check_surface_faces(Report& r, const Face_Block* blocks, int32_t count, const char* group) {
    const std::string rule = std::string(group) + " face";
    for (int32_t b = 0; b < count; ++b) {
        for (int32_t i = 0; i < blocks[b].face_count; ++i) {
            const Block_Face& f = blocks[b].face_data[i];
            const P2 c = centre(f);
            const std::string where = fmt("%s block %d face %d at %s", group, b, i, at(c.x, c.z).c_str());
            const Block_Vertex& a = f.vertex[0];
            const Block_Vertex& v1 = f.vertex[1];
            const Block_Vertex& v2 = f.vertex[2];
            if (a.z == v1.z && v1.z == v2.z) {
                r.add(rule, where + ": all three corners at one z (the ground search stops on it)");
                continue;
            }
            const double area = std::fabs(cross({a.x, a.z}, {v1.x, v1.z}, {v2.x, v2.z})) / 2.0;
            if (area < 1e-3) {
                const auto [lo, hi] = y_span(f);
                r.add(rule, where + (hi - lo > 1e-3 ? ": vertical (no area on the ground plane)"
                                                   : ": degenerate (no area on the ground plane)"));
                continue;
            }
            const double ux = v1.x - a.x, uy = v1.y - a.y, uz = v1.z - a.z;
            const double vx = v2.x - a.x, vy = v2.y - a.y, vz = v2.z - a.z;
            double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            if (ny < 0) nx = -nx, ny = -ny, nz = -nz;
            const double plane = std::sqrt(nx * nx + ny * ny + nz * nz);
            const double vn = std::sqrt(double(f.normal.x) * f.normal.x + double(f.normal.y) * f.normal.y +
                                        double(f.normal.z) * f.normal.z);
            if (!(f.normal.y > 0) || vn == 0) {
                r.add(rule, where + fmt(": vertex-0 normal (%.2f, %.2f, %.2f) does not point up", f.normal.x,
                                        f.normal.y, f.normal.z));
                continue;
            }
            const double cosine = (nx * f.normal.x + ny * f.normal.y + nz * f.normal.z) / (plane * vn);
            const double angle = std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / M_PI;
            if (angle > NORMAL_TOLERANCE) {
                r.add(rule, where + fmt(": vertex-0 normal is %.0f degrees off the face's slope", angle));
            }
        }
    }
}

// Wall faces: never level; stopping walls clear of ordinary walls.
void check_walls(Report& r) {
    struct Ref {
        const Block_Face* face;
        const Face_Rect* rect;
        int32_t block, index;
    };
    std::vector<Ref> stopping, ordinary;
    for (int32_t b = 0; b < Collision_Block_Count; ++b) {
        const Face_Block& block = Collision_Blocks[b];
        for (int32_t i = 0; i < block.face_count; ++i) {
            const Block_Face& f = block.face_data[i];
            if (f.vertex[0].y == f.vertex[1].y && f.vertex[1].y == f.vertex[2].y) {
                const P2 c = centre(f);
                r.add("wall face", fmt("COLLISION block %d face %d at %s lies level at y %.1f (the wall test "
                                       "divides by its height)",
                                       b, i, at(c.x, c.z).c_str(), f.vertex[0].y));
            }
            (f.tag == SURFACE_STOPPING_WALL ? stopping : ordinary).push_back({&f, &block.face_rects[i], b, i});
        }
    }
    for (const Ref& s : stopping) {
        const Tri2 ts = flat(*s.face);
        double nearest = STOP_WALL_GAP;
        const Ref* other = nullptr;
        for (const Ref& o : ordinary) {
            if (!rects_near(*s.rect, *o.rect, STOP_WALL_GAP)) continue;
            const double d = triangle_triangle(ts, flat(*o.face));
            if (d < nearest) nearest = d, other = &o;
        }
        if (other) {
            const P2 a = centre(*s.face), b = centre(*other->face);
            r.add("stopping wall", fmt("stopping-wall face (block %d face %d) at %s is %.1f units from an ordinary "
                                       "wall face at %s; keep 10",
                                       s.block, s.index, at(a.x, a.z).c_str(), nearest, at(b.x, b.z).c_str()));
        }
    }
}

// The highest ground face under (x, z), as every racer's first search finds it.
bool ground_at(double x, double z, const Block_Face*& face, double& y) { return FINDFACE2(x, z, 0, face, y) == 1; }

// Racer paths: ground under every point, and the highest face is the one the
// path rides (the face nearest its recorded height).
// The start banners as the racer sees them through the countdown: from the
// start's eye, looking down the slope of the ground it stands on, the top of
// every banner lies in the upper half of the race view, below its top edge
// (the heads-up strip covers everything above it). The view is the same at
// both screen sizes (640x350 and 512x280 with the field 0.75 across).
void check_banners_in_view(Report& r, const CourseInfo& info, const Block_Face& start_face, double ground_y) {
    constexpr double FIELD = 0.75, VIEW_WIDTH = 640, VIEW_HEIGHT = 350, EYE = 7;
    const double half_height = FIELD * VIEW_HEIGHT / VIEW_WIDTH;
    const double length = std::hypot(info.dir_x, info.dir_z);
    const double dx = info.dir_x / length, dz = info.dir_z / length;
    // The camera follows the ground with some smoothing, so it looks down by
    // about the slope of the face under the start or of the first stretch of
    // the run, which the course data gives: the banners must read at either.
    const double face_pitch = std::atan(-plane_rise(start_face, dx, dz));  // down positive
    const double face_slope = face_pitch * 180 / 3.14159265358979;
    if (std::fabs(face_slope - info.start_slope) > 3) {
        r.add("banners", fmt("the ground at the start runs %.1f degrees downhill, the course data says %.1f",
                             face_slope, info.start_slope));
    }
    static const char* names[4] = {"STR", "RDY", "SET", "GO"};
    for (int b = 0; b < 4; ++b) {
        scene::Box box;
        if (!Banner_Meshes[b] || Banner_Meshes[b]->get_box(box) != scene::ok) continue;
        // the nearest edge of the board's top, relative to the eye
        double ahead = 1e9;
        for (double x : {box.min.x, box.max.x})
            for (double z : {box.min.z, box.max.z})
                ahead = std::min(ahead, (x - info.start_x) * dx + (z - info.start_z) * dz);
        const double up = box.max.y - (ground_y + EYE);
        for (double pitch : {face_pitch, info.start_slope * 3.14159265358979 / 180}) {
            const double depth = ahead * std::cos(pitch) - up * std::sin(pitch);
            const double rise = ahead * std::sin(pitch) + up * std::cos(pitch);
            const double row = depth > 0 ? rise / depth / half_height : 99;  // 0 the view's centre, 1 its top edge
            if (!(row > 0.0 && row < 0.95)) {
                r.add("banners", fmt("the top of the %s banner is seen at %.0f%% of the race view's upper half from "
                                     "the start looking %.1f degrees down (it must lie between the centre and 95%%)",
                                     names[b], row * 100, pitch * 180 / 3.14159265358979));
            }
        }
    }
}

void check_path_ground(Report& r, const NamedPath& path) {
    for (size_t i = 0; i < path.points.size(); ++i) {
        const Path_Point& p = path.points[i];
        const Block_Face* top = nullptr;
        double top_y = 0;
        if (!ground_at(p.x, p.z, top, top_y)) {
            r.add("ground under", fmt("no ground under %s point %zu at %s", base(path.file).c_str(), i,
                                      at(p.x, p.z).c_str()));
            continue;
        }
        const Block_Face* ridden = nullptr;
        double ride_y = 0;
        int32_t block = 0;
        if (FINDFACE2_NEAREST(Ground_Blocks, Ground_Block_Count, p.x, p.y, p.z, 0, 0, ridden, ride_y, block) &&
            top_y - ride_y > ROOF_CLEARANCE) {
            r.add("roof", fmt("a ground face at y %.1f covers %s point %zu at %s, which rides at y %.1f", top_y,
                              base(path.file).c_str(), i, at(p.x, p.z).c_str(), ride_y));
        }
    }
}

void check_entries_ground(Report& r, const std::string& file, const std::vector<Entry>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const Block_Face* face = nullptr;
        double y = 0;
        if (!ground_at(entries[i].x, entries[i].z, face, y)) {
            r.add("ground under", fmt("no ground under %s entry %zu at %s", base(file).c_str(), i,
                                      at(entries[i].x, entries[i].z).c_str()));
        }
    }
}

// Trees stand clear of every racer path (their box is a wall at detail 2).
void check_trees_off_paths(Report& r, const std::vector<NamedPath>& paths) {
    for (int32_t t = 0; t < Tree_Count; ++t) {
        const Sprite& tree = Tree_Table[t];
        const double half = (tree.box.max_x - tree.box.min_x) / 2.0;
        const double reach = half + TREE_MARGIN;
        for (const NamedPath& path : paths) {
            for (size_t i = 0; i < path.points.size(); ++i) {
                const Path_Point& p = path.points[i];
                if (std::fabs(p.x - tree.x) >= reach || std::fabs(p.z - tree.z) >= reach) continue;
                // A tree far below or above the racer at this point cannot touch it.
                if (tree.box.min_y > p.y + 15.0 || tree.box.max_y < p.y - 5.0) continue;
                r.add("trees", fmt("the %.1f-wide tree at %s stands %.1f units from %s point %zu at %s (keep %.1f)",
                                   2 * half, at(tree.x, tree.z).c_str(),
                                   std::max(std::fabs(p.x - tree.x), std::fabs(p.z - tree.z)),
                                   base(path.file).c_str(), i, at(p.x, p.z).c_str(), reach));
                break;
            }
        }
    }
}

// The race hangs only what is in view in the scene, and the racer's ground,
// wall and tree searches look only there: along racer path 1, facing along
// it at the shortest view distance, they must find what the whole course holds.
void check_view(Report& r, const NamedPath& path, const std::vector<double>& ground) {
    for (size_t i = 1; i < path.points.size(); ++i) {
        const Path_Point& p = path.points[i];
        const View_Agreement a = Compare_View_Searches(path.points[i - 1], p, ground[i] + EYE, SHORTEST_VIEW);
        // (A tree the whole course would stop the racer at stands on the
        // racing line: the trees rule tells that already.)
        const char* what = !a.ground ? "ground" : !a.walls ? "walls" : nullptr;
        if (what) {
            r.add("view", fmt("at racer path 1 point %zu at %s the %s in view differ from the whole course's", i,
                              at(p.x, p.z).c_str(), what));
        }
    }
}

// --- racer path 1: the course's own rules ----------------------------------------------

struct Ride {
    std::vector<double> ground;  // FINDFACE2 height per point
    std::vector<const Block_Face*> face;
    std::vector<bool> ramp;      // a JUMPS face lies under the point
    std::vector<double> along;   // path length from point 0
};

Ride survey(const NamedPath& path) {
    const size_t n = path.points.size();
    Ride ride{std::vector<double>(n, 0.0), std::vector<const Block_Face*>(n, nullptr), std::vector<bool>(n, false),
              std::vector<double>(n, 0.0)};
    for (size_t i = 0; i < n; ++i) {
        const Path_Point& p = path.points[i];
        double y = 0;
        const Block_Face* face = nullptr;
        if (ground_at(p.x, p.z, face, y)) ride.ground[i] = y, ride.face[i] = face;
        const Block_Face* jump = nullptr;
        double jump_y = 0;
        int32_t block = 0;
        ride.ramp[i] = Jump_Block_Count > 0 && FINDFACE2_NEAREST(Jump_Blocks, Jump_Block_Count, p.x, y + EYE, p.z, 0,
                                                                 0, jump, jump_y, block) == 1;
        if (i > 0) {
            ride.along[i] = ride.along[i - 1] + std::hypot(p.x - path.points[i - 1].x, p.z - path.points[i - 1].z);
        }
    }
    return ride;
}

// Flights from every take-off of racer path 1: straight on from the lip in the
// path's direction, at each take-off speed a racer may reach, with the
// take-off gravity of each racer kind there (the race's own zone table,
// followed along the path as a racer carries it). Where no window keeps the
// ramp search off, a ramp face under a flight snaps the racer onto it, and a
// ramp face in a landing area sends a computer racer off again: neither may
// be there.
struct Takeoff {
    double x, z, y;       // the lip: ground plane and ramp height
    double ux, uz;        // direction of flight on the ground plane
    double up, along;     // sine and cosine of the ramp face's angle
};

// The take-off at point i of a path: the lip of the ramp face under it, the
// direction of travel along the path and the face's angle that way. False
// where the path has no direction there or no ramp face is under it.
bool take_off_at(const std::vector<Path_Point>& pts, size_t i, Takeoff& t) {
    if (i == 0 || i + 1 >= pts.size()) return false;
    const double dx = pts[i + 1].x - pts[i - 1].x, dz = pts[i + 1].z - pts[i - 1].z;
    const double d = std::hypot(dx, dz);
    const Block_Face* lip = nullptr;
    double lip_y = 0;
    int32_t block = 0;
    if (d <= 0 || FINDFACE2_NEAREST(Jump_Blocks, Jump_Block_Count, pts[i].x, pts[i].y + EYE, pts[i].z, 0, 0, lip,
                                    lip_y, block) != 1) {
        return false;
    }
    const double rise = plane_rise(*lip, dx / d, dz / d);
    const double norm = std::sqrt(1 + rise * rise);
    t = {pts[i].x, pts[i].z, lip_y, dx / d, dz / d, rise / norm, 1 / norm};
    return true;
}

// The take-off gravity scale racer kind `kind` has at point i: the event's
// own, changed by every gravity zone the path has passed through by then.
double gravity_scale_at(const Event_Entry& event, int kind, const std::vector<Path_Point>& pts, size_t i) {
    double scale = event.tuning[kind].gravity_scale;
    for (size_t k = 0; k <= i; ++k) {
        for (const Zone_Rule& rule : event.gravity[kind]) {
            if (rule.where.Holds(pts[k].x, pts[k].y + EYE, pts[k].z)) scale = rule.value;
        }
    }
    return scale;
}

bool ramp_under(double x, double y, double z) {
    const Block_Face* face = nullptr;
    double h = 0;
    int32_t block = 0;
    return FINDFACE2_NEAREST(Jump_Blocks, Jump_Block_Count, x, y, z, 0, 0, face, h, block) == 1;
}

// One flight; reports the first ramp it passes over or lands on.
void fly(Report& r, const Takeoff& t, int kind, double speed, double gravity) {
    double x = t.x, z = t.z, y = t.y, vy = speed * t.up, flown = 0;
    for (int step = 0; step < 2000; ++step) {
        vy -= gravity;
        y += vy;
        x += t.ux * speed * t.along;
        z += t.uz * speed * t.along;
        flown += speed * t.along;
        const Block_Face* face = nullptr;
        double ground = 0;
        if (!ground_at(x, z, face, ground)) return;  // off the course: the walls turn it back
        if (flown > LIP_CLEARANCE && ramp_under(x, y + EYE, z)) {
            r.add("flights", fmt("racer kind %d flying from the ramp at %s at speed %.0f passes over a ramp at %s", kind,
                                 at(t.x, t.z).c_str(), speed, at(x, z).c_str()),
                  true);
            return;
        }
        if (y > ground) continue;
        for (double ahead = 0; ahead <= LANDING_RUN; ahead += 10) {
            const double lx = x + t.ux * ahead, lz = z + t.uz * ahead;
            if (ramp_under(lx, ground + EYE, lz)) {
                r.add("flights", fmt("racer kind %d flying from the ramp at %s at speed %.0f lands on a ramp at %s",
                                     kind, at(t.x, t.z).c_str(), speed, at(lx, lz).c_str()),
                      true);
                return;
            }
        }
        return;
    }
}

void check_flights(Report& r, int32_t mode, const NamedPath& path, const std::vector<size_t>& take_off_points) {
    const Event_Entry* event = Find_Event(mode);
    if (Jump_Block_Count < 1 || !event) return;
    const auto& pts = path.points;
    for (size_t i : take_off_points) {
        Takeoff t;
        if (!take_off_at(pts, i, t)) continue;
        for (int kind = 0; kind < 3; ++kind) {
            const double scale = gravity_scale_at(*event, kind, pts, i);
            const double top = kind == 2 ? FLIGHT_TOP_SPEED_SLED : FLIGHT_TOP_SPEED;
            for (double speed = 6; speed <= top; speed += 2) fly(r, t, kind, speed, Takeoff_Gravity(scale, speed));
        }
    }
}

// How racer path 1 meets an area: whether it starts and ends inside, how
// often it crosses the area's edge, and where it crosses for the second and
// third time.
struct Crossings {
    bool starts_inside = false, ends_inside = false;
    size_t count = 0;
    size_t second = 0, third = 0;  // point index after the crossing
};

Crossings crossings_of(const Area& area, const NamedPath& path) {
    Crossings c;
    bool was = false;
    for (size_t i = 0; i < path.points.size(); ++i) {
        const bool is = in_area(area, path.points[i].x, path.points[i].z);
        if (i == 0) {
            c.starts_inside = is;
        } else if (is != was) {
            ++c.count;
            if (c.count == 2) c.second = i;
            if (c.count == 3) c.third = i;
        }
        was = is;
    }
    c.ends_inside = was;
    return c;
}

// Lines are crossed once and never back; strips are entered once and left.
void check_lines(Report& r, const CourseRules& rules, const NamedPath& path) {
    auto where = [&](size_t i) { return at(path.points[i].x, path.points[i].z); };
    for (const Area& line : rules.lines) {
        const Crossings c = crossings_of(line, path);
        if (c.starts_inside) {
            r.add("lines", fmt("racer path 1 starts beyond the %s", line.name), true);
        } else if (c.count == 0) {
            r.add("lines", fmt("racer path 1 never crosses the %s", line.name), true);
        } else if (c.count > 1) {
            r.add("lines", fmt("racer path 1 crosses the %s %zu times; it must cross once (back near %s)", line.name,
                               c.count, where(c.second).c_str()),
                  true);
        }
    }
    for (const Area& strip : rules.strips) {
        const Crossings c = crossings_of(strip, path);
        if (c.starts_inside || c.ends_inside) {
            r.add("lines", fmt("racer path 1 %s inside the %s", c.starts_inside ? "starts" : "ends", strip.name), true);
        } else if (c.count == 0) {
            r.add("lines", fmt("racer path 1 never crosses the %s", strip.name), true);
        } else if (c.count > 2) {
            r.add("lines", fmt("racer path 1 enters the %s %zu times; it must cross it once (again near %s)",
                               strip.name, c.count / 2, where(c.third).c_str()),
                  true);
        }
    }
}

// Rings: somewhere in the slab the upright eye over the ground lies in the
// middle band and the other coordinate inside its window. Returns rings passed.
int check_rings(Report& r, const CourseRules& rules, const NamedPath& path) {
    int passed = 0;
    for (size_t k = 0; k < rules.rings.size(); ++k) {
        const Ring& ring = rules.rings[k];
        auto slab = [&](double x, double z) {
            const double v = ring.slab_axis == 'x' ? x : z;
            return v > ring.slab_lo && v < ring.slab_hi;
        };
        bool entered = false, through = false;
        double best_eye = 0, best_other = 0, best_x = 0, best_z = 0, best_miss = 1e30;
        for (size_t i = 0; i + 1 < path.points.size() && !through; ++i) {
            const Path_Point& a = path.points[i];
            const Path_Point& b = path.points[i + 1];
            const double va = ring.slab_axis == 'x' ? a.x : a.z, vb = ring.slab_axis == 'x' ? b.x : b.z;
            if (std::max(va, vb) <= ring.slab_lo || std::min(va, vb) >= ring.slab_hi) continue;
            // Samples every unit along the segment.
            const double len = std::hypot(b.x - a.x, b.z - a.z);
            const int steps = std::max(1, int(std::ceil(len)));
            for (int s = 0; s <= steps && !through; ++s) {
                const double x = a.x + (b.x - a.x) * s / steps, z = a.z + (b.z - a.z) * s / steps;
                if (!slab(x, z)) continue;
                const Block_Face* face = nullptr;
                double ground = 0;
                if (!ground_at(x, z, face, ground)) continue;
                entered = true;
                const double eye = ground + EYE, other = ring.slab_axis == 'x' ? z : x;
                if (eye >= ring.band_lo && eye < ring.band_hi && other > ring.window_lo && other < ring.window_hi) {
                    through = true;
                    break;
                }
                const double miss = std::max({0.0, ring.band_lo - eye, eye - ring.band_hi}) +
                                    std::max({0.0, ring.window_lo - other, other - ring.window_hi});
                if (miss < best_miss) best_miss = miss, best_eye = eye, best_other = other, best_x = x, best_z = z;
            }
        }
        const char other_axis = ring.slab_axis == 'x' ? 'z' : 'x';
        if (through) {
            ++passed;
        } else if (!entered) {
            r.add("ring", fmt("racer path 1 never enters ring %zu's slab %.2f < %c < %.2f", k + 1, ring.slab_lo,
                              ring.slab_axis, ring.slab_hi),
                  true);
        } else {
            r.add("ring", fmt("racer path 1 misses ring %zu: nearest at %s with the eye at y %.2f and %c %.2f; the "
                              "middle band is y [%.2f, %.2f), %.2f < %c < %.2f",
                              k + 1, at(best_x, best_z).c_str(), best_eye, other_axis, best_other, ring.band_lo,
                              ring.band_hi, ring.window_lo, other_axis, ring.window_hi),
                  true);
        }
    }
    return passed;
}

// --- slalom gates and the dark course's light -------------------------------------

// Where racer path 1 first crosses each gate block's curtains, and through
// which curtain: the way through (gate_in) or a miss (gate_out).
struct GateCrossing {
    size_t point = 0;  // the path point after the crossing; 0: never crossed
    bool through = false;
    P2 where{0, 0};
};

// The footprint of a curtain face on the ground plane: its longest edge.
std::pair<P2, P2> footprint(const Block_Face& f) {
    const Tri2 t = flat(f);
    std::pair<P2, P2> best{t[0], t[1]};
    double longest = -1;
    for (int i = 0; i < 3; ++i) {
        const P2 a = t[i], b = t[(i + 1) % 3];
        const double d = std::hypot(b.x - a.x, b.z - a.z);
        if (d > longest) longest = d, best = {a, b};
    }
    return best;
}

// The first gate (block index) whose curtains the segment a-b crosses, or -1.
int32_t gate_crossed(P2 a, P2 b, int32_t skip_before, bool& through) {
    for (int32_t g = std::max(0, skip_before); g < Gate_Block_Count; ++g) {
        const auto& block = Gate_Blocks[g];
        for (int32_t i = 0; i < block.face_count; ++i) {
            const auto [p, q] = footprint(block.face_data[i]);
            if (segments_cross(a, b, p, q)) {
                through = block.face_data[i].tag == SURFACE_GATE_ENTRY;
                return g;
            }
        }
    }
    return -1;
}

// Every gate's way through lies across racer path 1, the path crosses no
// miss curtain, and it passes the gates in their order (the block index is
// the gate's number). Returns the gates passed.
int check_gates(Report& r, const NamedPath& path, std::vector<GateCrossing>& crossed) {
    crossed.assign(size_t(std::max(Gate_Block_Count, 0)), GateCrossing{});
    for (size_t i = 0; i + 1 < path.points.size(); ++i) {
        const P2 a{path.points[i].x, path.points[i].z}, b{path.points[i + 1].x, path.points[i + 1].z};
        for (int32_t g = 0; g < Gate_Block_Count; ++g) {
            if (crossed[g].point) continue;
            const auto& block = Gate_Blocks[g];
            for (int32_t f = 0; f < block.face_count; ++f) {
                const auto [p, q] = footprint(block.face_data[f]);
                if (!segments_cross(a, b, p, q)) continue;
                crossed[g] = {i + 1, block.face_data[f].tag == SURFACE_GATE_ENTRY, b};
                if (crossed[g].through) break;  // the way through wins in the same step
            }
        }
    }
    int passed = 0;
    size_t last = 0;
    int32_t last_gate = -1;
    for (int32_t g = 0; g < Gate_Block_Count; ++g) {
        const GateCrossing& c = crossed[g];
        if (!c.point) {
            r.add("gates", fmt("racer path 1 never crosses a curtain of gate %d", g + 1), true);
            continue;
        }
        if (!c.through) {
            r.add("gates", fmt("racer path 1 misses gate %d: the curtain it crosses at %s is a gate_out curtain, "
                               "not the way through",
                               g + 1, at(c.where.x, c.where.z).c_str()),
                  true);
            continue;
        }
        ++passed;
        if (c.point < last) {
            r.add("gates", fmt("racer path 1 passes gate %d at %s before gate %d", g + 1,
                               at(c.where.x, c.where.z).c_str(), last_gate + 1),
                  true);
        }
        last = c.point;
        last_gate = g;
    }
    return passed;
}

// A gate is tested only on the ground: no flight from a take-off of racer
// path 1 may carry a racer across a gate's curtains (at any take-off speed,
// with each racer kind's take-off gravity there).
void check_flights_over_gates(Report& r, int32_t mode, const NamedPath& path, const std::vector<size_t>& take_off_points) {
    const Event_Entry* event = Find_Event(mode);
    if (Jump_Block_Count < 1 || Gate_Block_Count < 1 || !event) return;
    const auto& pts = path.points;
    for (size_t i : take_off_points) {
        Takeoff t;
        if (!take_off_at(pts, i, t)) continue;
        for (int kind = 0; kind < 3; ++kind) {
            const double scale = gravity_scale_at(*event, kind, pts, i);
            for (double speed = 6; speed <= GATE_FLIGHT_TOP_SPEED; speed += 2) {
                const double gravity = Takeoff_Gravity(scale, speed);
                double x = t.x, z = t.z, y = t.y, vy = speed * t.up;
                for (int step = 0; step < 2000; ++step) {
                    vy -= gravity;
                    y += vy;
                    x += t.ux * speed * t.along;
                    z += t.uz * speed * t.along;
                    const Block_Face* face = nullptr;
                    double ground = 0;
                    if (!ground_at(x, z, face, ground) || y <= ground) break;
                }
                bool through = false;
                const int32_t g = gate_crossed({pts[i].x, pts[i].z}, {x, z}, 0, through);
                if (g >= 0) {
                    r.add("gates", fmt("the %s flying from the ramp at %s at speed %.0f crosses gate %d in the air "
                                       "(landing at %s); a gate counts only on the ground",
                                       kind == 0 ? "skier" : kind == 1 ? "snowboarder" : "sled",
                                       at(pts[i].x, pts[i].z).c_str(), speed, g + 1, at(x, z).c_str()),
                          true);
                    break;
                }
            }
        }
    }
}

// On a dark course the racer's own light (70 above the eye, reaching 100)
// lights the ground corner by corner: the face racer path 1 rides must have a
// corner inside that reach at every point, or the racer rides in the black.
void check_dark_light(Report& r, const NamedPath& path, const Ride& ride) {
    constexpr double LIGHT_ABOVE_EYE = 70.0, LIGHT_RANGE = 100.0;
    for (size_t i = 0; i < path.points.size(); ++i) {
        const Block_Face* f = ride.face[i];
        if (!f) continue;
        const Path_Point& p = path.points[i];
        const double lx = p.x, ly = ride.ground[i] + EYE + LIGHT_ABOVE_EYE, lz = p.z;
        double nearest = 1e30;
        for (const Block_Vertex& v : f->vertex) nearest = std::min(nearest, std::hypot(v.x - lx, v.y - ly, v.z - lz));
        if (nearest > LIGHT_RANGE) {
            r.add("dark light", fmt("the ground under racer path 1 point %zu at %s has no corner within the racer's "
                                    "light (nearest %.0f units from it, it reaches %.0f)",
                                    i, at(p.x, p.z).c_str(), nearest, LIGHT_RANGE),
                  true);
        }
    }
}

// Ramps: runs of path points over a JUMPS face; the take-off is a run's last point.
std::vector<size_t> take_offs(const Ride& ride) {
    std::vector<size_t> points;
    for (size_t i = 0; i < ride.ramp.size(); ++i) {
        if (ride.ramp[i] && (i + 1 == ride.ramp.size() || !ride.ramp[i + 1])) points.push_back(i);
    }
    return points;
}

// Every ramp (JUMPS faces that touch one another) lies under racer path 1.
void check_ramps_crossed(Report& r, const NamedPath& path, const Ride& ride) {
    if (Jump_Block_Count < 1) return;
    const Face_Block& block = Jump_Blocks[0];
    const int32_t n = block.face_count;
    std::vector<int32_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int32_t a) {
        while (parent[a] != a) a = parent[a] = parent[parent[a]];
        return a;
    };
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t k = i + 1; k < n; ++k) {
            if (rects_near(block.face_rects[i], block.face_rects[k], 0.5)) parent[find(i)] = find(k);
        }
    }
    std::set<int32_t> crossed;
    for (size_t i = 0; i < path.points.size(); ++i) {
        if (!ride.ramp[i]) continue;
        const P2 p{path.points[i].x, path.points[i].z};
        for (int32_t f = 0; f < n; ++f) {
            if (rect_near(block.face_rects[f], p.x, p.z, 0.0) && inside(p, flat(block.face_data[f]))) {
                crossed.insert(find(f));
            }
        }
    }
    std::set<int32_t> reported;
    for (int32_t f = 0; f < n; ++f) {
        const int32_t root = find(f);
        if (crossed.count(root) || !reported.insert(root).second) continue;
        const P2 c = centre(block.face_data[f]);
        r.add("ramps", fmt("the ramp at %s is not on racer path 1", at(c.x, c.z).c_str()), true);
    }
}

struct Step {
    double size = 0;
    double x = 0, z = 0;
};

// The ride: between consecutive points the ground changes as its faces' slopes
// say, except in drop strips and for a flight's length after a take-off.
Step check_ride(Report& r, const CourseRules& rules, const NamedPath& path, const Ride& ride) {
    Step largest;
    double flight_until = -1;
    for (size_t i = 0; i + 1 < path.points.size(); ++i) {
        if (ride.ramp[i]) flight_until = ride.along[i] + FLIGHT_RUN;
        const Path_Point& a = path.points[i];
        const Path_Point& b = path.points[i + 1];
        if (!ride.face[i] || !ride.face[i + 1]) continue;
        if (ride.ramp[i + 1] || ride.along[i + 1] <= flight_until) continue;
        bool dropping = false;
        for (const Area& strip : rules.strips) {
            dropping = dropping || (strip.drop && (in_area(strip, a.x, a.z) || in_area(strip, b.x, b.z)));
        }
        if (dropping) continue;
        const double dx = b.x - a.x, dz = b.z - a.z;
        const double expected = 0.5 * (plane_rise(*ride.face[i], dx, dz) + plane_rise(*ride.face[i + 1], dx, dz));
        const double step = std::fabs(ride.ground[i + 1] - ride.ground[i] - expected);
        if (step > largest.size) largest = {step, b.x, b.z};
        if (step > RIDE_STEP) {
            r.add("ride", fmt("the ground steps %.1f units (from y %.1f to %.1f) between racer path 1 points %zu and "
                              "%zu at %s, away from any drop or take-off",
                              step, ride.ground[i], ride.ground[i + 1], i, i + 1, at(b.x, b.z).c_str()));
        }
    }
    return largest;
}

// The final stretch: steep everywhere, nothing that slows the racer near the line.
void check_final_stretch(Report& r, const CourseRules& rules, const NamedPath& path, const Ride& ride) {
    const size_t n = path.points.size();
    size_t first = n, end = n;
    for (size_t i = 0; i < n; ++i) {
        const Path_Point& p = path.points[i];
        if (first == n && in_area(rules.lines[FINAL_LINE], p.x, p.z)) first = i;
        if (first != n && in_area(rules.lines[END_LINE], p.x, p.z)) {
            end = i;
            break;
        }
    }
    if (first == n) return;  // the lines check reports it
    const std::string rule = "final stretch";
    for (size_t i = first; i < end && i + 1 < n; ++i) {
        const Path_Point& p = path.points[i];
        const Path_Point& q = path.points[i + 1];
        const double len = std::hypot(q.x - p.x, q.z - p.z);
        if (ride.face[i] && len > 0) {
            const double rise = normal_rise(*ride.face[i], (q.x - p.x) / len, (q.z - p.z) / len);
            const double degrees = -std::atan(rise) * 180.0 / M_PI;
            if (degrees < FINAL_SLOPE) {
                r.add(rule, fmt("racer path 1 point %zu at %s runs %.1f degrees downhill, less than %.0f", i,
                                at(p.x, p.z).c_str(), degrees, FINAL_SLOPE),
                      true);
            }
        }
        const double ground = ride.ground[i];
        const P2 here{p.x, p.z};
        auto near_faces = [&](const Face_Block* blocks, int32_t count, const char* what, bool slow_only) {
            for (int32_t b = 0; b < count; ++b) {
                const Face_Block& block = blocks[b];
                for (int32_t f = 0; f < block.face_count; ++f) {
                    const Block_Face& face = block.face_data[f];
                    if (slow_only && face.tag != SURFACE_SLOW) continue;
                    if (!rect_near(block.face_rects[f], p.x, p.z, FINAL_CLEARANCE)) continue;
                    const auto [lo, hi] = y_span(face);
                    if (hi < ground - 20.0 || lo > ground + 30.0) continue;
                    const double d = point_triangle(here, flat(face));
                    if (d < FINAL_CLEARANCE) {
                        const P2 c = centre(face);
                        r.add(rule, fmt("%s face at %s is %.1f units from racer path 1 point %zu at %s", what,
                                        at(c.x, c.z).c_str(), d, i, at(p.x, p.z).c_str()),
                              true);
                        return;
                    }
                }
            }
        };
        near_faces(Collision_Blocks, Collision_Block_Count, "a wall", false);
        near_faces(Ground_Blocks, Ground_Block_Count, "a slow ground", true);
        near_faces(Zone_Blocks, Zone_Block_Count, "a zone", false);
        for (int32_t t = 0; t < Tree_Count; ++t) {
            const Block_Box& box = Tree_Table[t].box;
            const double dx = std::max({0.0, box.min_x - p.x, p.x - box.max_x});
            const double dz = std::max({0.0, box.min_z - p.z, p.z - box.max_z});
            const double d = std::hypot(dx, dz);
            if (d < FINAL_CLEARANCE) {
                r.add(rule, fmt("a tree at %s is %.1f units from racer path 1 point %zu at %s",
                                at(Tree_Table[t].x, Tree_Table[t].z).c_str(), d, i, at(p.x, p.z).c_str()),
                      true);
                break;
            }
        }
    }
}

// --- banks, beams and boost pads ----------------------------------------------------

// The banks of a loss strip: where racer path 1 enters and leaves the strip,
// the ground across the track keeps even a fully crouched racer's eye (the
// ground + 3) above the loss height, so a racer is lost only in the pit.
void check_loss_banks(Report& r, const CourseRules& rules, const NamedPath& path) {
    constexpr double CROUCHED_EYE = 3.0, HALF_TRACK = 60.0;
    for (const LossHeight& loss : rules.loss_heights) {
        if (loss.strip >= rules.strips.size()) continue;
        const Area& strip = rules.strips[loss.strip];
        for (size_t i = 1; i < path.points.size(); ++i) {
            const Path_Point& a = path.points[i - 1];
            const Path_Point& b = path.points[i];
            const bool was = in_area(strip, a.x, a.z), is = in_area(strip, b.x, b.z);
            if (was == is) continue;
            // the edge by halving the segment, then half a unit inside the strip
            double lo = 0, hi = 1;
            for (int k = 0; k < 40; ++k) {
                const double t = (lo + hi) / 2;
                (in_area(strip, a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t) == was ? lo : hi) = t;
            }
            const double len = std::hypot(b.x - a.x, b.z - a.z);
            if (len <= 0) continue;
            const double ux = (b.x - a.x) / len, uz = (b.z - a.z) / len;
            const double inward = is ? 0.5 : -0.5;
            const double ex = a.x + (b.x - a.x) * hi + ux * inward, ez = a.z + (b.z - a.z) * hi + uz * inward;
            double lowest = 1e30, lx = ex, lz = ez;
            for (double l = -HALF_TRACK; l <= HALF_TRACK; l += 10) {
                const double x = ex - uz * l, z = ez + ux * l;
                const Block_Face* face = nullptr;
                double y = 0;
                if (ground_at(x, z, face, y) && y < lowest) lowest = y, lx = x, lz = z;
            }
            if (lowest < 1e30 && lowest + CROUCHED_EYE < loss.eye) {
                r.add("loss strip",
                      fmt("the bank where racer path 1 %s the %s lies at y %.1f at %s: a crouched racer's eye there "
                          "(y %.1f) is below the loss height %.0f",
                          is ? "enters" : "leaves", strip.name, lowest, at(lx, lz).c_str(), lowest + CROUCHED_EYE,
                          loss.eye),
                      true);
            }
        }
    }
}

// Stopping walls across racer path 1 inside the body band: only a crouching
// skier passes under one, and only where the course lets it duck.
void check_duck_under(Report& r, const CourseRules& rules, const NamedPath& path, int32_t kind) {
    constexpr double BODY = 9.0;  // the upright body band above the ground
    for (int32_t b = 0; b < Collision_Block_Count; ++b) {
        const Face_Block& block = Collision_Blocks[b];
        for (int32_t f = 0; f < block.face_count; ++f) {
            const Block_Face& face = block.face_data[f];
            if (face.tag != SURFACE_STOPPING_WALL) continue;
            const Tri2 t = flat(face);
            const auto [lo, hi] = y_span(face);
            for (size_t i = 1; i < path.points.size(); ++i) {
                const P2 p{path.points[i - 1].x, path.points[i - 1].z}, q{path.points[i].x, path.points[i].z};
                if (!rect_near(block.face_rects[f], q.x, q.z, 30.0)) continue;
                bool crosses = false;
                for (int e = 0; e < 3 && !crosses; ++e) crosses = segments_cross(p, q, t[e], t[(e + 1) % 3]);
                if (!crosses) continue;
                const Block_Face* ground_face = nullptr;
                double g = 0;
                if (!ground_at(q.x, q.z, ground_face, g)) break;
                if (hi <= g || lo >= g + BODY) break;  // under the snow or over the head
                if (kind == 0 && rules.skier_ducks && rules.skier_ducks(q.x)) break;
                r.add("duck-under",
                      fmt("a stopping wall at %s (y %.1f to %.1f) stands across racer path 1 over ground at y %.1f, "
                          "where the %s cannot pass under it (COLLISION block %d)",
                          at(q.x, q.z).c_str(), lo, hi, g, kind_name(kind), b),
                      true);
                break;
            }
        }
    }
}

// Boost pads: every face of the boost zone block lies where an upright or
// crouched racer's eye is inside one boost band (a hit outside every band
// boosts again on every step), and racer path 1 crosses a pad in every band.
void check_boost_pads(Report& r, const CourseRules& rules, const NamedPath& path) {
    if (rules.boost_bands.empty()) return;
    if (rules.boost_block < 0 || rules.boost_block >= Zone_Block_Count) {
        r.add("boost bands", fmt("the course loads no zone block %d for its boost pads", rules.boost_block), true);
        return;
    }
    const Face_Block& block = Zone_Blocks[rules.boost_block];
    auto band_of = [&](double ground) {
        for (size_t k = 0; k < rules.boost_bands.size(); ++k) {
            const Band& b = rules.boost_bands[k];
            if (b.lo < ground + 3.0 && ground + EYE < b.hi) return int(k);
        }
        return -1;
    };
    std::vector<bool> crossed(rules.boost_bands.size(), false);
    for (int32_t f = 0; f < block.face_count; ++f) {
        const Block_Face& face = block.face_data[f];
        int band = -2;
        for (const Block_Vertex& v : face.vertex) {
            const Block_Face* g = nullptr;
            double y = 0;
            const int here = ground_at(v.x, v.z, g, y) ? band_of(y) : -1;
            if (band == -2) band = here;
            if (here < 0 || here != band) {
                r.add("boost bands",
                      fmt("a boost pad corner at %s lies over ground at y %.1f: a racer's eye there (y %.1f to "
                          "%.1f) is not inside the pad's one boost band",
                          at(v.x, v.z).c_str(), y, y + 3.0, y + EYE),
                      true);
                band = -1;
                break;
            }
        }
        if (band < 0) continue;
        const Tri2 t = flat(face);
        for (const Path_Point& p : path.points) {
            if (rect_near(block.face_rects[f], p.x, p.z, 0.0) && inside(P2{p.x, p.z}, t)) {
                crossed[size_t(band)] = true;
                break;
            }
        }
    }
    for (size_t k = 0; k < crossed.size(); ++k) {
        if (!crossed[k]) {
            r.add("boost bands", fmt("racer path 1 crosses no boost pad in the band of eye heights %.0f to %.0f",
                                     rules.boost_bands[k].lo, rules.boost_bands[k].hi),
                  true);
        }
    }
}

// Files loaded without a texture callback name no textures.
void check_untextured(Report& r, const std::vector<std::string>& files, const char* group) {
    for (const std::string& file : files) {
        Bytes data;
        if (!read_file(file, data)) continue;  // the folder check reports missing files
        const XScan scan = scan_xfile(std::string(data.begin(), data.end()));
        for (const std::string& texture : scan.textures) {
            r.add("textures", fmt("%s names the texture %s, but %s files are loaded without textures", file.c_str(),
                                  texture.c_str(), group));
        }
    }
}

}  // namespace

int check_course(const fs::path& dir, const std::string& folder) {
    const CourseInfo* info = course(folder);
    const auto& all = course_rules();
    const auto rules = std::find_if(all.begin(), all.end(), [&](const CourseRules& c) { return folder == c.folder; });
    if (!info || rules == all.end()) {
        std::fprintf(stderr, "kelvara-assets: %s: not a course folder\n", folder.c_str());
        return 1;
    }
    Report r(folder, rules->strict);
    GameScene game(dir);
    if (!game.ready()) {
        r.add("build", "the 3D scene for the course builder could not be set up in " + dir.string());
        r.finish();
        return r.problems();
    }

    // Files read beside the builder: racer paths through the game's reader,
    // tree and gate entries, and the files loaded without textures.
    std::vector<NamedPath> paths;
    for (const std::string& f : info->paths) {
        paths.push_back(read_path(f));
        if (path_lines(f) > size_t(VIEW_PATH_POINTS)) {
            r.add("limits",
                  fmt("%s has %zu points; a racer path holds %d", f.c_str(), path_lines(f), VIEW_PATH_POINTS));
        }
        if (paths.back().points.empty()) r.add("paths", f + " gives no path points (missing or unreadable)");
    }
    if (!info->demo_path.empty() && path_lines(info->demo_path) > size_t(DEMO_PATH_POINTS) + 10) {
        r.add("limits", fmt("%s has %zu point lines; the demo keeps %d after skipping 10", info->demo_path.c_str(),
                            path_lines(info->demo_path), DEMO_PATH_POINTS));
    }
    std::vector<std::pair<std::string, std::vector<Entry>>> placed;
    size_t tree_entries = 0;
    for (const std::string* f : {&info->pine_file, &info->broadleaf_file}) {
        if (f->empty()) continue;
        placed.push_back({*f, read_entries(*f, 4)});
        tree_entries += placed.back().second.size();
    }
    if (tree_entries > size_t(TREE_CAPACITY - 1)) {
        r.add("limits", fmt("%zu trees; the tree table takes %d", tree_entries, TREE_CAPACITY - 1));
    }
    if (!info->gate_file.empty()) placed.push_back({info->gate_file, read_entries(info->gate_file, 5)});
    check_untextured(r, info->jumps, "JUMPS");
    check_untextured(r, info->zones, "zone");

    // One build per racer kind: the wall, zone and scenery files differ.
    std::string summary;
    for (int32_t kind = 0; kind <= 2; ++kind) {
        if (!game.build(rules->id, kind, info->dark)) {
            r.add("build", fmt("the game's course builder stops building %s for the %s (see its message above)",
                               folder.c_str(), kind_name(kind)));
        }
        check_surface_faces(r, Ground_Blocks, Ground_Block_Count, "GROUND");
        check_surface_faces(r, Jump_Blocks, Jump_Block_Count, "JUMPS");
        check_walls(r);
        if (!paths.empty() && paths.front().points.size() > 1) check_duck_under(r, *rules, paths.front(), kind);
        if (kind != 0) continue;

        // The ground and the paths do not change with the racer's kind.
        const Block_Face* face = nullptr;
        double y = 0;
        if (!ground_at(info->start_x, info->start_z, face, y)) {
            r.add("ground under", "no ground under the player's start at " + at(info->start_x, info->start_z));
        } else if (!paths.front().points.empty()) {
            // The player's first step stands on the highest face; the start lies
            // beside racer 1's first point, on the level that point rides.
            const Block_Face* level = nullptr;
            double level_y = 0;
            int32_t block = 0;
            if (FINDFACE2_NEAREST(Ground_Blocks, Ground_Block_Count, info->start_x, paths.front().points[0].y,
                                  info->start_z, 0, 0, level, level_y, block) &&
                y - level_y > ROOF_CLEARANCE) {
                r.add("roof", fmt("a ground face at y %.1f covers the player's start at %s, above the level of "
                                  "racer 1's first point (y %.1f)",
                                  y, at(info->start_x, info->start_z).c_str(), level_y));
            }
        }
        if (face) check_banners_in_view(r, *info, *face, y);
        for (const NamedPath& path : paths) check_path_ground(r, path);
        for (const auto& [file, entries] : placed) check_entries_ground(r, file, entries);
        check_trees_off_paths(r, paths);

        const NamedPath& line = paths.front();
        if (line.points.size() < 2) continue;
        const Ride ride = survey(line);
        check_lines(r, *rules, line);
        check_loss_banks(r, *rules, line);
        check_boost_pads(r, *rules, line);
        const int rings = check_rings(r, *rules, line);
        std::vector<GateCrossing> gates;
        const int gates_passed = Gate_Block_Count > 0 ? check_gates(r, line, gates) : 0;
        const std::vector<size_t> ramps = take_offs(ride);
        size_t finish = line.points.size();
        for (size_t i = 0; i < line.points.size() && finish == line.points.size(); ++i) {
            if (in_area(rules->lines[FINISH_LINE], line.points[i].x, line.points[i].z)) finish = i;
        }
        const auto before_finish = std::count_if(ramps.begin(), ramps.end(), [&](size_t i) { return i < finish; });
        if (before_finish < rules->min_ramps) {
            r.add("ramps", fmt("racer path 1 takes off from %td ramps before the finish line; the course needs %d",
                               before_finish, rules->min_ramps),
                  true);
        }
        check_ramps_crossed(r, line, ride);
        check_flights(r, Course_Game_Mode(rules->id), line, ramps);
        check_flights_over_gates(r, Course_Game_Mode(rules->id), line, ramps);
        if (info->dark) check_dark_light(r, line, ride);
        const Step step = check_ride(r, *rules, line, ride);
        check_view(r, line, ride.ground);
        if (rules->final_stretch_rules) check_final_stretch(r, *rules, line, ride);

        std::string order;
        for (size_t i : ramps) order += " " + at(line.points[i].x, line.points[i].z);
        summary = fmt("%zu points, length %.0f, rings passed %d of %zu, ramps %zu:", line.points.size(),
                      ride.along.back(), rings, rules->rings.size(), ramps.size()) +
                  (order.empty() ? std::string(" none") : order) +
                  fmt(", largest unexpected step %.2f at %s", step.size, at(step.x, step.z).c_str()) +
                  (Gate_Block_Count > 0 ? fmt(", gates passed %d of %d", gates_passed, Gate_Block_Count) : "");
    }
    r.finish();
    if (!summary.empty()) std::printf("kelvara-assets: %s: %s\n", folder.c_str(), summary.c_str());
    return r.problems();
}

}  // namespace assetgen
