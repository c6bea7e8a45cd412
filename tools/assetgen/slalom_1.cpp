// Giant Slalom (slalom_1): the full course. West from the start hut down a
// broad open face, over two drop-offs and a kicker, a long bend north past a
// kicker under the cliffs, then north-east through the last gates and a
// kicker to the finish. Thirty-seven gates of red and blue markers swing the
// racing line from side to side; each gate's green curtain between its
// markers is the way through, the red curtains out to the walls count a miss.
//
// The game tests the gates by their curtains (footprint only, on the ground),
// so no flight may carry a racer across one: every take-off has a clear run
// of level landing shelf and no gate until well past it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "catalogue.h"
#include "course_kit.h"
#include "course_parts.h"
#include "formats.h"
#include "generate.h"
#include "rng.h"
#include "slalom_1.h"

namespace assetgen {

namespace {
using namespace kit;

const std::vector<double> kCorners = {0, 300, 700, 600, 600, 600, 300, 300, 300, 0};

constexpr int kGates = 37;
constexpr double kGateSwing = 35;    // the gates' middles alternate this far either side of the centre
constexpr double kGateHalf = 15;     // half the width of the way through
constexpr double kCurtainEdge = 127; // the miss curtains reach past the walls

// Take-offs: two drop-offs (the run falls away 14 below the lip), then
// kickers onto level shelves.
struct TakeOff {
    char axis;     // the lip is placed where the route crosses x or z
    double at;
    bool drop;
};
const TakeOff kTakeOffs[5] = {{'x', 21000, true}, {'x', 18500, true}, {'x', 15200, false},
                              {'z', 2500, false}, {'x', 15000, false}};
constexpr double kDrop = 14, kDropRun = 8;   // the drop-off's fall and its length
constexpr double kKickLength = 60, kKickAngle = 3, kShelf = 650;
// No gate this close to a lip: the longest flights (from a kicker at speed 30)
// come down on the shelf well before it ends.
constexpr double kNoGateBefore = 80, kNoGateAfter = 750;

double s_of(const Shape& sh, char axis, double v, double from = 0) {
    return axis == 'x' ? sh.s_at_x(v, from, sh.length()) : sh.s_at_z(v, from, sh.length());
}

Shape make_shape(const std::vector<RoutePoint>& way_points) {
    Route route(way_points, kCorners);
    Shape probe(route, Profile{});
    const double len = probe.length();
    // a steady 11.5 degrees, a little steeper below the start, gentler through the bend
    Profile p;
    const double slope = std::tan(11.5 * 3.14159265358979 / 180);
    p.add(-80, 80 * std::tan(10.4 * 3.14159265358979 / 180));  // the slope runs on behind the start
    p.add(0, 0);
    p.add(300, -300 * std::tan(10.4 * 3.14159265358979 / 180));
    double y = p.at(300);
    p.add(1300, y -= 1000 * std::tan(12.5 * 3.14159265358979 / 180));
    const double bend0 = probe.s_at_x(13500, 0, len), bend1 = probe.s_at_z(4000, bend0, len);
    p.add(bend0, y -= (bend0 - 1300) * slope);
    p.add(bend1, y -= (bend1 - bend0) * std::tan(9.5 * 3.14159265358979 / 180));
    p.add(len, y -= (len - bend1) * slope);
    // the take-offs reshape the profile around their lips
    double from = 0;
    for (const TakeOff& t : kTakeOffs) {
        const double lip = s_of(probe, t.axis, t.at, from);
        from = lip;
        if (t.drop) {
            const double y_lip = p.at(lip);
            // the face before the lip runs on at the slope; the run falls away after it
            const double grade = (p.at(lip) - p.at(lip - 60)) / 60;
            p.add(lip - 60, p.at(lip - 60));
            p.add(lip, y_lip);
            p.add(lip + kDropRun, y_lip + grade * kDropRun - kDrop);
        } else {
            const double y0 = p.at(lip - kKickLength);
            p.add(lip - kKickLength, y0);
            p.add(lip + kShelf, y0);
        }
    }
    return Shape(route, p);
}

struct Gate {
    double s, middle;  // arc length and the middle of the way through (left of the centre > 0)
};

struct Layout {
    Shape shape;
    std::vector<Ramp> ramps;
    std::vector<bool> drop;
    std::vector<Gate> gates;
    double finish_s, end_s;
};

// The racing line's offset from the centre at s: through every gate's middle,
// easing between them, in the middle at the start and past the last gate.
double swing(const std::vector<Gate>& gates, double s) {
    if (gates.empty() || s <= gates.front().s - 300 || s >= gates.back().s + 300) return 0;
    auto ease = [](double a, double b, double t) { return a + (b - a) * (1 - std::cos(3.14159265358979 * t)) / 2; };
    if (s < gates.front().s) return ease(0, gates.front().middle, (s - (gates.front().s - 300)) / 300);
    if (s >= gates.back().s) return ease(gates.back().middle, 0, (s - gates.back().s) / 300);
    size_t k = 0;
    while (k + 1 < gates.size() && gates[k + 1].s <= s) ++k;
    return ease(gates[k].middle, gates[k + 1].middle, (s - gates[k].s) / (gates[k + 1].s - gates[k].s));
}

Layout make_layout(const std::vector<RoutePoint>& way_points) {
    Layout L{make_shape(way_points), {}, {}, {}, 0, 0};
    const Shape& sh = L.shape;
    const double len = sh.length();
    double from = 0;
    std::vector<Span> no_gates;
    for (const TakeOff& t : kTakeOffs) {
        const double lip = s_of(sh, t.axis, t.at, from);
        from = lip;
        if (t.drop) {
            // a lip of packed snow that runs with the slope: the racer leaves it going down
            const double grade = (sh.profile().at(lip) - sh.profile().at(lip - 40)) / 40;
            L.ramps.push_back({lip, 40, std::atan(grade) * 180 / 3.14159265358979, 55});
        } else {
            L.ramps.push_back({lip, kKickLength, kKickAngle, 50});
        }
        L.drop.push_back(t.drop);
        no_gates.push_back({lip - (t.drop ? 40 : kKickLength) - kNoGateBefore, lip + kNoGateAfter});
    }
    L.finish_s = sh.s_at_x(18735, sh.s_at_z(4000, 0, len), len);
    L.end_s = sh.s_at_x(19035, sh.s_at_z(4000, 0, len), len);
    // the gates, evenly spread over the run outside the take-offs' stretches
    const double first = 650, last = L.finish_s - 350;
    double free = 0;
    auto blocked = [&](double s) {
        return std::any_of(no_gates.begin(), no_gates.end(), [&](const Span& r) { return inside(s, r); });
    };
    for (double s = first; s < last; s += 1)
        if (!blocked(s)) free += 1;
    const double gap = free / (kGates - 1);
    double walked = 0, next = 0;
    for (double s = first; s < last + 1 && L.gates.size() < size_t(kGates); s += 1) {
        if (blocked(s)) continue;
        if (walked >= next - 0.5) {
            const double side = L.gates.size() % 2 ? -1 : 1;
            L.gates.push_back({s, side * kGateSwing});
            next += gap;
        }
        walked += 1;
    }
    return L;
}

// Every file the course opens holds something: a pebble far off the run.
const Vec3 kFarAway{30000, -8000, -6000};
bool put(Output& out, const std::string& path, Mesh m) { return parts::put(out, path, std::move(m), kFarAway); }

// An arch over the run at s: two posts and a banner board facing the racers.
void add_arch(Mesh& m, const Shape& sh, double s, const std::string& board_texture) {
    Material post_m;
    post_m.color = {0.1f, 0.25f, 0.8f};
    int post = m.material(post_m);
    int board = m.material(textured(board_texture));
    RouteSample p = sh.at(s);
    double g = sh.ground(s, 0);
    for (double l : {-112.0, 112.0}) {
        Vec3 c = sh.point_at_y(s, l, g);
        add_box(m, c + Vec3{-2, -3, -2}, c + Vec3{2, 44, 2}, post);
    }
    Vec3 back = v3(-p.tx, 0, -p.tz);
    m.add_polygon({sh.point_at_y(s, 114, g + 44), sh.point_at_y(s, -114, g + 44), sh.point_at_y(s, -114, g + 30),
                   sh.point_at_y(s, 114, g + 30)},
                  back, board, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

// Safety netting along the wall line: posts and an orange mesh band.
void add_netting(Mesh& m, const Shape& sh, double a, double b, double lateral, int net, int post) {
    RouteSample p = sh.at((a + b) / 2);
    double side = lateral > 0 ? 1 : -1;
    Vec3 inward = v3(-p.left_x() * side, 0, -p.left_z() * side);
    m.add_polygon({sh.point(a, lateral, 1), sh.point(b, lateral, 1), sh.point(b, lateral, 9), sh.point(a, lateral, 9)},
                  inward, net, {{static_cast<float>(a / 30), 1}, {static_cast<float>(b / 30), 1},
                                {static_cast<float>(b / 30), 0}, {static_cast<float>(a / 30), 0}});
    Vec3 base = sh.point(a, lateral, -1);
    add_box(m, base + Vec3{-0.4f, 0, -0.4f}, base + Vec3{0.4f, 11, 0.4f}, post);
}

void add_rock(Mesh& m, const Shape& sh, double s, double lateral, double size, int mat, Rng& rng) {
    Vec3 c = sh.point(s, lateral, size * 0.3);
    float r = static_cast<float>(size);
    add_ellipsoid(m, c, {r, r * static_cast<float>(rng.range(0.5, 0.8)), r * static_cast<float>(rng.range(0.7, 1.1))},
                  6, 3, mat);
}

}  // namespace

bool make_slalom_1(Output& out, const CourseInfo& c) {
    if (!parts::route_fits(c, kCorners.size())) return false;
    const Layout L = make_layout(c.route);
    const Shape& sh = L.shape;
    const double len = sh.length();
    const Sections sections(sh, 18);

    // --- ground: track and banks, 30 sections
    if (!parts::write_ground(out, c.ground, sh, sections, parts::Look{}, kFarAway)) return false;

    // --- walls: both sides in the one collision file
    {
        Mesh m;
        m.name = "Walls";
        int wall = m.material(textured("wall_1.bmp"));
        std::vector<double> wr;
        const std::vector<double>& all = sections.rows();
        for (size_t k = 0; k < all.size(); k += 6) wr.push_back(all[k]);
        if (wr.back() != all.back()) wr.push_back(all.back());
        for (double lat : {kWallLateral, -kWallLateral}) add_wall(m, sh, wr, lat, -3, 20, wall);
        if (m.faces.size() > 1500) {
            std::fprintf(stderr, "kelvara-assets: slalom_1: %zu wall faces, more than a block holds\n", m.faces.size());
            return false;
        }
        if (!put(out, c.collision.at(0), std::move(m))) return false;
    }

    // --- take-offs: the riding faces (no textures)
    if (!put(out, c.jumps.at(0), parts::ramp_surfaces(sh, L.ramps))) return false;

    // --- gates: the curtains (the way through and the misses either side)
    // and the two markers of each
    std::vector<GateEntry> markers;
    for (size_t k = 0; k < c.gate_blocks.size() && k < L.gates.size(); ++k) {
        const Gate& g = L.gates[k];
        RouteSample p = sh.at(g.s);
        Mesh m;
        m.name = "Gate";
        int in = m.material(textured("gate_in.bmp"));
        int miss = m.material(textured("gate_out.bmp"));
        Vec3 facing = v3(-p.tx, 0, -p.tz);
        const double c0 = g.middle - kGateHalf, c1 = g.middle + kGateHalf;
        auto curtain = [&](double l0, double l1, int mat) {
            Vec3 a0 = sh.point(g.s, l0, -2), b0 = sh.point(g.s, l1, -2);
            Vec3 a1 = sh.point(g.s, l0, 20), b1 = sh.point(g.s, l1, 20);
            m.add_polygon({a0, b0, b1}, facing, mat);
            m.add_polygon({a0, b1, a1}, facing, mat);
        };
        curtain(c1, c0, in);
        curtain(kCurtainEdge, c1, miss);
        curtain(c0, -kCurtainEdge, miss);
        if (!put(out, c.gate_blocks[k], std::move(m))) return false;
        int angle = static_cast<int>(std::lround(std::atan2(-p.tz, p.tx) * 57.29577951308));
        angle = (angle % 360 + 360) % 360;
        Vec3 l = sh.point(g.s, c1 + 1), r = sh.point(g.s, c0 - 1);
        markers.push_back({static_cast<int>(std::lround(l.x)), 0, static_cast<int>(std::lround(l.z)), 1, angle});
        markers.push_back({static_cast<int>(std::lround(r.x)), 0, static_cast<int>(std::lround(r.z)), 2, angle});
    }
    if (!out.put_text(c.gate_file, encode_gate_placement(markers))) return false;

    // --- scenery (always drawn), one file per stretch: the valley sides, the
    // netting along the walls, the take-offs' lips, rocks, the start hut, the
    // crowd and arches at the finish
    std::vector<double> far_rows = rows(sh, -400, len + 200, 90);
    for (size_t i = 0; i < c.unlit.size(); ++i) {
        Mesh m;
        m.name = "Slopes";
        int snow = m.material(textured("snow_2.bmp"));
        int rock = m.material(textured("rock_1.bmp"));
        Material net_m;
        net_m.color = {1.0f, 0.45f, 0.05f};
        int net = m.material(net_m);
        Material post_m;
        post_m.color = {0.25f, 0.25f, 0.28f};
        int post = m.material(post_m);
        const Span part = sections.part(i, c.unlit.size());
        std::vector<double> r;
        for (double s : far_rows)
            if (s >= part.first - 90 && s <= part.second + 90) r.push_back(s);
        for (int side : {1, -1})
            add_valley(m, sh, r, {{kGroundHalf - 2, 43}, {480, 230}, {900, 620}, {1300, 900}}, side, snow, rock);
        for (double s = std::ceil(std::max(0.0, part.first) / 30) * 30; s + 30 <= std::min(len, part.second); s += 30)
            for (double lat : {kWallLateral - 1.5, -kWallLateral + 1.5}) add_netting(m, sh, s, s + 30, lat, net, post);
        for (size_t k = 0; k < L.ramps.size(); ++k) {
            if (!inside(L.ramps[k].s_lip, part)) continue;
            Material packed = textured("snow_1.bmp");
            packed.color = {0.82f, 0.9f, 1.0f};
            add_ramp_body(m, sh, L.ramps[k], m.material(packed), m.material(textured("treebrk6.bmp")));
        }
        Rng rng(3100 + i);
        for (double s = std::max(200.0, part.first); s < std::min(len, part.second); s += rng.range(160, 300)) {
            double side = rng.uniform() < 0.5 ? 1 : -1;
            add_rock(m, sh, s, sh.safe_lateral(s, side * rng.range(260, 640)), rng.range(10, 30), rock, rng);
        }
        if (i == 0) {
            // the start hut behind the start, timber with a red roof
            int wood = m.material(textured("brnbrck2.bmp"));
            Material roof_m;
            roof_m.color = {0.75f, 0.1f, 0.1f};
            int roof = m.material(roof_m);
            Vec3 c0 = sh.point(-60, 0, -2);
            add_box(m, c0 + Vec3{-10, 0, -40}, c0 + Vec3{18, 22, 40}, wood);
            m.add_polygon({c0 + Vec3{-12, 22, -42}, c0 + Vec3{-12, 22, 42}, c0 + Vec3{4, 32, 42}, c0 + Vec3{4, 32, -42}},
                          {-1, 1, 0}, roof);
            m.add_polygon({c0 + Vec3{20, 22, -42}, c0 + Vec3{20, 22, 42}, c0 + Vec3{4, 32, 42}, c0 + Vec3{4, 32, -42}},
                          {1, 1, 0}, roof);
        }
        if (inside(L.finish_s, part)) {
            add_arch(m, sh, L.finish_s, "ban_fin.bmp");
            // the crowd behind the netting on the left of the finish
            const Color colours[4] = {{0.9f, 0.15f, 0.1f}, {0.1f, 0.3f, 0.9f}, {0.95f, 0.8f, 0.1f}, {0.1f, 0.7f, 0.3f}};
            int coats[4];
            for (int k = 0; k < 4; ++k) {
                Material cm;
                cm.color = colours[k];
                coats[k] = m.material(cm);
            }
            RouteSample p = sh.at(L.finish_s);
            for (double s = L.finish_s - 400; s < L.finish_s + 200; s += 4) {
                if (rng.uniform() < 0.35) continue;
                double l = (rng.uniform() < 0.5 ? 1 : -1) * rng.range(132, 150);
                double g = sh.ground(s, l);
                double h = rng.range(4, 5.5);
                Vec3 facing = v3(-p.left_x() * (l > 0 ? 1 : -1), 0, -p.left_z() * (l > 0 ? 1 : -1));
                m.add_polygon({sh.point_at_y(s - 1.3, l, g), sh.point_at_y(s + 1.3, l, g), sh.point_at_y(s + 1.3, l, g + h),
                               sh.point_at_y(s - 1.3, l, g + h)},
                              facing, coats[rng.below(4)]);
            }
        }
        if (inside(L.end_s, part)) add_arch(m, sh, L.end_s, "ban_str.bmp");
        if (m.faces.size() > 1500) {
            std::fprintf(stderr, "kelvara-assets: slalom_1: %s has %zu faces, more than a block holds\n",
                         c.unlit[i].c_str(), m.faces.size());
            return false;
        }
        if (!put(out, c.unlit[i], std::move(m))) return false;
    }

    // --- pines beside the run, clear of the gates' lines, the take-offs and
    // the finish
    {
        auto skip = [&](double s) {
            for (const Gate& g : L.gates)
                if (std::fabs(g.s - s) < 40) return true;
            for (const Ramp& r : L.ramps)
                if (inside(s, {r.s_lip - r.length - 30, r.s_lip + 30})) return true;
            return inside(s, {L.finish_s - 420, L.end_s + 60});
        };
        Trees t = place_trees(sh, 150, len - 100, 142, 188, skip, 818, 560, 0, 0);
        if (!out.put_text(c.pine_file, encode_tree_placement(t.pines))) return false;
    }

    // --- the computer racers' paths: through the middle of every gate,
    // each a little to one side of the others, to the end of the run-out
    {
        const int count = c.path_points ? c.path_points : 3990;
        const double lanes[4] = {0, 5, -5, 9};
        const double spacing = len / (count - 1);
        for (size_t k = 0; k < c.paths.size() && k < 4; ++k) {
            std::vector<PathSample> pts;
            for (int i = 0; i < count; ++i) {
                const double s = std::min(len, i * spacing);
                const double lane = swing(L.gates, s) + lanes[k];
                RouteSample p = sh.at(s);
                double ground = sh.ground(s, lane);
                for (const Ramp& r : L.ramps)
                    if (s >= r.s_lip - r.length && s <= r.s_lip) ground = std::max(ground, ramp_height(sh, r, s));
                pts.push_back({p.x + p.left_x() * lane, p.z + p.left_z() * lane, ground});
            }
            if (!out.put_text(c.paths[k], encode_path(pts))) return false;
        }
    }
    return out.ok();
}

}  // namespace assetgen
