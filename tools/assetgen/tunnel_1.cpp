// Night Tunnel (tunnel_1): the full course, raced in the dark. A long run
// west, nearly straight, through five tunnels bored into the ridge: ring 1
// hangs in the second tunnel, ring 2 on the snow bridge over the chasm, ring
// 3 in the fourth tunnel. Four kickers in the open stretches between them,
// lamps along the tunnel walls, snow heaped at the portals, and a long
// run-out past the end line for the computer racers.
//
// The racer carries a light 70 above the eye that reaches 100: the tunnels
// are narrow and low enough that their walls and roof fall inside it, and
// their faces are cut small enough that corners near the racer catch it.
// Roofs are scenery only; the ground under a roof is the one the racer rides.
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
#include "tunnel_1.h"

namespace assetgen {

namespace {
using namespace kit;

// (small corners at the rings' way points: the run passes through their middles)
const std::vector<double> kCorners = {0, 600, 20, 400, 300, 20, 300, 20, 300, 300, 300, 300, 0};

// The rings by their centres; the ground is level for 60 units either side
// of each, 7 below the centre, so an upright racer's eye passes the middle.
struct Ring {
    double x, y, z, radius;
};
constexpr double kRingRunIn = 60;
const Ring kRings[3] = {{-16280.5, -3175.24, -253.695, 17.07},
                        {-29956.04, -6343.28, -390.3, 19.53},
                        {-36798.61, -7731.6, -391.06, 19.53}};

// The chasm the snow bridge crosses (its strip is a loss strip below y -7400).
constexpr double kChasmNear = -29090, kChasmFar = -30500;
constexpr double kBridgeHalf = 40;   // the deck is 80 wide
constexpr double kPitFloor = -7520;  // deep enough that a fall there is lost
// Tunnels by the x of their portals (entry, exit).
const std::pair<double, double> kTunnels[5] = {
    {-3400, -7700}, {-11800, -19300}, {-25200, -28500}, {-34800, -39300}, {-42300, -45600}};
// Kickers by the x of their lips, in the open stretches.
const double kRampLips[4] = {-9000, -22600, -32600, -40900};

// Tunnel cross-section (lateral, height above the track), left wall to right.
const std::vector<std::pair<double, double>> kBore = {
    {50, -4}, {50, 30}, {50, 58}, {40, 84}, {17, 97}, {-17, 97}, {-40, 84}, {-50, 58}, {-50, 30}, {-50, -4}};
constexpr double kBoreWall = 48;   // the walls the racer meets inside
constexpr double kBoreStep = 24;   // rows of the bore: near corners catch the racer's light

// Kickers: a short 4-degree face onto a level shelf. The game's flights are
// long under its light gravity, so each lands on the shelf after its lip
// rather than on the falling run beyond.
constexpr double kRampLength = 50, kRampAngle = 4, kShelf = 450;

Shape make_shape(const std::vector<RoutePoint>& way_points) {
    Route route(way_points, kCorners);
    Shape probe(route, Profile{});
    auto x = [&](double v) { return probe.s_at_x(v, 0, probe.length()); };
    Profile p;
    p.add(-80, 80 * 0.198);    // the slope runs on behind the start
    p.add(0, 0);               // start
    p.add(x(-1000), -64);
    p.add(x(-2300), -524);     // a steep first pitch past the start crowd
    p.add(x(kChasmNear), -6174);
    p.add(x(kChasmFar), -6461);
    p.add(x(-46493), -9720);   // final stretch
    p.add(x(-48314), -10090);  // finish
    p.add(x(-48614), -10150);  // end
    p.add(probe.length(), -10350);
    for (const Ring& r : kRings) {
        const double at = x(r.x);
        p.add(at - kRingRunIn, r.y - 7);
        p.add(at + kRingRunIn, r.y - 7);
    }
    for (double lip : kRampLips) {
        const double s0 = x(lip) - kRampLength, y = p.at(s0);
        p.add(s0, y);
        p.add(x(lip) + kShelf, y);
    }
    return Shape(route, p);
}

struct Layout {
    Shape shape;
    std::vector<Ramp> ramps;
    double ring_s[3];
    Span chasm;                   // the bridge
    std::vector<Span> tunnels;
    double finish_s, end_s;
};

Layout make_layout(const std::vector<RoutePoint>& way_points) {
    Layout L{make_shape(way_points), {}, {}, {}, {}, 0, 0};
    const Shape& sh = L.shape;
    auto x = [&](double v) { return sh.s_at_x(v, 0, sh.length()); };
    for (double lip : kRampLips) L.ramps.push_back({x(lip), kRampLength, kRampAngle, 45});
    for (int k = 0; k < 3; ++k) L.ring_s[k] = x(kRings[k].x);
    L.chasm = {x(kChasmNear), x(kChasmFar)};
    for (const auto& t : kTunnels) L.tunnels.push_back({x(t.first), x(t.second)});
    L.finish_s = x(-48314);
    L.end_s = x(-48614);
    return L;
}

bool in_any(double s, const std::vector<Span>& spans, double margin = 0) {
    return std::any_of(spans.begin(), spans.end(), [&](const Span& r) { return inside(s, r, margin); });
}

// Every file the course opens holds something: a pebble far off the run.
bool put(Output& out, const std::string& path, Mesh m) {
    return parts::put(out, path, std::move(m), {-20000, -12000, 8000});
}

// Rows of the bore (every kBoreStep) inside [a, b].
std::vector<double> bore_rows(double a, double b) {
    std::vector<double> r;
    int n = std::max(1, static_cast<int>(std::ceil((b - a) / kBoreStep)));
    for (int i = 0; i <= n; ++i) r.push_back(a + (b - a) * i / n);
    return r;
}

// The inside of a tunnel between rows a and b: walls and vault facing in.
void add_bore(Mesh& m, const Shape& sh, const std::vector<double>& rows, int wall, int vault) {
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const double a = rows[i], b = rows[i + 1];
        for (size_t k = 0; k + 1 < kBore.size(); ++k) {
            auto pt = [&](double s, size_t j) { return sh.point_at_y(s, kBore[j].first, sh.profile().at(s) + kBore[j].second); };
            const double lm = (kBore[k].first + kBore[k + 1].first) / 2, hm = (kBore[k].second + kBore[k + 1].second) / 2;
            // inward: toward the axis of the bore at 50 above the track
            RouteSample p = sh.at((a + b) / 2);
            Vec3 in = v3(-p.left_x() * lm, 50 - hm, -p.left_z() * lm);
            int mat = kBore[k].second > 80 || kBore[k + 1].second > 80 ? vault : wall;
            float u0 = static_cast<float>(a / 40), u1 = static_cast<float>(b / 40);
            float v0 = static_cast<float>(k * 0.6), v1 = static_cast<float>((k + 1) * 0.6);
            m.add_polygon({pt(a, k), pt(b, k), pt(b, k + 1)}, in, mat, {{u0, v0}, {u1, v0}, {u1, v1}});
            m.add_polygon({pt(a, k), pt(b, k + 1), pt(a, k + 1)}, in, mat, {{u0, v0}, {u1, v1}, {u0, v1}});
        }
    }
}

// The ridge over a tunnel, seen from outside: rock shoulders from the valley
// sides up over the vault, snow on the crest.
void add_ridge(Mesh& m, const Shape& sh, const std::vector<double>& rows, int rock, int snow) {
    const std::vector<std::pair<double, double>> hump = {{-205, 43}, {-150, 120}, {-80, 150}, {0, 165},
                                                         {80, 150},  {150, 120},  {205, 43}};
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const double a = rows[i], b = rows[i + 1];
        for (size_t k = 0; k + 1 < hump.size(); ++k) {
            auto pt = [&](double s, size_t j) { return sh.point_at_y(s, hump[j].first, sh.profile().at(s) + hump[j].second); };
            int mat = (k == 2 || k == 3) ? snow : rock;
            float u0 = static_cast<float>(a / 150), u1 = static_cast<float>(b / 150);
            m.add_polygon({pt(a, k), pt(b, k), pt(b, k + 1), pt(a, k + 1)}, {0, 1, 0}, mat,
                          {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}});
        }
    }
}

// A portal: the rock face around the bore's mouth at s, facing `facing` (+1
// toward the racers coming, -1 back), with snow heaped on its sill and lintel.
void add_portal(Mesh& m, const Shape& sh, double s, int facing, int rock, int snow, int beam) {
    RouteSample p = sh.at(s);
    Vec3 toward = v3(-p.tx * facing, 0, -p.tz * facing);
    double g = sh.profile().at(s);
    auto at = [&](double l, double h) { return sh.point_at_y(s, l, g + h); };
    // the face: from the bore's outline out to the ridge's shoulders
    for (size_t k = 0; k + 1 < kBore.size(); ++k) {
        double l0 = kBore[k].first, l1 = kBore[k + 1].first, h0 = kBore[k].second, h1 = kBore[k + 1].second;
        auto outer = [&](double l, double h) { return at(l * 2.6 + (l > 0 ? 30 : l < 0 ? -30 : 0), h * 1.4 + 30); };
        m.add_polygon({at(l0, h0), at(l1, h1), outer(l1, h1), outer(l0, h0)}, toward, rock,
                      {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    }
    // a lintel of timber over the mouth and snow on top of it
    m.add_polygon({at(45, 86), at(-45, 86), at(-45, 104), at(45, 104)}, toward, beam, {{0, 1}, {3, 1}, {3, 0}, {0, 0}});
    Vec3 out = toward * 14.0f;
    m.add_polygon({at(60, 104), at(-60, 104), at(-60, 104) + out + Vec3{0, 6, 0}, at(60, 104) + out + Vec3{0, 6, 0}},
                  {0, 1, 0}, snow, {{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    // drifts against the face either side of the mouth
    for (int side : {1, -1}) {
        Vec3 c = at(side * 80, 0) + toward * 10.0f;
        add_ellipsoid(m, c, {30, 18, 16}, 8, 3, snow);
    }
}

// A lamp on the tunnel wall: a glowing box on a short bracket.
void add_lamp(Mesh& m, const Shape& sh, double s, int side, int glow, int metal) {
    double g = sh.profile().at(s);
    Vec3 c = sh.point_at_y(s, side * 47.5, g + 52);
    add_box(m, c + Vec3{-1.6f, -1.2f, -1.6f}, c + Vec3{1.6f, 1.2f, 1.6f}, glow);
    (void)metal;
}

// The bridge's body under the deck, its icy sides and the chasm's walls.
void add_chasm(Mesh& m, const Shape& sh, const Span& chasm, int rock, int ice, int snow) {
    std::vector<double> r = bore_rows(chasm.first, chasm.second);
    for (size_t i = 0; i + 1 < r.size(); ++i) {
        const double a = r[i], b = r[i + 1];
        RouteSample p = sh.at((a + b) / 2);
        for (int side : {1, -1}) {
            Vec3 out = v3(p.left_x() * side, 0, p.left_z() * side);
            double l = kBridgeHalf * side;
            double ga = sh.profile().at(a), gb = sh.profile().at(b);
            m.add_polygon({sh.point_at_y(a, l, ga), sh.point_at_y(b, l, gb), sh.point_at_y(b, l * 0.6, gb - 60),
                           sh.point_at_y(a, l * 0.6, ga - 60)},
                          out + Vec3{0, -0.3f, 0}, ice, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
            // the snow lip of the deck
            m.add_polygon({sh.point_at_y(a, l, ga), sh.point_at_y(b, l, gb), sh.point_at_y(b, l + side * 2.0, gb + 1.5),
                           sh.point_at_y(a, l + side * 2.0, ga + 1.5)},
                          out + Vec3{0, 1, 0}, snow);
        }
    }
    // the cliffs at both edges of the chasm, facing into it
    for (int edge : {0, 1}) {
        double s = edge ? chasm.second : chasm.first;
        RouteSample p = sh.at(s);
        Vec3 facing = v3(p.tx, 0, p.tz) * static_cast<float>(edge ? -1 : 1);
        double g = sh.profile().at(s);
        for (int side : {1, -1}) {
            std::vector<double> lat = {kBridgeHalf, 120, 200, 320};
            for (size_t k = 0; k + 1 < lat.size(); ++k) {
                double l0 = lat[k] * side, l1 = lat[k + 1] * side;
                m.add_polygon({sh.point_at_y(s, l0, g + bank_rise(l0)), sh.point_at_y(s, l1, g + bank_rise(l1)),
                               sh.point_at_y(s, l1, kPitFloor), sh.point_at_y(s, l0, kPitFloor)},
                              facing, rock, {{0, 0}, {1, 0}, {1, 8}, {0, 8}});
            }
        }
    }
}

// An arch over the run at s: two posts with lamps and a banner board.
void add_arch(Mesh& m, const Shape& sh, double s, const std::string& board_texture, int glow) {
    Material post_m;
    post_m.color = {0.15f, 0.2f, 0.35f};
    int post = m.material(post_m);
    int board = m.material(textured(board_texture));
    RouteSample p = sh.at(s);
    double g = sh.ground(s, 0);
    for (double l : {-112.0, 112.0}) {
        Vec3 c = sh.point_at_y(s, l, g);
        add_box(m, c + Vec3{-2, -3, -2}, c + Vec3{2, 44, 2}, post);
        add_box(m, c + Vec3{-3, 44, -3}, c + Vec3{3, 48, 3}, glow);
    }
    Vec3 back = v3(-p.tx, 0, -p.tz);
    m.add_polygon({sh.point_at_y(s, 114, g + 44), sh.point_at_y(s, -114, g + 44), sh.point_at_y(s, -114, g + 30),
                   sh.point_at_y(s, 114, g + 30)},
                  back, board, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

void add_rock(Mesh& m, const Shape& sh, double s, double lateral, double size, int mat, Rng& rng) {
    Vec3 c = sh.point(s, lateral, size * 0.3);
    float r = static_cast<float>(size);
    add_ellipsoid(m, c, {r, r * static_cast<float>(rng.range(0.5, 0.8)), r * static_cast<float>(rng.range(0.7, 1.1))},
                  6, 3, mat);
}

Material metal_material() {
    Material m;
    m.color = {0.3f, 0.3f, 0.35f};
    return m;
}

Material glow_material() {
    Material m;
    m.color = {1.0f, 0.85f, 0.5f};
    m.emissive = {1.0f, 0.8f, 0.45f};
    return m;
}

}  // namespace

bool make_tunnel_1(Output& out, const CourseInfo& c) {
    if (!parts::route_fits(c, kCorners.size())) return false;
    const Layout L = make_layout(c.route);
    const Shape& sh = L.shape;
    const double len = sh.length();
    const Sections sections(sh, 20);
    const double overlap = 60;

    // --- ground: track and banks in 36 sections; over the chasm only the
    // bridge deck, and the pit far below beside it
    for (size_t i = 0; i < c.ground.size(); ++i) {
        Mesh m;
        m.name = "Ground";
        int snow = m.material(textured("snow_1.bmp"));
        int bank = m.material(textured("snow_2.bmp"));
        int pit = m.material(textured("rock_d.bmp"));
        const Span part = sections.part(i, c.ground.size());
        sections.cells(part, overlap, {}, [&](double a, double b) {
            if (inside((a + b) / 2, L.chasm)) {
                add_ground(m, sh, {a, b}, {-kBridgeHalf, -20, 0, 20, kBridgeHalf}, snow, 40);
                return;
            }
            add_ground(m, sh, {a, b}, {-kTrackHalf, -30, 0, 30, kTrackHalf}, snow, 40);
            add_ground(m, sh, {a, b}, {kTrackHalf, kBankMid, kGroundHalf}, bank, 40);
            add_ground(m, sh, {a, b}, {-kGroundHalf, -kBankMid, -kTrackHalf}, bank, 40);
        });
        if (inside((L.chasm.first + L.chasm.second) / 2, part)) {
            for (int side : {1, -1}) {
                std::vector<double> r = bore_rows(L.chasm.first - 2, L.chasm.second + 2);
                for (size_t k = 0; k + 1 < r.size(); k += 4) {
                    double a = r[k], b = r[std::min(k + 4, r.size() - 1)];
                    double l0 = kBridgeHalf * side, l1 = 320 * side;
                    m.add_polygon({sh.point_at_y(a, l0, kPitFloor), sh.point_at_y(b, l0, kPitFloor),
                                   sh.point_at_y(b, l1, kPitFloor)},
                                  {0, 1, 0}, pit);
                    m.add_polygon({sh.point_at_y(a, l0, kPitFloor), sh.point_at_y(b, l1, kPitFloor),
                                   sh.point_at_y(a, l1, kPitFloor)},
                                  {0, 1, 0}, pit);
                }
            }
        }
        if (!put(out, c.ground[i], std::move(m))) return false;
    }

    // --- walls, all in the one collision file: the run's sides in the open,
    // the bore's walls in the tunnels with the portal faces closing the gap,
    // railings on the bridge, and walls of any height beside each landing
    {
        Mesh m;
        m.name = "Walls";
        int wall = m.material(textured("wall_1.bmp"));
        int rock = m.material(textured("rock_d.bmp"));
        int rail = m.material(textured("ice_1.bmp"));
        std::vector<double> wr;
        const std::vector<double>& all = sections.rows();
        for (size_t k = 0; k < all.size(); k += 8) wr.push_back(all[k]);
        wr.push_back(all.back());
        // rows at the portals and the chasm's edges, so the walls meet there
        for (const Span& t : L.tunnels) wr.insert(wr.end(), {t.first, t.second});
        wr.insert(wr.end(), {L.chasm.first, L.chasm.second});
        std::sort(wr.begin(), wr.end());
        wr.erase(std::unique(wr.begin(), wr.end(), [](double a, double b) { return b - a < 5; }), wr.end());
        for (size_t k = 0; k + 1 < wr.size(); ++k) {
            const double a = wr[k], b = wr[k + 1], mid = (a + b) / 2;
            if (inside(mid, L.chasm)) continue;
            if (in_any(mid, L.tunnels)) {
                for (double lat : {kBoreWall, -kBoreWall}) add_wall(m, sh, {a, b}, lat, -3, 20, rock);
                continue;
            }
            for (double lat : {kWallLateral, -kWallLateral}) add_wall(m, sh, {a, b}, lat, -3, 20, wall);
        }
        for (double lat : {kBridgeHalf + 2, -kBridgeHalf - 2}) {
            std::vector<double> r;
            for (double s = L.chasm.first - 30; s < L.chasm.second + 30; s += 80) r.push_back(s);
            r.push_back(L.chasm.second + 30);
            add_wall(m, sh, r, lat, -3, 20, rail);
        }
        // the portal faces between the bore and the run's walls
        for (const Span& t : L.tunnels) {
            for (double s : {t.first, t.second}) {
                RouteSample p = sh.at(s);
                for (int side : {1, -1}) {
                    Vec3 facing = v3(-p.tx, 0, -p.tz) * static_cast<float>(s == t.first ? 1 : -1);
                    Vec3 a0 = sh.point(s, side * kBoreWall, -3), a1 = sh.point(s, side * (kWallLateral + 1), -3);
                    m.add_polygon({a0, a1, a1 + Vec3{0, 23, 0}, a0 + Vec3{0, 23, 0}}, facing, rock);
                }
            }
        }
        if (m.faces.size() > 1500) {
            std::fprintf(stderr, "kelvara-assets: tunnel_1: %zu wall faces, more than a block holds\n", m.faces.size());
            return false;
        }
        if (!put(out, c.collision.at(0), std::move(m))) return false;
    }

    // --- ramps: riding faces in the ramp file (no textures)
    if (!put(out, c.jumps.at(0), parts::ramp_surfaces(sh, L.ramps))) return false;

    // --- the always-drawn scenery, one file per stretch of the run: the
    // tunnels' bores, ridges and portals, the valley sides in the open, the
    // ramps' bodies, the rings, the bridge, the arches at the finish and end
    auto far_rows = rows(sh, -400, len + 200, 90);
    std::vector<Mesh> unlit(c.unlit.size());
    for (size_t i = 0; i < unlit.size(); ++i) {
        Mesh& m = unlit[i];
        m.name = "Night";
        int wall = m.material(textured("rock_d.bmp"));
        Material vault_m = textured("rock_d.bmp");
        vault_m.color = {0.8f, 0.85f, 1.0f};
        int vault = m.material(vault_m);
        int rock = m.material(textured("rock_1.bmp"));
        int snow = m.material(textured("snow_2.bmp"));
        int beam = m.material(textured("brnbrck2.bmp"));
        int glow = m.material(glow_material());
        int metal = m.material(metal_material());
        const Span part = sections.part(i, unlit.size());
        for (const Span& t : L.tunnels) {
            double a = std::max(part.first, t.first), b = std::min(part.second, t.second);
            if (b <= a) continue;
            add_bore(m, sh, bore_rows(a, b), wall, vault);
            std::vector<double> rr = bore_rows(a, b);
            std::vector<double> coarse;
            for (size_t k = 0; k < rr.size(); k += 4) coarse.push_back(rr[k]);
            if (coarse.back() != rr.back()) coarse.push_back(rr.back());
            add_ridge(m, sh, coarse, rock, snow);
            // lamps every 150 units, alternating sides
            for (double s = std::ceil(a / 150) * 150; s < b; s += 150)
                add_lamp(m, sh, s, static_cast<int>(s / 150) % 2 ? 1 : -1, glow, metal);
            if (inside(t.first, part)) add_portal(m, sh, t.first, 1, rock, snow, beam);
            if (inside(t.second, part)) add_portal(m, sh, t.second, -1, rock, snow, beam);
        }
        // valley sides where the run is open
        std::vector<double> open_rows;
        for (double s : far_rows)
            if (s >= part.first - 90 && s <= part.second + 90) open_rows.push_back(s);
        for (size_t k = 0; k + 1 < open_rows.size(); ++k) {
            const double a = open_rows[k], b = open_rows[k + 1];
            if (in_any(a, L.tunnels, -1) && in_any(b, L.tunnels, -1)) continue;
            if (inside((a + b) / 2, L.chasm, 20)) continue;
            for (int side : {1, -1})
                add_valley(m, sh, {a, b}, {{kGroundHalf - 2, 43}, {420, 180}, {760, 460}}, side, snow, rock);
        }
        for (size_t r = 0; r < L.ramps.size(); ++r) {
            if (!inside(L.ramps[r].s_lip, part)) continue;
            Material packed = textured("snow_1.bmp");
            packed.color = {0.8f, 0.88f, 1.0f};
            add_ramp_body(m, sh, L.ramps[r], m.material(packed), m.material(textured("treebrk6.bmp")));
            // lamps on posts beside the lip
            for (int side : {1, -1}) {
                Vec3 base = sh.point(L.ramps[r].s_lip, side * 58, -1);
                add_box(m, base + Vec3{-0.5f, 0, -0.5f}, base + Vec3{0.5f, 18, 0.5f}, metal);
                add_box(m, base + Vec3{-1.8f, 18, -1.8f}, base + Vec3{1.8f, 21, 1.8f}, glow);
            }
        }
        for (int k = 0; k < 3; ++k) {
            if (!inside(L.ring_s[k], part)) continue;
            add_hoop(m, sh, L.ring_s[k], v3(kRings[k].x, kRings[k].y, kRings[k].z), kRings[k].radius, 2.5,
                     m.material(textured("rings.bmp")));
        }
        if (inside((L.chasm.first + L.chasm.second) / 2, part)) add_chasm(m, sh, L.chasm, wall, m.material(textured("ice_1.bmp")), snow);
        if (inside(L.finish_s, part)) add_arch(m, sh, L.finish_s, "ban_fin.bmp", glow);
        if (inside(L.end_s, part)) add_arch(m, sh, L.end_s, "ban_str.bmp", glow);
    }
    for (size_t i = 0; i < unlit.size(); ++i) {
        if (unlit[i].faces.size() > 1500) {
            std::fprintf(stderr, "kelvara-assets: tunnel_1: %s has %zu faces, more than a block holds\n",
                         c.unlit[i].c_str(), unlit[i].faces.size());
            return false;
        }
        if (!put(out, c.unlit[i], std::move(unlit[i]))) return false;
    }

    // --- shaded scenery: boulders and lamp posts along the open stretches
    // (medium detail), icicles in the tunnels and more rocks (high detail)
    auto busy = [&](double s) {
        return in_any(s, L.tunnels, 40) || inside(s, L.chasm, 60) ||
               std::any_of(L.ramps.begin(), L.ramps.end(),
                           [&](const Ramp& r) { return inside(s, {r.s_lip - r.length - 30, r.s_lip + 30}); });
    };
    std::vector<std::string> medium, high_detail;
    for (const std::string& f : c.gouraud) (f.find("/t5_gh_") != std::string::npos ? high_detail : medium).push_back(f);
    for (size_t i = 0; i < medium.size(); ++i) {
        Mesh m;
        m.name = "Boulders";
        int rock = m.material(textured("rock_d.bmp"));
        int glow = m.material(glow_material());
        int metal = m.material(metal_material());
        Rng rng(500 + i);
        const Span part = sections.part(i, medium.size());
        for (double s = std::max(150.0, part.first); s < std::min(len, part.second); s += rng.range(120, 240)) {
            if (busy(s)) continue;
            double side = rng.uniform() < 0.5 ? 1 : -1;
            add_rock(m, sh, s, side * rng.range(230, 520), rng.range(10, 26), rock, rng);
        }
        for (double s = std::ceil(std::max(100.0, part.first) / 400) * 400; s < std::min(len, part.second); s += 400) {
            if (busy(s)) continue;
            int side = static_cast<int>(s / 400) % 2 ? 1 : -1;
            Vec3 base = sh.point(s, side * 132, -1);
            add_box(m, base + Vec3{-0.6f, 0, -0.6f}, base + Vec3{0.6f, 26, 0.6f}, metal);
            add_box(m, base + Vec3{-2, 26, -2}, base + Vec3{2, 29, 2}, glow);
        }
        if (!put(out, medium[i], std::move(m))) return false;
    }
    for (size_t i = 0; i < high_detail.size(); ++i) {
        Mesh m;
        m.name = "Icicles";
        int ice = m.material(textured("ice_1.bmp"));
        Rng rng(900 + i);
        const Span part = sections.part(i, high_detail.size());
        for (const Span& t : L.tunnels) {
            double a = std::max(part.first, t.first + 20), b = std::min(part.second, t.second - 20);
            for (double s = a; s < b; s += rng.range(35, 80)) {
                double l = rng.range(-30, 30);
                double g = sh.profile().at(s);
                double top = 97 - (std::fabs(l) > 17 ? (std::fabs(l) - 17) * 0.56 : 0);
                Vec3 c0 = sh.point_at_y(s, l, g + top);
                float len_i = static_cast<float>(rng.range(4, 10));
                RouteSample p = sh.at(s);
                Vec3 side = v3(p.left_x(), 0, p.left_z());
                m.add_polygon({c0 - side * 1.2f, c0 + side * 1.2f, c0 + Vec3{0, -len_i, 0}}, v3(-p.tx, 0, -p.tz), ice);
            }
        }
        if (!put(out, high_detail[i], std::move(m))) return false;
    }

    // --- pines in the open stretches, between the walls and the ground's edge
    {
        auto skip = [&](double s) { return busy(s) || inside(s, {L.finish_s - 60, L.end_s + 60}); };
        Trees t = place_trees(sh, 200, len - 100, 142, 188, skip, 5150, 590, 0, 0);
        if (!out.put_text(c.pine_file, encode_tree_placement(t.pines))) return false;
    }

    // --- the computer racers' paths: side by side down the middle, over
    // every ramp, to the end of the run-out
    {
        const int count = c.path_points ? c.path_points : 3990;
        const double lanes[4] = {0, 10, -10, 18};
        for (size_t k = 0; k < c.paths.size() && k < 4; ++k)
            if (!out.put_text(c.paths[k], encode_path(racer_path(sh, L.ramps, count, lanes[k])))) return false;
    }
    return out.ok();
}

}  // namespace assetgen
