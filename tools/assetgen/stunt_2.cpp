// Canyon Stunts (stunt_2): the full course. West from the start down a steep
// chute to the kicker over the start chasm, under the skiers' duck-under beam,
// off the drop-off onto ring 1's shelf, two kickers and the turn north; north
// through the stepped drops and ring 2, down the second stepped strip and
// round the U-turn, west over the last kicker before the turn south into the
// spinning tunnel; up the long lift ramp to ring 3 at its lip, then the steep
// final leg over two more kickers to the finish and the run-out.
//
// The game knows this course by fixed places: the lines, the rings, the chasm
// strip and its loss height, the drop strips, the ramp windows, the beam's gap
// and the spinning tunnel's frame. Every height and place the game tests is
// one of those; the rest is our design.
#include "stunt_2.h"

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

// Corner sizes of the catalogue's way points: straight legs west, north,
// west again and south, joined by three round corners.
const std::vector<double> kCorners = {0, 0, 0, 0, 0, 0, 0, 600, 450, 450, 0};

struct Ring {
    double x, y, z;
};
constexpr double kRingRadius = 18.5;
const Ring kRings[3] = {{19865, 5809.5, 7245.5}, {14729.5, 4648, 12071}, {10232.5, 3230.5, 12525}};
// The spinning tunnel's frame stands at its centre; the tube is 600 long.
constexpr double kTunnelX = 10232.57, kTunnelY = 2978.67, kTunnelZ = 14800.29;
constexpr double kTunnelFloor = 2955;
constexpr double kBeamX = 25100;  // inside the gap where a crouching skier passes under stopping walls

// The run by legs: where it crosses x on the way west, z on the way north, x
// on the second way west and z on the way south.
struct Legs {
    const Shape* sh;
    double a(double x) const { return sh->s_at_x(x, 0, sh->length()); }
    double b(double z) const { return sh->s_at_z(z, 0, sh->length()); }
    double w(double x) const { return sh->s_at_x(x, b(15900), sh->length()); }
    double c(double z) const { return sh->s_at_z(z, w(10300), sh->length()); }
};

Shape make_shape(const std::vector<RoutePoint>& way_points) {
    Route route(way_points, kCorners);
    Shape probe(route, Profile{});
    const Legs L{&probe};
    const double t2 = std::tan(2.5 * M_PI / 180), t3 = std::tan(3 * M_PI / 180);
    Profile p;
    auto slope = [](double from_y, double run, double degrees) { return from_y - run * std::tan(degrees * M_PI / 180); };
    // the chute to the chasm, the pit and the far bank
    p.add(-200, slope(7900, -200, 20));  // the chute runs on behind the start
    p.add(0, 7900);
    p.add(L.a(27840), slope(7900, 936, 20));
    p.add(L.a(27760), 7548);
    p.add(L.a(27695), 7540);  // the near bank, above the loss height
    p.add(L.a(27672), 7080);  // pit
    p.add(L.a(26650), 7080);
    p.add(L.a(26627), 7360);  // the far bank
    // down past the beam to the drop-off, ring 1's shelf
    p.add(L.a(21450), 6000);
    p.add(L.a(21440), 5996);
    p.add(L.a(21408), 5870);
    p.add(L.a(19925), kRings[0].y - 7);
    p.add(L.a(19805), kRings[0].y - 7);
    p.add(L.a(19200), slope(5802.5, 605, 12));
    p.add(L.a(19100), slope(5802.5, 705, 12));  // ramp 3
    p.add(L.a(18400), slope(5802.5, 705, 12) - 700 * t2);
    p.add(L.a(17400), 5410);
    p.add(L.a(17300), 5389);  // ramp 4
    p.add(L.a(16600), 5389 - 700 * t2);
    // north: two kickers, the stepped drops, ring 2
    p.add(L.b(8100), 5200);
    p.add(L.b(9140), slope(5200, 1040, 11));
    p.add(L.b(9200), slope(5200, 1100, 11));  // ramp 5
    const double y5 = slope(5200, 1100, 11);
    p.add(L.b(9460), y5 - 260 * t2);
    p.add(L.b(9475), y5 - 260 * t2 - 30);
    const double shelf5 = y5 - 260 * t2 - 30 - 425 * t2;
    p.add(L.b(9900), shelf5);
    const double y6 = slope(shelf5, 350, 10);
    p.add(L.b(10250), y6);  // ramp 6
    p.add(L.b(10265), y6 - 80);
    p.add(L.b(11150), y6 - 80 - 885 * t2);
    const double y7 = slope(y6 - 80 - 885 * t2, 250, 10);
    p.add(L.b(11400), y7);  // ramp 7
    p.add(L.b(11415), y7 - 45);
    p.add(L.b(12011), kRings[1].y - 7);
    p.add(L.b(12131), kRings[1].y - 7);
    // on north down the second strip: ramps 8 and 9 in its window box
    p.add(L.b(12403), slope(4641, 272, 15));
    p.add(L.b(12418), slope(4641, 272, 15) - 30);
    // the two ramps in the window box rise gently out of a gentle approach:
    // there a ramp is caught only near the racer's own height
    const double y8 = slope(slope(4641, 272, 15) - 30, 612, 15) - 120 * t3;
    p.add(L.b(13030), y8 + 120 * t3);
    p.add(L.b(13150), y8);  // ramp 8
    p.add(L.b(13700), y8 - 550 * t3);
    const double y9 = slope(y8 - 550 * t3, 730, 15) - 120 * t3;
    p.add(L.b(14430), y9 + 120 * t3);
    p.add(L.b(14550), y9);  // ramp 9
    p.add(L.b(15100), y9 - 550 * t3);
    p.add(L.b(15115), y9 - 550 * t3 - 26);
    p.add(L.b(15550), slope(y9 - 550 * t3 - 26, 435, 12));
    // the U-turn and the way west over ramp 10
    p.add(L.w(14200), 3880);
    p.add(L.w(13150), slope(3880, 1050, 15));  // ramp 10
    p.add(L.w(12200), slope(3880, 1050, 15) - 950 * t3);
    p.add(L.w(11000), slope(slope(3880, 1050, 15) - 950 * t3, 1200, 10));
    // south: the spinning tunnel's level floor, the lift ramp up to ring 3
    p.add(L.c(15500), kTunnelFloor);
    p.add(L.c(14450), kTunnelFloor);
    p.add(L.c(12500), kRings[2].y - 6);
    p.add(L.c(12470), 3195);
    p.add(L.c(11750), 3195 - 720 * t3);
    // the final leg: steep, ramp 12's landing shelf, ramp 13 into the box
    p.add(L.c(9100), slope(3195 - 720 * t3, 2650, 20));
    const double y12 = slope(3195 - 720 * t3, 2750, 20);
    p.add(L.c(9000), y12);  // ramp 12
    p.add(L.c(8300), y12 - 700 * t3);
    p.add(L.c(7200), slope(y12 - 700 * t3, 1100, 20));
    const double y13 = slope(slope(y12 - 700 * t3, 1100, 20), 700, 18.5);
    p.add(L.c(6500), y13);  // ramp 13
    p.add(L.c(6370), slope(y13, 130, 9.5));
    p.add(L.c(5400), slope(y13, 1100, 9.5));
    p.add(L.c(4446), 1000);  // finish
    p.add(L.c(4146), 930);   // end
    p.add(L.c(3846), 860);
    p.add(probe.length(), 800);
    return Shape(route, p);
}

struct Layout {
    Shape shape;
    std::vector<Ramp> ramps;
    size_t lift = 10;  // the lift ramp: its body is the ground itself
    double ring_s[3];
    std::vector<Span> high_walls, keep_clear;
    double chasm0, chasm1, beam_s, tunnel0, tunnel1, finish_s, end_s;
};

Layout make_layout(const std::vector<RoutePoint>& way_points) {
    Layout L{make_shape(way_points), {}, 10, {}, {}, {}, 0, 0, 0, 0, 0, 0, 0};
    const Shape& sh = L.shape;
    const Legs g{&sh};
    const double lift_len = g.c(12500) - g.c(14450);
    const double lift_angle = std::atan((kRings[2].y - 6 - kTunnelFloor) / lift_len) * 180 / M_PI;
    L.ramps = {{g.a(27760), 80, 15, 55},  {g.a(21450), 40, 4, 55},  {g.a(19100), 50, 5, 50},
               {g.a(17300), 50, 5, 50},  {g.b(9200), 60, 3, 50},   {g.b(10250), 50, 3, 50},
               {g.b(11400), 40, 2, 50},  {g.b(13150), 50, 3, 50},  {g.b(14550), 50, 5, 50},
               {g.w(13150), 50, 6, 50},  {g.c(12500), lift_len, lift_angle, 55},
               {g.c(9000), 50, 5, 50},   {g.c(6500), 50, 5, 50}};
    L.ring_s[0] = g.a(kRings[0].x);
    L.ring_s[1] = g.b(kRings[1].z);
    L.ring_s[2] = g.c(kRings[2].z);
    L.chasm0 = g.a(27950);
    L.chasm1 = g.a(26350);
    L.high_walls = {{L.chasm0, L.chasm1}, {g.a(21600), g.a(20200)}};
    L.beam_s = g.a(kBeamX);
    L.tunnel0 = g.c(kTunnelZ + 300);
    L.tunnel1 = g.c(kTunnelZ - 300);
    L.finish_s = g.c(4446);
    L.end_s = g.c(4146);
    L.keep_clear = {{L.chasm0 - 100, L.chasm1 + 100}, {L.beam_s - 60, L.beam_s + 60}, {g.a(21600), g.a(20200)},
                    {L.tunnel0 - 150, g.c(12300)}, {g.c(4800), g.c(4000)}};
    for (const Ramp& r : L.ramps) L.keep_clear.push_back({r.s_lip - r.length - 40, r.s_lip + 40});
    for (double s : L.ring_s) L.keep_clear.push_back({s - 80, s + 80});
    return L;
}

}  // namespace

bool make_stunt_2(Output& out, const CourseInfo& c) {
    if (!parts::route_fits(c, kCorners.size())) return false;
    const Layout L = make_layout(c.route);
    const Shape& sh = L.shape;
    const double len = sh.length();
    const Sections sections(sh, 18);
    const Vec3 far_away{20000, 0, 30000};
    parts::Look look;
    look.track = "snow_d1.bmp";
    look.bank = "snow_d2.bmp";
    look.rock = "rock_d1.bmp";
    look.packed = {1.0f, 0.9f, 0.86f};
    auto put = [&](const std::string& file, Mesh m) { return parts::put(out, file, std::move(m), far_away); };
    auto in_clear = [&](double s) {
        return std::any_of(L.keep_clear.begin(), L.keep_clear.end(), [&](const Span& r) { return inside(s, r); });
    };

    // --- ground
    if (!parts::write_ground(out, c.ground, sh, sections, look, far_away)) return false;

    // --- walls: t2ca2301..20 along both sides, 21 and 22 of any height beside
    // the chasm and the drop-off, 23 the arch posts; the beam in the skiers' file
    std::vector<std::string> side_files(c.collision.begin(), c.collision.begin() + 20);
    std::vector<std::string> high_files = {c.collision.at(20), c.collision.at(21)};
    if (!parts::write_walls(out, side_files, high_files, sh, sections, {}, L.high_walls, far_away)) return false;
    {
        Mesh m;
        m.name = "Posts";
        Material pm;
        pm.color = {0.8f, 0.1f, 0.1f};
        int mat = m.material(pm);
        for (double s : {L.finish_s, L.end_s})
            for (double l : {112.0, -112.0}) add_post(m, sh.point(s, l, -3), 2, 32, mat);
        if (!put(c.collision.at(22), std::move(m))) return false;
    }
    {
        // a striped beam across the run at ground + 6.5 .. 12: a crouching skier
        // passes under it, an upright one is stopped
        Mesh m;
        m.name = "Beam";
        int mat = m.material(textured("treebrk6.bmp"));
        RouteSample p = sh.at(L.beam_s);
        const double g = sh.ground(L.beam_s, 0);
        for (double d : {0.0, 2.0}) {
            const double s = L.beam_s + d;
            m.add_polygon({sh.point_at_y(s, -110, g + 6.5), sh.point_at_y(s, 110, g + 6.5),
                           sh.point_at_y(s, 110, g + 12), sh.point_at_y(s, -110, g + 12)},
                          v3(d > 0 ? p.tx : -p.tx, 0, d > 0 ? p.tz : -p.tz), mat, {{0, 1}, {6, 1}, {6, 0}, {0, 0}});
        }
        // striped rails out beyond the side walls carry the beam's block
        // along the run, so the view has it hung up until the racer is past
        for (double l : {150.0, -150.0}) {
            const Vec3 a = sh.point(L.beam_s - 40, l, -2), b = sh.point(L.beam_s + 40, l, -2);
            m.add_polygon({a, b, b + Vec3{0, 8, 0}, a + Vec3{0, 8, 0}}, v3(-p.left_x() * l, 0, -p.left_z() * l), mat);
        }
        if (!put(c.collision.at(23), std::move(m))) return false;
    }

    // --- ramps: riding faces in the ramp file; bodies (not the lift ramp,
    // which the ground itself carries) and flags in scenery
    if (!put(c.jumps.at(0), parts::ramp_surfaces(sh, L.ramps))) return false;
    std::vector<Ramp> bodies = L.ramps;
    bodies.erase(bodies.begin() + static_cast<long>(L.lift));
    const std::vector<std::string>& u = c.unlit;  // t2ua6m01..35, t2ua_h01..10
    if (!put(u.at(35), parts::ramp_bodies(sh, bodies, look))) return false;

    // --- rings, tunnel mouths, the beam's posts, arches
    {
        Mesh m;
        m.name = "Rings";
        int mat = m.material(textured("rings.bmp"));
        for (int k = 0; k < 3; ++k)
            add_hoop(m, sh, L.ring_s[k], v3(kRings[k].x, kRings[k].y, kRings[k].z), kRingRadius, 3, mat);
        if (!put(u.at(36), std::move(m))) return false;
    }
    {
        Mesh m;
        m.name = "Portals";
        int stone = m.material(textured(look.rock));
        for (double z : {kTunnelZ + 300, kTunnelZ - 300})
            add_hoop(m, sh, sh.s_at_z(z, L.tunnel0 - 50, L.tunnel1 + 50), v3(kTunnelX, kTunnelY, z), 41, 9, stone);
        Material post_m;
        post_m.color = {0.2f, 0.2f, 0.25f};
        int post = m.material(post_m);
        const double g = sh.ground(L.beam_s, 0);
        for (double l : {113.0, -113.0}) {
            Vec3 b = sh.point_at_y(L.beam_s, l, g);
            add_box(m, b + Vec3{-1.5f, -3, -1.5f}, b + Vec3{1.5f, 16, 1.5f}, post);
        }
        if (!put(u.at(37), std::move(m))) return false;
    }
    {
        Mesh m;
        m.name = "Arches";
        parts::add_arch(m, sh, L.finish_s, "ban_fin.bmp", 30);
        parts::add_arch(m, sh, L.end_s, "ban_str.bmp", 30);
        if (!put(u.at(38), std::move(m))) return false;
    }
    // --- crowds at the chasm and the finish
    {
        Mesh m;
        m.name = "Crowds";
        int wood = m.material(textured("brnbrck2.bmp"));
        Rng rng(4242);
        const Legs g{&sh};
        parts::add_stand(m, sh, g.a(28000), g.a(27780), 1, wood, rng);
        parts::add_stand(m, sh, g.a(26560), g.a(26300), -1, wood, rng);
        parts::add_stand(m, sh, g.c(4750), g.c(4470), 1, wood, rng);
        parts::add_stand(m, sh, g.c(4700), g.c(4400), -1, wood, rng);
        if (!put(u.at(39), std::move(m))) return false;
    }
    // --- valley and mountains, rocks and huts
    std::vector<std::string> near(u.begin(), u.begin() + 20), far(u.begin() + 20, u.begin() + 35);
    if (!parts::write_valley(out, near, far, sh, look, far_away)) return false;
    for (size_t i = 0; i < 5; ++i) {
        const Span r = sections.part(i, 5);
        if (!put(u.at(40 + i), parts::rocks_and_huts(sh, std::max(150.0, r.first), std::min(L.end_s + 600, r.second),
                                                      look, 900 + i, in_clear))) {
            return false;
        }
    }

    // --- the slow zone: the margins beside the track on the way north and
    // the way west, off the racing line
    {
        Mesh m;
        m.name = "Slow";
        int mat = m.material(Material{});
        const Legs g{&sh};
        for (const Span& r : {Span{g.b(8300), g.b(9000)}, Span{g.b(12200), g.b(12350)}, Span{g.w(14000), g.w(13400)},
                              Span{g.w(12100), g.w(11300)}}) {
            for (double s = r.first; s < r.second; s += 50) {
                const double e = std::min(r.second, s + 50);
                for (int side : {1, -1}) {
                    const double l0 = 85 * side, l1 = 115 * side;
                    m.add_polygon({sh.point(s, l0), sh.point(e, l0), sh.point(e, l1), sh.point(s, l1)}, {0, 1, 0},
                                  mat);
                }
            }
        }
        if (!put(c.zones.at(0), std::move(m))) return false;
    }

    // --- trees between the walls and the edge of the ground
    {
        Trees t = place_trees(sh, 150, L.end_s + 400, 142, 188, in_clear, 2025, 590, 0.0, 0);
        if (!out.put_text(c.pine_file, encode_tree_placement(t.pines))) return false;
    }

    // --- the computer racers' paths, 10 units apart, to the end of the run-out
    const int count = std::min(4000, static_cast<int>(len / 10) + 1);
    if (!parts::write_paths(out, c, sh, L.ramps, count)) return false;
    return out.ok();
}

}  // namespace assetgen
