// Pieces a full course is made of: the height profile along the route, the
// cross-section of the run (flat groomed track, banks rising to the valley
// sides), and builders for the ground, walls, ramps, ring hoops and the
// valley beyond the ground. Everything is in world coordinates, as the game
// attaches course meshes without a transform.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "formats.h"
#include "model.h"
#include "route.h"

namespace assetgen::kit {

// Ground height along the route: straight lines between knots (s, y), level
// beyond the first and last knot.
class Profile {
public:
    void add(double s, double y);
    double at(double s) const;
    const std::vector<std::pair<double, double>>& knots() const { return knots_; }

private:
    std::vector<std::pair<double, double>> knots_;  // sorted by s
};

constexpr double kTrackHalf = 60;   // groomed snow, level across
constexpr double kBankMid = 130;    // the banks rise 10 units by here
constexpr double kGroundHalf = 200; // the ground ends here, 45 units above the track
constexpr double kWallLateral = 124;

// How far the ground beside the track rises above the track at `lateral`.
double bank_rise(double lateral);

class Shape {
public:
    Shape(Route route, Profile profile) : route_(std::move(route)), profile_(std::move(profile)) {}
    const Route& route() const { return route_; }
    const Profile& profile() const { return profile_; }
    double length() const { return route_.length(); }
    // The route at s, continued straight beyond both ends.
    RouteSample at(double s) const;
    // Ground height at (s, lateral); lateral > 0 is the racer's left.
    double ground(double s, double lateral) const { return profile_.at(s) + bank_rise(lateral); }
    // World point at (s, lateral) at the ground height plus `lift`.
    Vec3 point(double s, double lateral, double lift = 0) const;
    // World point at (s, lateral) at height y.
    Vec3 point_at_y(double s, double lateral, double y) const;
    // Radius of the route's bend at s (large on straights) and the side it bends
    // to (+1 left, -1 right).
    double bend_radius(double s, int& inner_side) const;
    // The lateral offset actually used for `lateral` at s: pulled in on the inside
    // of a bend so rings of scenery never fold over themselves.
    double safe_lateral(double s, double lateral) const;
    // Arc length where the route first crosses z (or x) = v inside [s0, s1].
    double s_at_z(double z, double s0, double s1) const;
    double s_at_x(double x, double s0, double s1) const;

private:
    Route route_;
    Profile profile_;
};

// Cross-section rows: every `step` from s0 to s1 plus every profile knot inside,
// rows closer than 2 units merged.
std::vector<double> rows(const Shape& shape, double s0, double s1, double step);

// Ground between rows, across the given lateral offsets (ascending), two
// triangles per cell, upward; the vertex normals follow the ground along the run, the same at a row
// in every cell and file that meets there (the racers lean to vertex 0's normal).
void add_ground(Mesh& m, const Shape& shape, const std::vector<double>& rows, const std::vector<double>& laterals,
                int mat, double uv_scale);

// Wall at `lateral` between rows: triangles from ground + bottom to ground + top,
// facing the track.
void add_wall(Mesh& m, const Shape& shape, const std::vector<double>& rows, double lateral, double bottom, double top,
              int mat);

// A post of four upright faces, two triangles each, around `base` (no caps:
// the wall queries need height spans).
void add_post(Mesh& m, Vec3 base, float half, float height, int mat);

// A kicker ramp on the track: its face rises at `angle` degrees from the ground
// at s_lip - length to the lip, over |lateral| <= half_width.
struct Ramp {
    double s_lip;
    double length;
    double angle;
    double half_width;
};
double ramp_height(const Shape& shape, const Ramp& r, double s);
// The riding surface (for the invisible ramp file: no texture).
void add_ramp_surface(Mesh& m, const Shape& shape, const Ramp& r, int mat);
// The visible twin: the same top, both sides and the lip's face.
void add_ramp_body(Mesh& m, const Shape& shape, const Ramp& r, int top_mat, int side_mat);

// A hoop standing across the route at s: inner radius `radius` around `centre`,
// square tube of side `tube`.
void add_hoop(Mesh& m, const Shape& shape, double s, Vec3 centre, double radius, double tube, int mat);

// Valley sides beyond the ground: strips at the given (lateral, rise above the
// track) steps on one side (side +1 left, -1 right).
void add_valley(Mesh& m, const Shape& shape, const std::vector<double>& rows,
                const std::vector<std::pair<double, double>>& steps, int side, int mat, int alt_mat);

// A stretch of the route by arc length [first, second].
using Span = std::pair<double, double>;
inline bool inside(double s, const Span& r, double margin = 0) { return s > r.first - margin && s < r.second + margin; }

// The ground rows of a whole course (from `apron` before the start to `apron`
// past the end of the route) and the files they are cut into.
class Sections {
public:
    Sections(const Shape& shape, double step, double apron = 80);
    const std::vector<double>& rows() const { return rows_; }
    // Part i of n equal parts of the rows' range.
    Span part(size_t i, size_t n) const;
    // Calls fn(a, b) for each cell between neighbouring rows whose middle lies
    // in r widened by `margin`, leaving out cells whose middle lies in `skip`.
    void cells(const Span& r, double margin, const std::vector<Span>& skip,
               const std::function<void(double, double)>& fn) const;
    // Every other row (coarser pieces for walls).
    std::vector<double> every_other() const;

private:
    std::vector<double> rows_;
    double first_, last_;
};

// A racer path along the route `lane` units to the left of the centre line:
// `count` points from the start to the end of the route, riding up every ramp.
std::vector<PathSample> racer_path(const Shape& shape, const std::vector<Ramp>& ramps, int count, double lane);
// The demo path made from a racer path: the reader skips ten lines and adds
// 100 to lines 10-139, so those are written 100 lower; at most 1010 lines.
std::vector<PathSample> demo_path(const std::vector<PathSample>& path);

// Trees beside the run from s0 to s1, at lateral offsets lat0..lat1 on either
// side, one every 40-70 units of route where `skip` allows, `budget` in all; a
// share of them broad-leaved (at most `broad_max`), the rest pines. Sizes are
// the pine set's size values (100 .. 20).
struct Trees {
    std::vector<TreeEntry> pines, broad;
};
Trees place_trees(const Shape& shape, double s0, double s1, double lat0, double lat1,
                  const std::function<bool(double)>& skip, uint64_t seed, size_t budget, double broad_share,
                  size_t broad_max);

}  // namespace assetgen::kit
