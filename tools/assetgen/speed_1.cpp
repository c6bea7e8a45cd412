// Speed Valley (speed_1): the full course. One long, steep run west from
// the high start: four boost gates, one at each of the course's boost heights,
// six drop-off lips, beams a skier ducks under, and a steep final stretch to
// the finish and a long run-out.
//
// The game knows this course by fixed places: the lines, the four boost bands
// of the eye height (which also change the take-off gravity and speed up the
// computer racers as they drop through them), the places where a skier may
// duck under a beam and the sled's pace line. Every height and place the game
// tests is one of those; the rest is our design.
#include "speed_1.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "course_kit.h"
#include "course_parts.h"
#include "formats.h"
#include "generate.h"
#include "rng.h"

namespace assetgen {

namespace {
using namespace kit;

// The run bends only a little: every way point is a gentle corner.
const std::vector<double> kCorners = {0, 300, 300, 300, 300, 300, 0, 0, 0, 0};

// The ground along the run by x, between the fixed heights: the start above
// the first boost band, a boost pad at each band with the eye in the band's
// middle, the final-stretch line, the sled's pace line, the finish and end.
struct Knot {
    double x, y;
};
const Knot kBase[] = {{25643, 10600}, {24300, 10292}, {12900, 6399},  {3200, 3145},     {-5300, 214},
                      {-13200, -2380}, {-13600, -2522}, {-14767, -2900}, {-15067, -3000}, {-16100, -3080}};
constexpr double kPads[4] = {24300, 12900, 3200, -5300};
constexpr double kPadHalf = 100;  // each pad 200 long, well inside its band
constexpr double kLips[6] = {21000, 16000, 9000, 1000, -3000, -10000};
constexpr double kBeams[4] = {14000, 6000, -1500, -9000};

double base(double x) {
    const size_t n = sizeof kBase / sizeof kBase[0];
    if (x >= kBase[0].x) return kBase[0].y + (x - kBase[0].x) * (kBase[0].y - kBase[1].y) / (kBase[0].x - kBase[1].x);
    for (size_t i = 0; i + 1 < n; ++i) {
        if (x <= kBase[i].x && x >= kBase[i + 1].x) {
            return kBase[i].y + (kBase[i + 1].y - kBase[i].y) * (kBase[i].x - x) / (kBase[i].x - kBase[i + 1].x);
        }
    }
    return kBase[n - 1].y;
}

double s_x(const Shape& sh, double x) { return sh.s_at_x(x, 0, sh.length()); }

Shape make_shape(const std::vector<RoutePoint>& way_points) {
    Route route(way_points, kCorners);
    Shape probe(route, Profile{});
    Profile p;
    p.add(-200, base(kBase[0].x + 200));  // the slope runs on behind the start
    for (const Knot& k : kBase) p.add(s_x(probe, k.x), k.y);
    for (double lip : kLips) {
        // a drop-off: the approach eases into the lip, then the ground falls away
        p.add(s_x(probe, lip + 200), base(lip + 200));
        p.add(s_x(probe, lip), base(lip) + 10);
        p.add(s_x(probe, lip - 12), base(lip - 12) - 30);
        p.add(s_x(probe, lip - 500), base(lip - 500));
    }
    p.add(probe.length(), base(way_points.back().x));
    return Shape(route, p);
}

}  // namespace

bool make_speed_1(Output& out, const CourseInfo& c) {
    if (!parts::route_fits(c, kCorners.size())) return false;
    const Shape sh = make_shape(c.route);
    const double len = sh.length();
    const Sections sections(sh, 18);
    const Vec3 far_away{0, -6000, 12000};
    parts::Look look;
    look.track = "snow_m1.bmp";
    look.bank = "snow_m2.bmp";
    look.rock = "rock_m1.bmp";
    look.packed = {0.8f, 0.9f, 1.0f};
    auto put = [&](const std::string& file, Mesh m) { return parts::put(out, file, std::move(m), far_away); };

    std::vector<Ramp> ramps;
    for (double lip : kLips) ramps.push_back({s_x(sh, lip), 40, 2, 50});
    std::vector<Span> clear;
    for (const Ramp& r : ramps) clear.push_back({r.s_lip - r.length - 60, r.s_lip + 60});
    for (double x : kPads) clear.push_back({s_x(sh, x + kPadHalf + 40), s_x(sh, x - kPadHalf - 40)});
    for (double x : kBeams) clear.push_back({s_x(sh, x + 60), s_x(sh, x - 60)});
    const double finish_s = s_x(sh, -14767), end_s = s_x(sh, -15067);
    clear.push_back({s_x(sh, -14300), s_x(sh, -15400)});
    clear.push_back({-100, s_x(sh, 25300)});
    auto in_clear = [&](double s) {
        return std::any_of(clear.begin(), clear.end(), [&](const Span& r) { return inside(s, r); });
    };

    // --- ground
    if (!parts::write_ground(out, c.ground, sh, sections, look, far_away)) return false;

    // --- walls: one always-loaded file holds both sides in coarse segments;
    // the skiers' beams; the boost gates' posts for skiers and snowboarders
    {
        Mesh m;
        m.name = "Walls";
        int mat = m.material(textured("wall_1.bmp"));
        const std::vector<double> coarse = rows(sh, -80, len + 80, 130);
        for (double lat : {kWallLateral, -kWallLateral}) add_wall(m, sh, coarse, lat, -3, 20, mat);
        if (!put(c.collision.at(0), std::move(m))) return false;
    }
    {
        Mesh m;
        m.name = "Beams";
        int mat = m.material(textured("treebrk6.bmp"));
        for (double x : kBeams) {
            const double s = s_x(sh, x);
            const double g = sh.ground(s, 0);
            RouteSample p = sh.at(s);
            for (double d : {0.0, 2.0}) {
                m.add_polygon({sh.point_at_y(s + d, -110, g + 6.5), sh.point_at_y(s + d, 110, g + 6.5),
                               sh.point_at_y(s + d, 110, g + 12), sh.point_at_y(s + d, -110, g + 12)},
                              v3(d > 0 ? p.tx : -p.tx, 0, d > 0 ? p.tz : -p.tz), mat, {{0, 1}, {6, 1}, {6, 0}, {0, 0}});
            }
        }
        if (!put(c.collision.at(1), std::move(m))) return false;
    }
    {
        Mesh m;
        m.name = "Gate_Posts";
        Material pm;
        pm.color = {0.95f, 0.45f, 0.05f};
        int mat = m.material(pm);
        for (double x : kPads)
            for (double l : {100.0, -100.0}) add_post(m, sh.point(s_x(sh, x), l, -3), 2, 34, mat);
        if (!put(c.collision.at(2), std::move(m))) return false;
    }

    // --- ramps
    if (!put(c.jumps.at(0), parts::ramp_surfaces(sh, ramps))) return false;
    const std::vector<std::string>& u = c.unlit;  // t3ua6m01..32, t3ua_h01..17
    if (!put(u.at(32), parts::ramp_bodies(sh, ramps, look))) return false;

    // --- the boost gates' boards and the beams' posts (not for the sled),
    // arches at the finish and the end, crowds at the start and the finish
    {
        Mesh m;
        m.name = "Boost_Gates";
        for (size_t i = 0; i < 4; ++i) parts::add_arch(m, sh, s_x(sh, kPads[i] + kPadHalf), "ban_go.bmp", 26);
        Material post_m;
        post_m.color = {0.2f, 0.2f, 0.25f};
        int post = m.material(post_m);
        for (double x : kBeams) {
            const double s = s_x(sh, x);
            for (double l : {113.0, -113.0}) {
                Vec3 b = sh.point(s, l, 0);
                add_box(m, b + Vec3{-1.5f, -3, -1.5f}, b + Vec3{1.5f, 16, 1.5f}, post);
            }
        }
        // the pads drawn: bright bands across the track
        Material glow;
        glow.color = {1.0f, 0.55f, 0.1f};
        int pad = m.material(glow);
        for (double x : kPads) {
            const double a = s_x(sh, x + kPadHalf), b = s_x(sh, x - kPadHalf);
            for (double s = a; s < b - 1; s += 20) {
                const double e = std::min(b, s + 10);
                m.add_polygon({sh.point(s, -58, 0.4), sh.point(e, -58, 0.4), sh.point(e, 58, 0.4), sh.point(s, 58, 0.4)},
                              {0, 1, 0}, pad);
            }
        }
        if (!put(u.at(34), std::move(m))) return false;
    }
    {
        Mesh m;
        m.name = "Arches";
        parts::add_arch(m, sh, finish_s, "ban_fin.bmp", 30);
        parts::add_arch(m, sh, end_s, "ban_str.bmp", 30);
        if (!put(u.at(33), std::move(m))) return false;
    }
    {
        Mesh m;
        m.name = "Crowds";
        int wood = m.material(textured("brnbrck2.bmp"));
        Rng rng(3131);
        parts::add_stand(m, sh, s_x(sh, 25550), s_x(sh, 25250), -1, wood, rng);
        parts::add_stand(m, sh, s_x(sh, -14450), s_x(sh, -14750), 1, wood, rng);
        parts::add_stand(m, sh, s_x(sh, -14500), s_x(sh, -14800), -1, wood, rng);
        if (!put(u.at(35), std::move(m))) return false;
    }
    // --- valley, mountains, rocks and huts (h06..h17)
    std::vector<std::string> near(u.begin(), u.begin() + 20), far(u.begin() + 20, u.begin() + 32);
    if (!parts::write_valley(out, near, far, sh, look, far_away)) return false;
    for (size_t i = 0; i < 13; ++i) {
        const Span r = sections.part(i, 13);
        if (!put(u.at(36 + i), parts::rocks_and_huts(sh, std::max(150.0, r.first), std::min(end_s + 600, r.second),
                                                      look, 700 + i, in_clear))) {
            return false;
        }
    }

    // --- zones: slow margins beside the track (block 0), the four boost pads (block 1)
    {
        Mesh m;
        m.name = "Slow";
        int mat = m.material(Material{});
        for (double x0 : {23000.0, 11000.0, 500.0, -7000.0}) {
            for (double x = x0; x > x0 - 1500; x -= 100) {
                const double a = s_x(sh, x), b = s_x(sh, x - 100);
                for (int side : {1, -1}) {
                    const double l0 = 85 * side, l1 = 115 * side;
                    m.add_polygon({sh.point(a, l0), sh.point(b, l0), sh.point(b, l1), sh.point(a, l1)}, {0, 1, 0}, mat);
                }
            }
        }
        if (!put(c.zones.at(0), std::move(m))) return false;
    }
    {
        Mesh m;
        m.name = "Boost";
        int mat = m.material(Material{});
        for (double x : kPads) {
            const double a = s_x(sh, x + kPadHalf), b = s_x(sh, x - kPadHalf);
            m.add_polygon({sh.point(a, -60), sh.point(b, -60), sh.point(b, 60), sh.point(a, 60)}, {0, 1, 0}, mat);
        }
        if (!put(c.zones.at(1), std::move(m))) return false;
    }
    // --- trees
    {
        Trees t = place_trees(sh, 200, end_s + 600, 142, 188, in_clear, 3033, 590, 0.0, 0);
        if (!out.put_text(c.pine_file, encode_tree_placement(t.pines))) return false;
    }

    // --- the computer racers' paths, about 11 units apart
    const int count = std::min(4000, static_cast<int>(len / 10.5) + 1);
    if (!parts::write_paths(out, c, sh, ramps, count)) return false;
    return out.ok();
}

}  // namespace assetgen
