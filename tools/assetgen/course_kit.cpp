/*
 * Builds course geometry from a centre line and a height profile. Places are given as a distance s
 * along the run and a lateral offset from it, and Shape turns that pair into world points. rows()
 * cuts the run into cross rows that include the profile's knots, and the ground, wall and valley
 * builders append faces to the caller's Mesh between neighbouring rows, so pieces built from the
 * same rows meet at the same points. ramp_height() is shared by the ramp's two meshes and by
 * racer_path(), which keeps the ridden path on the ramp that is built. Nothing here keeps state
 * between calls.
 */
#include "course_kit.h"

#include <algorithm>
#include <cmath>

#include "rng.h"

namespace assetgen::kit {

namespace {
constexpr double kPi = 3.14159265358979323846;
float f(double v) { return static_cast<float>(v); }
}  // namespace

// Keeps the knots sorted by s, whatever order they are added in. The -1e300 puts a new knot before
// any knot with the same s, so two knots at one s form a step, with the later added one on the
// uphill side of the list, towards smaller s.
void Profile::add(double s, double y) {
    auto it = std::lower_bound(knots_.begin(), knots_.end(), std::make_pair(s, -1e300));
    knots_.insert(it, {s, y});
}

// Linear between the two knots around s, and level beyond the first and last one. Knots at 100
// (height 50) and 200 (height 30) give 45 at s = 125. With no knots the height is 0.
double Profile::at(double s) const {
    if (knots_.empty()) return 0;
    if (s <= knots_.front().first) return knots_.front().second;
    if (s >= knots_.back().first) return knots_.back().second;
    // The 1e300 skips every knot at exactly s, so at a step the last of the equal knots counts.
    // The two returns above guarantee that both b and a exist.
    auto it = std::upper_bound(knots_.begin(), knots_.end(), std::make_pair(s, 1e300));
    const auto& b = *it;
    const auto& a = *(it - 1);
    double t = b.first > a.first ? (s - a.first) / (b.first - a.first) : 0;
    return a.second + (b.second - a.second) * t;
}

// Flat over the track, then rising by 10 up to kBankMid and by a further 35 up to kGroundHalf,
// where it reaches 45. It is the same on both sides and is not capped: past kGroundHalf it climbs
// on at the outer slope.
double bank_rise(double lateral) {
    double l = std::fabs(lateral);
    if (l <= kTrackHalf) return 0;
    if (l <= kBankMid) return 10 * (l - kTrackHalf) / (kBankMid - kTrackHalf);
    return 10 + 35 * (l - kBankMid) / (kGroundHalf - kBankMid);
}

// Beyond either end the run goes on straight along the end's direction, so aprons before the start
// and after the finish can use negative s or s past the length.
RouteSample Shape::at(double s) const {
    double c = std::clamp(s, 0.0, route_.length());
    RouteSample p = route_.at(c);
    p.x += p.tx * (s - c);
    p.z += p.tz * (s - c);
    return p;
}

// The lift counts from the ground at this lateral, not from the centre line; point_at_y() takes an
// absolute height instead.
Vec3 Shape::point(double s, double lateral, double lift) const {
    return point_at_y(s, lateral, ground(s, lateral) + lift);
}

Vec3 Shape::point_at_y(double s, double lateral, double y) const {
    RouteSample p = at(s);
    return v3(p.x + p.left_x() * lateral, y, p.z + p.left_z() * lateral);
}

// Radius is arc length over turning angle: a heading change of 0.5 radians across the 40 units
// around s gives 80. A nearly straight stretch returns 1e9, which keeps the division away from
// zero.
double Shape::bend_radius(double s, int& inner_side) const {
    RouteSample a = at(s - 20), b = at(s + 20);
    double turn = std::atan2(a.tx * b.tz - a.tz * b.tx, a.tx * b.tx + a.tz * b.tz);
    inner_side = turn > 0 ? 1 : -1;
    if (std::fabs(turn) < 1e-6) return 1e9;
    return 40 / std::fabs(turn);
}

// Cross rows of a bend meet near its centre, so a point further in than the radius would fold the
// mesh over. On the inner side the offset is held to 0.8 of the radius, but never less than
// kGroundHalf + 5, which keeps it outside the ground strip. The outer side is left alone.
double Shape::safe_lateral(double s, double lateral) const {
    int inner = 0, side_elsewhere = 0;
    // The tightest of three radii counts, so the limit sets in before the bend and lasts past it.
    // The side comes from s itself; the other two calls only fill a throwaway.
    const double r = std::min({bend_radius(s - 30, side_elsewhere), bend_radius(s + 30, side_elsewhere),
                               bend_radius(s, inner)});
    if ((lateral > 0) == (inner > 0) && std::fabs(lateral) > 0.8 * r)
        return (lateral > 0 ? 1 : -1) * std::max(kGroundHalf + 5, 0.8 * r);
    return lateral;
}

// Walks in steps of 1 and returns the first crossing, placed by linear interpolation: 3 before and
// -1 after gives s + 0.75. Two crossings inside one step cancel out and are not seen. -1 means
// that none was found.
double Shape::s_at_z(double z, double s0, double s1) const {
    for (double s = s0; s < s1; s += 1) {
        double a = at(s).z - z, b = at(s + 1).z - z;
        if ((a <= 0) != (b <= 0)) return s + a / (a - b);
    }
    return -1;
}

double Shape::s_at_x(double x, double s0, double s1) const {
    for (double s = s0; s < s1; s += 1) {
        double a = at(s).x - x, b = at(s + 1).x - x;
        if ((a <= 0) != (b <= 0)) return s + a / (a - b);
    }
    return -1;
}

std::vector<double> rows(const Shape& shape, double s0, double s1, double step) {
    std::vector<double> r;
    // Rounding up keeps each regular cell no longer than step: 100 units at step 30 become 4 cells
    // of 25. At least one cell is made even for a very short run.
    int n = std::max(1, static_cast<int>(std::ceil((s1 - s0) / step)));
    for (int i = 0; i <= n; ++i) r.push_back(s0 + (s1 - s0) * i / n);
    for (const auto& k : shape.profile().knots())
        if (k.first > s0 && k.first < s1) r.push_back(k.first);
    std::sort(r.begin(), r.end());
    std::vector<double> out;
    for (double s : r) {
        if (!out.empty() && s - out.back() < 2) {
            // keep knots exact: a knot replaces a regular row next to it
            bool knot = false;
            for (const auto& k : shape.profile().knots()) knot |= k.first == s;
            // The size test keeps the first row at s0, where a neighbouring piece may join. Of two
            // knots less than 2 apart, the later one takes the place of the earlier.
            if (knot && out.size() > 1) out.back() = s;
            continue;
        }
        out.push_back(s);
    }
    return out;
}

namespace {
// The ground's normal at row s, for the cell that spans l0..l1 across and
// lies on the `inward` side of the row (+1: further along the run). The slope
// along the run is taken on both sides of the row and averaged, the slope
// across is the cell's own; so every cell and every ground file meeting at a
// row gets the same normal there and the lighting runs on across the seams.
// A real crease (a lip, a cliff edge) keeps each side's own normal.
Vec3 ground_normal(const Shape& shape, double s, double l, double l0, double l1, int inward) {
    constexpr double kStep = 0.5;
    constexpr float kCrease = 0.94f;  // about 20 degrees between the two sides
    const Vec3 across = shape.point(s, l1) - shape.point(s, l0);
    const Vec3 here = shape.point(s, l);
    auto up = [&](Vec3 along) {
        Vec3 n = normalize(cross(along, across));
        return n.y < 0 ? n * -1 : n;
    };
    // Knots lie on rows, so the half-unit samples ahead and behind each see the slope of their own
    // side, not a mix of the two.
    const Vec3 ahead = up(shape.point(s + kStep, l) - here), behind = up(here - shape.point(s - kStep, l));
    if (dot(ahead, behind) < kCrease) return inward > 0 ? ahead : behind;
    return normalize(ahead + behind);
}

constexpr float kLeanLimit = 0.9925f;  // about 7 degrees
}  // namespace

// Needs rows and laterals in rising order; fewer than two of either adds nothing. The near row
// passes inward +1 and the far row -1, so at a crease each cell takes the normal of its own side.
void add_ground(Mesh& m, const Shape& shape, const std::vector<double>& rows, const std::vector<double>& laterals,
                int mat, double uv_scale) {
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        double a = rows[i], b = rows[i + 1];
        float va = f(a / uv_scale), vb = f(b / uv_scale);
        for (size_t k = 0; k + 1 < laterals.size(); ++k) {
            double l0 = laterals[k], l1 = laterals[k + 1];
            float u0 = f(l0 / uv_scale), u1 = f(l1 / uv_scale);
            Vec3 a0 = shape.point(a, l0), a1 = shape.point(a, l1), b0 = shape.point(b, l0), b1 = shape.point(b, l1);
            Vec3 na0 = ground_normal(shape, a, l0, l0, l1, 1), na1 = ground_normal(shape, a, l1, l0, l1, 1);
            Vec3 nb0 = ground_normal(shape, b, l0, l0, l1, -1), nb1 = ground_normal(shape, b, l1, l0, l1, -1);
            // The racers take vertex 0's normal for the slope of the whole
            // face: where the shared normal leans too far from a face's own
            // plane (the inside of a tight bend), that face stays flat.
            auto triangle = [&](std::vector<Vec3> corners, std::vector<Vec3> normals,
                                std::vector<std::array<float, 2>> uv) {
                Vec3 plane = normalize(cross(corners[1] - corners[0], corners[2] - corners[0]));
                if (plane.y < 0) plane = plane * -1;
                if (dot(plane, normals[0]) < kLeanLimit) normals.assign(3, plane);
                m.add_smooth(corners, normals, {0, 1, 0}, mat, uv);
            };
            // Both triangles start at a0, so na0 is the normal tested against each plane.
            // Reordering the corners would change which normal the racers read as the slope.
            triangle({a0, b0, b1}, {na0, nb0, nb1}, {{u0, va}, {u0, vb}, {u1, vb}});
            triangle({a0, b1, a1}, {na0, nb1, na1}, {{u0, va}, {u1, vb}, {u1, va}});
        }
    }
}

// Bottom and top count from the ground at that lateral, so the wall follows the terrain. The
// texture repeats every 40 units, with v at 0 along the top edge: a wall from -10 to 70 has v = 2
// at its foot.
void add_wall(Mesh& m, const Shape& shape, const std::vector<double>& rows, double lateral, double bottom, double top,
              int mat) {
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        double a = rows[i], b = rows[i + 1];
        RouteSample p = shape.at((a + b) / 2);
        double side = lateral > 0 ? 1 : -1;
        Vec3 inward = v3(-p.left_x() * side, 0, -p.left_z() * side);
        Vec3 a0 = shape.point(a, lateral, bottom), b0 = shape.point(b, lateral, bottom);
        Vec3 a1 = shape.point(a, lateral, top), b1 = shape.point(b, lateral, top);
        float ua = f(a / 40), ub = f(b / 40), vt = f((top - bottom) / 40);
        m.add_polygon({a0, b0, b1}, inward, mat, {{ua, vt}, {ub, vt}, {ub, 0}});
        m.add_polygon({a0, b1, a1}, inward, mat, {{ua, vt}, {ub, 0}, {ua, 0}});
    }
}

// The ramp is a straight incline from the centre line's ground at its foot, and level across. It
// ignores the ground further on, so a falling slope makes the lip stand higher over the snow. A
// length of 40 at 20 degrees rises about 14.6. Outside the ramp the nearest end's height is
// returned.
double ramp_height(const Shape& shape, const Ramp& r, double s) {
    double s0 = r.s_lip - r.length;
    s = std::clamp(s, s0, r.s_lip);
    return shape.ground(s0, 0) + (s - s0) * std::tan(r.angle * kPi / 180);
}

namespace {
std::vector<double> ramp_rows(const Ramp& r) {
    std::vector<double> out;
    int n = std::max(2, static_cast<int>(std::ceil(r.length / 10)));
    for (int i = 0; i <= n; ++i) out.push_back(r.s_lip - r.length + r.length * i / n);
    return out;
}
}  // namespace

// Two halves across, split on the centre line, without texture coordinates. It lies 0.3 below the
// top that add_ramp_body() makes, and both take their rows and heights from the same helpers, so
// they change together.
void add_ramp_surface(Mesh& m, const Shape& shape, const Ramp& r, int mat) {
    std::vector<double> rs = ramp_rows(r);
    const double w = r.half_width;
    for (size_t i = 0; i + 1 < rs.size(); ++i) {
        double a = rs[i], b = rs[i + 1];
        for (double l0 : {-w, 0.0}) {
            double l1 = l0 + w;
            Vec3 a0 = shape.point_at_y(a, l0, ramp_height(shape, r, a)), a1 = shape.point_at_y(a, l1, ramp_height(shape, r, a));
            Vec3 b0 = shape.point_at_y(b, l0, ramp_height(shape, r, b)), b1 = shape.point_at_y(b, l1, ramp_height(shape, r, b));
            m.add_polygon({a0, b0, b1}, {0, 1, 0}, mat);
            m.add_polygon({a0, b1, a1}, {0, 1, 0}, mat);
        }
    }
}

void add_ramp_body(Mesh& m, const Shape& shape, const Ramp& r, int top_mat, int side_mat) {
    std::vector<double> rs = ramp_rows(r);
    const double w = r.half_width;
    for (size_t i = 0; i + 1 < rs.size(); ++i) {
        double a = rs[i], b = rs[i + 1];
        float va = f(i * 0.25), vb = f((i + 1) * 0.25);
        Vec3 a0 = shape.point_at_y(a, -w, ramp_height(shape, r, a) + 0.3),
             a1 = shape.point_at_y(a, w, ramp_height(shape, r, a) + 0.3);
        Vec3 b0 = shape.point_at_y(b, -w, ramp_height(shape, r, b) + 0.3),
             b1 = shape.point_at_y(b, w, ramp_height(shape, r, b) + 0.3);
        m.add_polygon({a0, b0, b1, a1}, {0, 1, 0}, top_mat, {{0, va}, {0, vb}, {3, vb}, {3, va}});
        RouteSample p = shape.at((a + b) / 2);
        for (double side : {-1.0, 1.0}) {
            Vec3 out = v3(p.left_x() * side, 0, p.left_z() * side);
            Vec3 ta = shape.point_at_y(a, w * side, ramp_height(shape, r, a) + 0.3);
            Vec3 tb = shape.point_at_y(b, w * side, ramp_height(shape, r, b) + 0.3);
            // The sides reach 2 units below the ground so that no gap shows between the ramp and
            // uneven snow.
            Vec3 ga = shape.point(a, w * side, -2), gb = shape.point(b, w * side, -2);
            m.add_polygon({ga, gb, tb, ta}, out, side_mat, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        }
    }
    // the lip's face, seen by racers looking back
    RouteSample p = shape.at(r.s_lip);
    double top = ramp_height(shape, r, r.s_lip) + 0.3;
    m.add_polygon({shape.point(r.s_lip, -w, -2), shape.point(r.s_lip, w, -2), shape.point_at_y(r.s_lip, w, top),
                   shape.point_at_y(r.s_lip, -w, top)},
                  v3(p.tx, 0, p.tz), side_mat, {{0, 1}, {3, 1}, {3, 0}, {0, 0}});
}

// Four upright sides only: there is no cap, so the top is open when seen from above.
void add_post(Mesh& m, Vec3 base, float half, float height, int mat) {
    Vec3 c[4] = {base + Vec3{-half, 0, -half}, base + Vec3{half, 0, -half}, base + Vec3{half, 0, half},
                 base + Vec3{-half, 0, half}};
    for (int i = 0; i < 4; ++i) {
        Vec3 a = c[i], b = c[(i + 1) % 4];
        Vec3 out = (a + b) * 0.5f - base;
        out.y = 0;
        Vec3 up{0, height, 0};
        m.add_polygon({a, b, b + up}, out, mat);
        m.add_polygon({a, b + up, a + up}, out, mat);
    }
}

// The hoop stands upright across the run whatever the slope, with a square section: tube wide
// outwards from radius, and half a tube to each side along the run. Angle 0 points left and 90
// degrees points up.
void add_hoop(Mesh& m, const Shape& shape, double s, Vec3 centre, double radius, double tube, int mat) {
    RouteSample p = shape.at(s);
    Vec3 fwd = v3(p.tx, 0, p.tz), left = v3(p.left_x(), 0, p.left_z()), up{0, 1, 0};
    const int seg = 24;
    auto ring = [&](double r, double a, double along) {
        return centre + left * f(std::cos(a) * r) + up * f(std::sin(a) * r) + fwd * f(along);
    };
    double h = tube / 2;
    for (int i = 0; i < seg; ++i) {
        double a = 2 * kPi * i / seg, b = 2 * kPi * (i + 1) / seg;
        // the hoop's lower part stays under the snow: skip the segments below it
        if (std::sin(a) < -0.5 && std::sin(b) < -0.5) continue;
        Vec3 mid_out = left * f(std::cos((a + b) / 2)) + up * f(std::sin((a + b) / 2));
        float ua = f(i / 4.0), ub = f((i + 1) / 4.0);
        double ri = radius, ro = radius + tube;
        m.add_polygon({ring(ri, a, -h), ring(ri, b, -h), ring(ri, b, h), ring(ri, a, h)}, mid_out * -1, mat,
                      {{ua, 0}, {ub, 0}, {ub, 1}, {ua, 1}});
        m.add_polygon({ring(ro, a, -h), ring(ro, b, -h), ring(ro, b, h), ring(ro, a, h)}, mid_out, mat,
                      {{ua, 0}, {ub, 0}, {ub, 1}, {ua, 1}});
        m.add_polygon({ring(ri, a, h), ring(ri, b, h), ring(ro, b, h), ring(ro, a, h)}, fwd, mat,
                      {{ua, 0}, {ub, 0}, {ub, 1}, {ua, 1}});
        m.add_polygon({ring(ri, a, -h), ring(ri, b, -h), ring(ro, b, -h), ring(ro, a, -h)}, fwd * -1, mat,
                      {{ua, 0}, {ub, 0}, {ub, 1}, {ua, 1}});
    }
}

// Each step is a lateral offset and a height over the centre line's profile, not over the banked
// ground. safe_lateral() pulls the strips in on the inside of bends.
void add_valley(Mesh& m, const Shape& shape, const std::vector<double>& rows,
                const std::vector<std::pair<double, double>>& steps, int side, int mat, int alt_mat) {
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        double a = rows[i], b = rows[i + 1];
        float ua = f(a / 150), ub = f(b / 150);
        for (size_t k = 0; k + 1 < steps.size(); ++k) {
            auto pt = [&](double s, size_t j) {
                double lat = shape.safe_lateral(s, steps[j].first * side);
                return shape.point_at_y(s, lat, shape.profile().at(s) + steps[j].second);
            };
            Vec3 a0 = pt(a, k), b0 = pt(b, k), a1 = pt(a, k + 1), b1 = pt(b, k + 1);
            // The innermost strip always uses mat. Further out the pattern shifts every 300 units:
            // at a = 650 and k = 1 the sum is 2 + 1 = 3, so alt_mat is used.
            int use = (k > 0 && (static_cast<int>(a / 300) + static_cast<int>(k)) % 3 == 0) ? alt_mat : mat;
            float v0 = f(k * 1.5), v1 = f((k + 1) * 1.5);
            m.add_polygon({a0, b0, b1}, {0, 1, 0}, use, {{ua, v0}, {ub, v0}, {ub, v1}});
            m.add_polygon({a0, b1, a1}, {0, 1, 0}, use, {{ua, v0}, {ub, v1}, {ua, v1}});
        }
    }
}

Sections::Sections(const Shape& shape, double step, double apron)
    : rows_(kit::rows(shape, -apron, shape.length() + apron, step)), first_(-apron), last_(shape.length() + apron) {}

// Cuts the whole run, aprons included, into n equal spans; n must not be 0. With a run from -100
// to 1100, part(1, 4) is 200 to 500. Each span ends at exactly the value where the next begins.
Span Sections::part(size_t i, size_t n) const {
    return {first_ + (last_ - first_) * i / n, first_ + (last_ - first_) * (i + 1) / n};
}

// A cell belongs to the span that holds its middle and is passed on whole, so it can stick out
// past the span's end. The skip spans are tested without the margin.
void Sections::cells(const Span& r, double margin, const std::vector<Span>& skip,
                     const std::function<void(double, double)>& fn) const {
    for (size_t i = 0; i + 1 < rows_.size(); ++i) {
        double mid = (rows_[i] + rows_[i + 1]) / 2;
        if (!inside(mid, r, margin)) continue;
        if (std::any_of(skip.begin(), skip.end(), [&](const Span& k) { return inside(mid, k); })) continue;
        fn(rows_[i], rows_[i + 1]);
    }
}

std::vector<double> Sections::every_other() const {
    std::vector<double> out;
    for (size_t i = 0; i < rows_.size(); i += 2) out.push_back(rows_[i]);
    // An even number of rows would otherwise lose the end: of rows 0 to 3, this keeps 0, 2 and 3.
    if (out.back() != rows_.back()) out.push_back(rows_.back());
    return out;
}

// Spaces count points evenly from start to finish, both included, so count must be at least 2: 301
// points on 3000 units lie 10 apart.
std::vector<PathSample> racer_path(const Shape& shape, const std::vector<Ramp>& ramps, int count, double lane) {
    const double len = shape.length();
    const double spacing = len / (count - 1);
    std::vector<PathSample> pts;
    for (int i = 0; i < count; ++i) {
        double s = std::min(len, i * spacing);
        RouteSample p = shape.at(s);
        double ground = shape.ground(s, lane);
        // On a ramp the higher of ramp and ground counts. The ramp's half width is not looked at,
        // so the lane has to lie on the ramp. Past the lip the path drops straight to the ground,
        // with no flight curve.
        for (const Ramp& r : ramps)
            if (s >= r.s_lip - r.length && s <= r.s_lip) ground = std::max(ground, ramp_height(shape, r, s));
        pts.push_back({p.x + p.left_x() * lane, p.z + p.left_z() * lane, ground});
    }
    return pts;
}

// Works on a copy of at most the first 1010 points and lowers the ground of points 10 to 139 by
// 100. The path passed in stays as it is.
std::vector<PathSample> demo_path(const std::vector<PathSample>& path) {
    std::vector<PathSample> demo(path.begin(), path.begin() + std::min<size_t>(path.size(), 1010));
    for (size_t i = 10; i < 140 && i < demo.size(); ++i) demo[i].ground -= 100;
    return demo;
}

Trees place_trees(const Shape& shape, double s0, double s1, double lat0, double lat1,
                  const std::function<bool(double)>& skip, uint64_t seed, size_t budget, double broad_share,
                  size_t broad_max) {
    static const int sizes[9] = {100, 90, 80, 70, 60, 50, 40, 30, 20};
    Rng rng(seed);
    Trees t;
    // The budget covers both lists together and is spent from s0 onwards, so a small one leaves
    // the far end bare. A skipped place still draws its step, but not the side, offset and size,
    // so changing skip shifts the trees after it.
    for (double s = s0; s < s1 && t.pines.size() + t.broad.size() < budget; s += rng.range(40, 70)) {
        if (skip(s)) continue;
        double side = rng.uniform() < 0.5 ? 1 : -1;
        double lat = side * rng.range(lat0, lat1);
        RouteSample p = shape.at(s);
        double x = p.x + p.left_x() * lat, z = p.z + p.left_z() * lat;
        TreeEntry e{static_cast<int>(std::lround(x)), 0, static_cast<int>(std::lround(z)), sizes[rng.below(9)]};
        // The random draw comes before the size test and so always happens. Changing broad_share
        // or broad_max therefore moves trees between the lists without moving any on the course.
        if (rng.uniform() < broad_share && t.broad.size() < broad_max) t.broad.push_back(e);
        else t.pines.push_back(e);
    }
    return t;
}

}  // namespace assetgen::kit
