// Glacier Stunts (stunt_1): the full course. South from the start down to a
// lake the run passes under, through the dam, over the chasm, past the
// parking place of the other racers, through ring 1 and off the first cliff,
// the big jump with its crowd, the long run west through ring 2 and off the
// second cliff, the banked turn south, ring 3, the final jump and the steep
// final stretch to the finish, then a long run-out for the computer racers.
//
// The game knows this course by fixed places: the lines, rings, loss and drop
// strips, the water strip and its light zones. Every height and place below
// that the game tests is one of those; the rest is our design.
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
#include "stunt_1.h"

namespace assetgen {

namespace {
using namespace kit;
using parts::add_arch;
using parts::add_rock;
using parts::add_stand;

// Corner sizes of the catalogue's way points. The run never crosses itself
// and z falls all the way, so every place can be named by its z.
const std::vector<double> kCorners = {0, 400, 400, 400, 500, 300, 250, 500, 400, 400, 500, 400, 400, 0};

// The three rings by their centres. The run is level for 60 units before and
// after each, with the ground 7 below the centre: an upright racer's eye
// passes through the middle.
struct Ring {
    double x, y, z;
    bool along_x;  // its slab is an x band (the run goes west there)
};
constexpr double kRingRunIn = 60;
const Ring kRings[3] = {{108.245, 439.445, 2063, false}, {-3947, -696.695, -1113.31, true},
                        {-8964.465, -1705.26, -3245, false}};

// Where the route crosses x on the run west (which starts after z -1000).
double s_at_x_west(const Shape& sh, double x) { return sh.s_at_x(x, sh.s_at_z(-1000, 0, sh.length()), sh.length()); }

Shape make_shape(const std::vector<RoutePoint>& way_points) {
    Route route(way_points, kCorners);
    Profile flat;
    Shape probe(route, flat);
    auto z = [&](double v) { return probe.s_at_z(v, 0, probe.length()); };
    auto x = [&](double v) { return s_at_x_west(probe, v); };
    Profile p;
    p.add(0, 1500);            // start
    p.add(z(10320), 1330);     // past the start crowd
    p.add(z(8950), 1100);      // lake shore: the water surface is at 1100
    p.add(z(8855), 1075);      // under water from here ...
    p.add(z(7765), 1040);      // ... to the dam
    p.add(z(7221), 980);       // end of the speed limit
    p.add(z(5620), 599);       // chasm kicker
    p.add(z(5540), 580);       // its lip
    p.add(z(5524), 577);       // edge of the chasm
    p.add(z(5500), 440);       // pit floor
    p.add(z(5176), 430);
    p.add(z(5150), 560);       // far bank, above the loss height
    p.add(z(4850), 555);
    p.add(z(4266), 528);       // where the other racers wait
    p.add(z(4016), 521);
    p.add(z(1870), 425);
    p.add(z(1850), 424);       // cliff 1
    p.add(z(1822), 282);
    p.add(z(1640), 262);
    p.add(z(660), 192);        // big kicker lip
    p.add(z(600), 183);        // landing hill
    p.add(z(-250), -35);
    p.add(z(-700), -95);
    p.add(x(-1500), -200);
    p.add(x(-2300), -440);
    p.add(x(-2950), -468);     // a shelf where long flights from ramp 5 come down
    p.add(x(-4600), -850);
    p.add(x(-5150), -872);     // the same after ramp 6
    p.add(x(-5500), -954);
    p.add(x(-6150), -1085);
    p.add(x(-6750), -1105);    // and after ramp 7
    p.add(x(-7540), -1300);    // cliff 2
    p.add(x(-7575), -1540);
    p.add(x(-7999), -1560);
    p.add(z(-7880), -2640);    // final kicker
    p.add(z(-8100), -2684);    // final stretch
    p.add(z(-10343), -3092);   // finish
    p.add(z(-10643), -3147);   // end
    p.add(z(-11500), -3230);
    p.add(probe.length(), -3700);
    for (const Ring& r : kRings) {
        const double at = r.along_x ? x(r.x) : z(r.z);
        p.add(at - kRingRunIn, r.y - 7);
        p.add(at + kRingRunIn, r.y - 7);
    }
    return Shape(route, p);
}

struct Layout {
    Shape shape;
    std::vector<Ramp> ramps;
    double ring_s[3];
    // stretches of GROUND with their own files: chasm, cliff 1, cliff 2, lake basin
    std::vector<Span> special;
    // stretches walled to any height (flights could leave the course there)
    std::vector<Span> high_walls;
    double lake_s0, lake_s1, dam_s, finish_s, end_s;
};

Layout make_layout(const std::vector<RoutePoint>& way_points) {
    Layout L{make_shape(way_points), {}, {}, {}, {}, 0, 0, 0, 0, 0};
    const Shape& sh = L.shape;
    auto z = [&](double v) { return sh.s_at_z(v, 0, sh.length()); };
    auto x = [&](double v) { return s_at_x_west(sh, v); };
    L.ramps = {{z(5540), 80, 12, 55}, {z(4150), 40, 7, 50},  {z(3550), 40, 7, 50},  {z(660), 80, 15, 55},
               {x(-1600), 50, 5, 50}, {x(-3100), 60, 6, 50}, {x(-5320), 60, 5, 50}, {x(-7900), 40, 4, 50},
               {z(-4500), 60, 10, 50}, {z(-7880), 70, 12, 50}};
    for (int k = 0; k < 3; ++k) L.ring_s[k] = kRings[k].along_x ? x(kRings[k].x) : z(kRings[k].z);
    L.special = {{z(5650), z(5100)}, {z(1900), z(1780)}, {x(-7500), x(-7620)}, {z(8990), z(7740)}};
    L.high_walls = {{z(5700), z(5050)}, {z(1920), z(1600)}, {z(760), z(-350)}, {x(-7450), x(-7700)}};
    L.lake_s0 = z(8950);
    L.lake_s1 = z(7765);
    L.dam_s = z(7755);
    L.finish_s = z(-10343);
    L.end_s = z(-10643);
    return L;
}

// Every file the course opens holds something: a pebble far off the run.
bool put(Output& out, const std::string& path, Mesh m) { return parts::put(out, path, std::move(m), {-2000, -5000, 20000}); }

}  // namespace

bool make_stunt_1(Output& out, const CourseInfo& c) {
    if (!parts::route_fits(c, kCorners.size())) return false;
    const Layout L = make_layout(c.route);
    const Shape& sh = L.shape;
    const double len = sh.length();
    const Sections sections(sh, 18);
    const double overlap = 60;  // neighbouring ground blocks overlap for the view's culling
    auto part = [&](size_t i, size_t n) { return sections.part(i, n); };
    auto cells = [&](const Span& r, double margin, bool skip_special, const std::function<void(double, double)>& fn) {
        sections.cells(r, margin, skip_special ? L.special : std::vector<Span>{}, fn);
    };
    const std::vector<double> track_lat = {-kTrackHalf, -30, 0, 30, kTrackHalf};

    // --- ground: the track in sections, the banks left and right, and the
    // chasm, the two cliffs and the lake basin in their own files
    std::vector<std::string> track, left_bank, right_bank, special;
    for (const std::string& f : c.ground) {
        if (f.find("/t9sa2m") != std::string::npos) track.push_back(f);
        else if (f.find("/xst1sb") != std::string::npos) left_bank.push_back(f);
        else if (f.find("/xst1sc") != std::string::npos) right_bank.push_back(f);
        else special.push_back(f);
    }
    for (size_t i = 0; i < track.size(); ++i) {
        Mesh m;
        m.name = "Track";
        int snow = m.material(textured("snow_1.bmp"));
        cells(part(i, track.size()), overlap, true,
              [&](double a, double b) { add_ground(m, sh, {a, b}, track_lat, snow, 40); });
        if (!put(out, track[i], std::move(m))) return false;
    }
    for (int side : {1, -1}) {
        const std::vector<std::string>& files = side > 0 ? left_bank : right_bank;
        std::vector<double> lat = side > 0 ? std::vector<double>{kTrackHalf, kBankMid, kGroundHalf}
                                           : std::vector<double>{-kGroundHalf, -kBankMid, -kTrackHalf};
        for (size_t i = 0; i < files.size(); ++i) {
            Mesh m;
            m.name = "Bank";
            int snow = m.material(textured("snow_2.bmp"));
            cells(part(i, files.size()), overlap, true,
                  [&](double a, double b) { add_ground(m, sh, {a, b}, lat, snow, 40); });
            if (!put(out, files[i], std::move(m))) return false;
        }
    }
    for (size_t k = 0; k < special.size() && k < 4; ++k) {
        Mesh m;
        m.name = "Ground";
        int snow = m.material(textured("snow_1.bmp"));
        int bank = m.material(textured("snow_2.bmp"));
        cells(L.special[k], overlap, false, [&](double a, double b) {
            add_ground(m, sh, {a, b}, track_lat, snow, 40);
            add_ground(m, sh, {a, b}, {kTrackHalf, kBankMid, kGroundHalf}, bank, 40);
            add_ground(m, sh, {a, b}, {-kGroundHalf, -kBankMid, -kTrackHalf}, bank, 40);
        });
        if (!put(out, special[k], std::move(m))) return false;
    }

    // --- walls: ordinary walls along both sides in the t9ca23 files; walls of
    // any height beside the jumps and cliffs in the xst1cb files; the posts of
    // the arches in the xst1cc files
    std::vector<std::string> side_walls, high_files, post_files;
    for (const std::string& f : c.collision) {
        if (f.find("/t9ca23") != std::string::npos) side_walls.push_back(f);
        else if (f.find("/xst1cb") != std::string::npos) high_files.push_back(f);
        else post_files.push_back(f);
    }
    if (!parts::write_walls(out, side_walls, high_files, sh, sections, {}, L.high_walls, {-2000, -5000, 20000}))
        return false;
    {
        // arch posts at the finish and end lines, fence posts by the crowds
        std::vector<std::pair<double, double>> posts = {
            {L.finish_s, 112}, {L.finish_s, -112}, {L.end_s, 112}, {L.end_s, -112},
            {sh.s_at_z(10400, 0, len), -118}, {sh.s_at_z(10200, 0, len), -118},
            {sh.s_at_z(-7300, 0, len), 118}, {sh.s_at_z(-7500, 0, len), -118}};
        for (size_t i = 0; i < post_files.size(); ++i) {
            Mesh m;
            m.name = "Posts";
            Material pm;
            pm.color = {0.8f, 0.1f, 0.1f};
            int mat = m.material(pm);
            const auto& p = posts[i % posts.size()];
            add_post(m, sh.point(p.first, p.second, -3), 2, 32, mat);
            if (!put(out, post_files[i], std::move(m))) return false;
        }
    }

    // --- ramps: the riding faces in the one ramp file (never drawn, no
    // textures), their visible bodies in the always-loaded xst1gb files
    {
        Mesh m;
        m.name = "Ramps";
        int mat = m.material(Material{});
        for (const Ramp& r : L.ramps) add_ramp_surface(m, sh, r, mat);
        if (!put(out, c.jumps.at(0), std::move(m))) return false;
    }
    std::vector<std::string> gb_always = {"xst1gb01", "xst1gb02", "xst1gb04", "xst1gb07", "xst1gb09", "xst1gb10"};
    std::vector<Mesh> ramp_meshes(gb_always.size());
    for (size_t i = 0; i < L.ramps.size(); ++i) {
        Mesh& m = ramp_meshes[i % ramp_meshes.size()];
        m.name = "Ramps";
        Material packed = textured("snow_1.bmp");
        packed.color = {0.86f, 0.92f, 1.0f};  // packed snow, a little bluer than the run
        int top = m.material(packed);
        int side = m.material(textured("treebrk6.bmp"));
        add_ramp_body(m, sh, L.ramps[i], top, side);
    }
    for (size_t i = 0; i < gb_always.size(); ++i)
        if (!put(out, "stunt_1/" + gb_always[i] + ".X", std::move(ramp_meshes[i]))) return false;
    {
        // flags beside every lip (detail 2)
        Mesh a, b;
        a.name = b.name = "Flags";
        for (size_t i = 0; i < L.ramps.size(); ++i) {
            Mesh& m = i % 2 ? b : a;
            Material pole_m;
            pole_m.color = {0.2f, 0.2f, 0.25f};
            int pole = m.material(pole_m);
            int fl = m.material(textured("flag_l.bmp")), fr = m.material(textured("flag_r.bmp"));
            parts::add_ramp_flags(m, sh, L.ramps[i], pole, fl, fr);
        }
        if (!put(out, "stunt_1/xst1gb03.X", std::move(a))) return false;
        if (!put(out, "stunt_1/xst1gb06.X", std::move(b))) return false;
    }

    // --- rings and arches (always drawn)
    {
        const char* ring_files[3] = {"xst1gc01", "xst1gc02", "xst1gc07"};
        for (int k = 0; k < 3; ++k) {
            Mesh m;
            m.name = "Ring";
            int mat = m.material(textured("rings.bmp"));
            add_hoop(m, sh, L.ring_s[k], v3(kRings[k].x, kRings[k].y, kRings[k].z), 25.3, 3, mat);
            if (!put(out, std::string("stunt_1/") + ring_files[k] + ".X", std::move(m))) return false;
        }
        Mesh finish, end;
        finish.name = "Finish";
        end.name = "End";
        add_arch(finish, sh, L.finish_s, "ban_fin.bmp", 30);
        add_arch(end, sh, L.end_s, "ban_str.bmp", 30);
        if (!put(out, "stunt_1/xst1gc09.X", std::move(finish))) return false;
        if (!put(out, "stunt_1/xst1gc10.X", std::move(end))) return false;
    }

    // --- the lake: water frames, the dam, the shore
    for (size_t i = 0; i < c.water.size(); ++i) {
        bool up = i < c.water.size() / 2;
        int frame = static_cast<int>(i % 14);
        Mesh m;
        m.name = "Lake";
        Material w = textured("opocean2.bmp");
        w.power = 50;
        w.specular = {0.6f, 0.6f, 0.6f};
        int mat = m.material(w);
        const double x0 = 255, x1 = 1655, z0 = 7765, z1 = 8950, y = 1100;
        const int nx = 7, nz = 6;
        float shift = frame / 14.0f;
        for (int ix = 0; ix < nx; ++ix)
            for (int iz = 0; iz < nz; ++iz) {
                double ax = x0 + (x1 - x0) * ix / nx, bx = x0 + (x1 - x0) * (ix + 1) / nx;
                double az = z0 + (z1 - z0) * iz / nz, bz = z0 + (z1 - z0) * (iz + 1) / nz;
                float u0 = static_cast<float>(ix) + shift, u1 = u0 + 1, v0 = static_cast<float>(iz), v1 = v0 + 1;
                float wave = static_cast<float>(std::sin((frame + ix + iz) * 0.45) * 0.15);
                m.add_polygon({v3(ax, y, az), v3(bx, y, az), v3(bx, y, bz), v3(ax, y, bz)},
                              {wave, up ? 1.0f : -1.0f, 0}, mat, {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
            }
        if (!put(out, c.water[i], std::move(m))) return false;
    }
    {
        Mesh dam;
        dam.name = "Dam";
        int stone = dam.material(textured("brnbrick.bmp"));
        double g = sh.ground(L.dam_s, 0);
        auto box_at = [&](double l0, double l1, double y0, double y1) {
            Vec3 a = sh.point_at_y(L.dam_s, l0, y0), b = sh.point_at_y(L.dam_s - 22, l1, y1);
            add_box(dam, {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
                    {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}, stone);
        };
        box_at(135, 700, 990, 1112);
        box_at(-700, -135, 990, 1112);
        box_at(-135, 135, g + 48, 1112);
        if (!put(out, "stunt_1/xst1eg02.X", std::move(dam))) return false;
        // a boathouse on the west shore
        Mesh house;
        house.name = "Boathouse";
        int wood = house.material(textured("brnbrck2.bmp"));
        Material roof_m;
        roof_m.color = {0.55f, 0.1f, 0.08f};
        int roof = house.material(roof_m);
        double s_house = sh.s_at_z(8700, 0, len);
        Vec3 c0 = sh.point_at_y(s_house, -330, 1098);
        add_box(house, c0 + Vec3{-25, 0, -18}, c0 + Vec3{25, 22, 18}, wood);
        house.add_polygon({c0 + Vec3{-27, 22, -20}, c0 + Vec3{27, 22, -20}, c0 + Vec3{27, 34, 0}, c0 + Vec3{-27, 34, 0}},
                          {0, 1, -1}, roof);
        house.add_polygon({c0 + Vec3{-27, 22, 20}, c0 + Vec3{27, 22, 20}, c0 + Vec3{27, 34, 0}, c0 + Vec3{-27, 34, 0}},
                          {0, 1, 1}, roof);
        if (!put(out, "stunt_1/xst1eg03.X", std::move(house))) return false;
        // a jetty into the lake (detail 2)
        Mesh jetty;
        jetty.name = "Jetty";
        int plank = jetty.material(textured("brnbrck2.bmp"));
        add_box(jetty, c0 + Vec3{25, 0, -4}, c0 + Vec3{110, 3, 4}, plank);
        if (!put(out, "stunt_1/xst1eg2h.X", std::move(jetty))) return false;
        // ice floes near both shores (unlit, always), drifts by the dam (detail 2)
        for (int k = 0; k < 3; ++k) {
            Mesh m;
            m.name = "Ice";
            int ice = m.material(textured("ice_1.bmp"));
            Rng rng(700 + k);
            int n = k == 2 ? 10 : 14;
            for (int i = 0; i < n; ++i) {
                double s = k == 2 ? sh.s_at_z(7790 + rng.range(0, 60), 0, len) : sh.s_at_z(rng.range(7850, 8900), 0, len);
                double l = (k == 1 ? -1 : 1) * rng.range(230, 520);
                double y = k == 2 ? sh.ground(s, 0) + 1 : 1100.4;
                Vec3 ctr = sh.point_at_y(s, k == 2 ? rng.range(-100, 100) : l, y);
                float r = static_cast<float>(rng.range(6, 18));
                if (k == 2) {
                    add_ellipsoid(m, ctr, {r, r * 0.25f, r * 0.6f}, 6, 2, ice);
                } else {
                    m.add_polygon({ctr + Vec3{-r, 0, -r * 0.6f}, ctr + Vec3{r * 0.7f, 0, -r}, ctr + Vec3{r, 0, r * 0.5f},
                                   ctr + Vec3{-r * 0.4f, 0, r}},
                                  {0, 1, 0}, ice);
                }
            }
            const char* names[3] = {"stunt_1/xst1eu02.X", "stunt_1/xst1eu03.X", "stunt_1/xst1eu2h.X"};
            if (!put(out, names[k], std::move(m))) return false;
        }
    }

    // --- scenery: the valley sides near the run, the mountains beyond
    std::vector<double> far_rows = rows(sh, -400, len + 200, 90);
    auto far_cells = [&](const std::pair<double, double>& r) {
        std::vector<double> out_rows;
        for (double s : far_rows)
            if (s >= r.first - 90 && s <= r.second + 90) out_rows.push_back(s);
        return out_rows;
    };
    std::vector<std::string> near_files, left_far, right_far;
    for (const std::string& f : c.unlit) {
        if (f.find("/t9ua6m") != std::string::npos) near_files.push_back(f);
        else if (f.find("/xst1ub") != std::string::npos) left_far.push_back(f);
        else if (f.find("/xst1uc") != std::string::npos) right_far.push_back(f);
    }
    for (size_t i = 0; i < near_files.size(); ++i) {
        Mesh m;
        m.name = "Valley";
        int snow = m.material(textured("snow_2.bmp"));
        int rock = m.material(textured("rock_1.bmp"));
        std::vector<double> r = far_cells(part(i, near_files.size()));
        for (int side : {1, -1})
            add_valley(m, sh, r, {{kGroundHalf - 2, 43}, {420, 150}, {700, 380}}, side, snow, rock);
        if (!put(out, near_files[i], std::move(m))) return false;
    }
    for (int side : {1, -1}) {
        const std::vector<std::string>& files = side > 0 ? left_far : right_far;
        for (size_t i = 0; i < files.size(); ++i) {
            Mesh m;
            m.name = "Mountains";
            int snow = m.material(textured("snow_2.bmp"));
            int rock = m.material(textured("rock_1.bmp"));
            std::vector<double> r = far_cells(part(i, files.size()));
            std::vector<double> thin;
            for (size_t k = 0; k < r.size(); k += 2) thin.push_back(r[k]);
            if (!r.empty() && thin.back() != r.back()) thin.push_back(r.back());
            add_valley(m, sh, thin, {{700, 380}, {1100, 800}, {1600, 1150}}, side, rock, snow);
            if (!put(out, files[i], std::move(m))) return false;
        }
    }
    // rocks beside the run (every detail level), crowds (medium and high detail),
    // more rocks and huts (high detail)
    std::vector<std::string> low, medium, high_detail;
    for (const std::string& f : c.gouraud) {
        if (f.find("/t9eual") != std::string::npos) low.push_back(f);
        else if (f.find("/t9euam") != std::string::npos) medium.push_back(f);
        else if (f.find("/t9euah") != std::string::npos) high_detail.push_back(f);
    }
    auto skip_scenery = [&](double s) {
        if (inside(s, {L.lake_s0 - 60, L.lake_s1 + 60})) return true;
        for (const auto& r : L.special)
            if (inside(s, r, 40)) return true;
        for (const Ramp& r : L.ramps)
            if (inside(s, {r.s_lip - r.length - 30, r.s_lip + 30})) return true;
        return false;
    };
    for (size_t i = 0; i < low.size(); ++i) {
        Mesh m;
        m.name = "Rocks";
        int rock = m.material(textured("rock_1.bmp"));
        Rng rng(31 + i);
        auto r = part(i, low.size());
        for (double s = std::max(200.0, r.first); s < std::min(L.end_s + 800, r.second); s += rng.range(140, 260)) {
            if (skip_scenery(s)) continue;
            double side = rng.uniform() < 0.5 ? 1 : -1;
            add_rock(m, sh, s, side * rng.range(250, 600), rng.range(10, 28), rock, rng);
        }
        if (!put(out, low[i], std::move(m))) return false;
    }
    {
        struct Crowd {
            double s0, s1;
            int side;
        };
        const Crowd crowds[5] = {
            {sh.s_at_z(10570, 0, len), sh.s_at_z(10070, 0, len), -1},
            {sh.s_at_z(420, 0, len), sh.s_at_z(-60, 0, len), -1},
            {s_at_x_west(sh, -7200), s_at_x_west(sh, -7480), 1},
            {s_at_x_west(sh, -7700), s_at_x_west(sh, -8150), -1},
            {sh.s_at_z(-10150, 0, len), sh.s_at_z(-10600, 0, len), 1},
        };
        for (size_t i = 0; i < medium.size(); ++i) {
            Mesh m;
            m.name = "Crowd";
            int wood = m.material(textured("brnbrck2.bmp"));
            Rng rng(77 + i);
            const Crowd& cr = crowds[i % 5];
            add_stand(m, sh, cr.s0, cr.s1, cr.side, wood, rng);
            if (!put(out, medium[i], std::move(m))) return false;
        }
    }
    for (size_t i = 0; i < high_detail.size(); ++i) {
        Mesh m;
        m.name = "Huts";
        int rock = m.material(textured("rock_1.bmp"));
        int wood = m.material(textured("brnbrck2.bmp"));
        Material roof_m;
        roof_m.color = {0.9f, 0.93f, 1.0f};
        int roof = m.material(roof_m);
        Rng rng(151 + i);
        auto r = part(i, high_detail.size());
        for (double s = std::max(300.0, r.first); s < std::min(L.end_s, r.second); s += rng.range(300, 500)) {
            if (skip_scenery(s)) continue;
            double side = rng.uniform() < 0.5 ? 1 : -1;
            if (rng.uniform() < 0.3) {
                double l = side * rng.range(260, 380);
                Vec3 c0 = sh.point(s, sh.safe_lateral(s, l), -2);
                add_box(m, c0 + Vec3{-9, 0, -7}, c0 + Vec3{9, 12, 7}, wood);
                m.add_polygon({c0 + Vec3{-10, 12, -8}, c0 + Vec3{10, 12, -8}, c0 + Vec3{10, 19, 0}, c0 + Vec3{-10, 19, 0}},
                              {0, 1, -1}, roof);
                m.add_polygon({c0 + Vec3{-10, 12, 8}, c0 + Vec3{10, 12, 8}, c0 + Vec3{10, 19, 0}, c0 + Vec3{-10, 19, 0}},
                              {0, 1, 1}, roof);
            } else {
                add_rock(m, sh, s, sh.safe_lateral(s, side * rng.range(230, 500)), rng.range(6, 16), rock, rng);
            }
        }
        if (!put(out, high_detail[i], std::move(m))) return false;
    }

    // --- trees between the walls and the edge of the ground, clear of the
    // lake, the cliffs, the chasm, the ramps and the crowds
    {
        Trees t = place_trees(sh, 150, L.end_s + 400, 142, 188, skip_scenery, 2024, 590, 0.1, 50);
        if (!out.put_text(c.pine_file, encode_tree_placement(t.pines))) return false;
        if (!out.put_text(c.broadleaf_file, encode_tree_placement(t.broad))) return false;
    }

    // --- the computer racers' paths: the racing line over every ramp, side by
    // side, 4000 points each reaching well past the end line
    {
        const int count = c.path_points ? c.path_points : 4000;
        const double lanes[4] = {15, 5, -5, -15};
        for (size_t k = 0; k < c.paths.size() && k < 4; ++k)
            if (!out.put_text(c.paths[k], encode_path(racer_path(sh, L.ramps, count, lanes[k])))) return false;
        if (!c.demo_path.empty() &&
            !out.put_text(c.demo_path, encode_path(demo_path(racer_path(sh, L.ramps, count, lanes[0]))))) {
            return false;
        }
    }
    return out.ok();
}

}  // namespace assetgen
