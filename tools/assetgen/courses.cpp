// Course stand-ins (every course but the ones built in full): for
// every course folder, each file its builder opens, made as a plain downhill strip along the course's route (ground under the start
// and under every path point), low walls at its edges, valley sides and rocks
// as scenery, racer paths along the centre line, trees beside the strip and,
// on the slalom, real gates. The full courses replace these files later.
#include <algorithm>
#include <cmath>
#include <string>

#include "catalogue.h"
#include "course_kit.h"
#include "formats.h"
#include "generate.h"
#include "model.h"
#include "rng.h"
#include "route.h"
#include "slalom_1.h"
#include "stunt_1.h"
#include "speed_1.h"
#include "stunt_2.h"
#include "tunnel_1.h"

namespace assetgen {

namespace {
constexpr double kHalfWidth = 100;     // the strip is 200 units wide
constexpr double kSection = 25;        // ground cross-sections every 25 units
constexpr double kWallStep = 100;      // coarse wall segments
constexpr double kOverlap = 75;        // neighbouring ground blocks overlap (view culling)

bool put(Output& out, const std::string& path, const Model& m) { return out.put_text(path, encode_xfile(m)); }

constexpr double kApron = 80;  // the strip runs on this far before the start and past the end

// The route at arc length s, continued straight (and level) beyond both ends.
RouteSample extended(const Route& r, double s) {
    double c = std::clamp(s, 0.0, r.length());
    RouteSample p = r.at(c);
    p.x += p.tx * (s - c);
    p.z += p.tz * (s - c);
    return p;
}

// Ground strip between arc lengths s0 and s1 (which may reach past the route's ends).
Mesh ground_strip(const Route& r, double s0, double s1, const std::string& texture) {
    Mesh m;
    m.name = "Ground";
    int mat = m.material(textured(texture));
    s0 = std::max(-kApron, s0);
    s1 = std::min(r.length() + kApron, s1);
    int n = std::max(1, static_cast<int>(std::ceil((s1 - s0) / kSection)));
    auto edge = [&](double s, double side) {
        RouteSample p = extended(r, s);
        return v3(p.x + p.left_x() * kHalfWidth * side, p.ground, p.z + p.left_z() * kHalfWidth * side);
    };
    for (int i = 0; i < n; ++i) {
        double a = s0 + (s1 - s0) * i / n, b = s0 + (s1 - s0) * (i + 1) / n;
        Vec3 la = edge(a, 1), ra = edge(a, -1), lb = edge(b, 1), rb = edge(b, -1);
        float va = static_cast<float>(a / 40), vb = static_cast<float>(b / 40);
        m.add_polygon({la, lb, rb}, {0, 1, 0}, mat, {{0, va}, {0, vb}, {5, vb}});
        m.add_polygon({la, rb, ra}, {0, 1, 0}, mat, {{0, va}, {5, vb}, {5, va}});
    }
    return m;
}

// Walls along both edges of the strip between s0 and s1, facing the track.
Mesh walls(const Route& r, double s0, double s1) {
    Mesh m;
    m.name = "Walls";
    int mat = m.material(textured("wall_1.bmp"));
    int n = std::max(1, static_cast<int>(std::ceil((s1 - s0) / kWallStep)));
    for (int i = 0; i < n; ++i) {
        double a = s0 + (s1 - s0) * i / n, b = s0 + (s1 - s0) * (i + 1) / n;
        RouteSample pa = r.at(a), pb = r.at(b);
        for (double side : {1.0, -1.0}) {
            double w = kHalfWidth - 1;
            Vec3 a0 = v3(pa.x + pa.left_x() * w * side, pa.ground - 3, pa.z + pa.left_z() * w * side);
            Vec3 b0 = v3(pb.x + pb.left_x() * w * side, pb.ground - 3, pb.z + pb.left_z() * w * side);
            Vec3 a1 = a0 + Vec3{0, 19, 0}, b1 = b0 + Vec3{0, 19, 0};
            Vec3 inward = v3(-pa.left_x() * side, 0, -pa.left_z() * side);
            float u = static_cast<float>(a / 50), u2 = static_cast<float>(b / 50);
            m.add_polygon({a0, b0, b1, a1}, inward, mat, {{u, 1}, {u2, 1}, {u2, 0}, {u, 0}});
        }
    }
    return m;
}

// Valley sides rising away from both edges of the strip.
Mesh valley_sides(const Route& r, double s0, double s1) {
    Mesh m;
    m.name = "Valley";
    int snow = m.material(textured("snow_2.bmp"));
    int rock = m.material(textured("rock_1.bmp"));
    int n = std::max(1, static_cast<int>(std::ceil((s1 - s0) / kWallStep)));
    for (int i = 0; i < n; ++i) {
        double a = s0 + (s1 - s0) * i / n, b = s0 + (s1 - s0) * (i + 1) / n;
        RouteSample pa = r.at(a), pb = r.at(b);
        for (double side : {1.0, -1.0}) {
            auto pt = [&](const RouteSample& p, double lateral, double rise) {
                return v3(p.x + p.left_x() * lateral * side, p.ground + rise, p.z + p.left_z() * lateral * side);
            };
            float ua = static_cast<float>(a / 100), ub = static_cast<float>(b / 100);
            Vec3 in = v3(-pa.left_x() * side, 1, -pa.left_z() * side);
            m.add_polygon({pt(pa, kHalfWidth, 0), pt(pb, kHalfWidth, 0), pt(pb, 260, 70), pt(pa, 260, 70)}, in, snow,
                          {{ua, 0}, {ub, 0}, {ub, 1.5f}, {ua, 1.5f}});
            m.add_polygon({pt(pa, 260, 70), pt(pb, 260, 70), pt(pb, 420, 230), pt(pa, 420, 230)}, in,
                          (i % 3 == 0) ? rock : snow, {{ua, 0}, {ub, 0}, {ub, 1.5f}, {ua, 1.5f}});
        }
    }
    return m;
}

// A few rocks beside the strip (scenery detail).
Mesh rocks(const Route& r, double s0, double s1, uint32_t seed) {
    Mesh m;
    m.name = "Rocks";
    int rock = m.material(textured("rock_1.bmp"));
    Rng rng(seed);
    int n = std::max(1, static_cast<int>((s1 - s0) / 250));
    for (int i = 0; i < n; ++i) {
        double s = rng.range(s0, s1);
        double side = rng.uniform() < 0.5 ? 1 : -1;
        RouteSample p = r.at(s);
        double lat = rng.range(130, 240);
        Vec3 c = v3(p.x + p.left_x() * lat * side, p.ground + 30, p.z + p.left_z() * lat * side);
        float sz = static_cast<float>(rng.range(8, 20));
        add_ellipsoid(m, c, {sz, sz * 0.6f, sz * 0.8f}, 6, 3, rock);
    }
    return m;
}

// A small flat triangle far from the course: for block files the stand-in has nothing to put in.
Mesh far_marker(const CourseInfo& c, const std::string& texture) {
    Mesh m;
    m.name = "Unused";
    int mat = texture.empty() ? m.material(Material{}) : m.material(textured(texture));
    double x = c.start_x + 6000, z = c.start_z + 6000, y = c.route.front().ground - 2000;
    m.add_polygon({v3(x, y, z), v3(x + 10, y, z + 1), v3(x + 2, y, z + 12)}, {0, 1, 0}, mat);
    return m;
}

// Splits 0..length into `parts` ranges, each widened by `extra` at both ends.
std::pair<double, double> part(double length, size_t i, size_t parts, double extra) {
    double a = length * i / parts, b = length * (i + 1) / parts;
    return {std::max(0.0, a - extra), std::min(length, b + extra)};
}

struct GateLine {
    double s;       // arc length
    double offset;  // centre of the "in" curtain, to the left of the centre line
};

std::vector<GateLine> slalom_gates(const Route& r) {
    std::vector<GateLine> g;
    double first = 900, last = r.length() - 1400;
    for (int k = 0; k < 37; ++k) g.push_back({first + (last - first) * k / 36.0, (k % 2 ? -40.0 : 40.0)});
    return g;
}

bool write_course(Output& out, const CourseInfo& c) {
    Route r(c.route);
    double len = r.length();
    uint32_t seed = static_cast<uint32_t>(std::hash<std::string>{}(c.folder) & 0xFFFF);
    // ground
    for (size_t i = 0; i < c.ground.size(); ++i) {
        auto [a, b] = part(len, i, c.ground.size(), kOverlap);
        if (i == 0) a = -kApron;
        if (i + 1 == c.ground.size()) b = len + kApron;
        put(out, c.ground[i], single_mesh(ground_strip(r, a, b, "snow_1.bmp")));
    }
    // walls: the first collision file of a course with one always-loaded wall file
    // takes every wall; the kind-specific files get a post beyond the wall
    std::vector<std::string> wall_files, extra_files;
    for (const std::string& f : c.collision) {
        bool kind_specific = f.find("t2cac_sm") != std::string::npos || f.find("xst3casm") != std::string::npos ||
                             f.find("xst3cawx") != std::string::npos;
        (kind_specific ? extra_files : wall_files).push_back(f);
    }
    for (size_t i = 0; i < wall_files.size(); ++i) {
        auto [a, b] = part(len, i, wall_files.size(), 0);
        put(out, wall_files[i], single_mesh(walls(r, a, b)));
    }
    for (size_t i = 0; i < extra_files.size(); ++i) {
        Mesh m;
        m.name = "Post";
        int mat = m.material(textured("wall_1.bmp"));
        RouteSample p = r.at(len * (i + 1) / (extra_files.size() + 2));
        kit::add_post(m, v3(p.x + p.left_x() * 160, p.ground - 2, p.z + p.left_z() * 160), 2, 20, mat);
        put(out, extra_files[i], single_mesh(m));
    }
    // scenery: valley sides in the unlit files (always loaded), rocks in the shaded ones
    for (size_t i = 0; i < c.unlit.size(); ++i) {
        auto [a, b] = part(len, i, c.unlit.size(), 0);
        put(out, c.unlit[i], single_mesh(valley_sides(r, a, b)));
    }
    for (size_t i = 0; i < c.gouraud.size(); ++i) {
        auto [a, b] = part(len, i, c.gouraud.size(), 0);
        put(out, c.gouraud[i], single_mesh(rocks(r, a, b, seed + static_cast<uint32_t>(i))));
    }
    // jumps and zones: nothing on the stand-in strip (no texture references in these files)
    for (const std::string& f : c.jumps) put(out, f, single_mesh(far_marker(c, "")));
    for (const std::string& f : c.zones) put(out, f, single_mesh(far_marker(c, "")));
    // slalom gates: curtains across the strip and the two markers of each gate
    std::vector<GateEntry> markers;
    if (!c.gate_blocks.empty()) {
        std::vector<GateLine> gates = slalom_gates(r);
        for (size_t k = 0; k < c.gate_blocks.size() && k < gates.size(); ++k) {
            RouteSample p = r.at(gates[k].s);
            Mesh m;
            m.name = "Gate";
            int in = m.material(textured("gate_in.bmp"));
            int outm = m.material(textured("gate_out.bmp"));
            auto at = [&](double lateral, double h) {
                return v3(p.x + p.left_x() * lateral, p.ground + h, p.z + p.left_z() * lateral);
            };
            Vec3 facing = v3(-p.tx, 0, -p.tz);
            double c0 = gates[k].offset - 15, c1 = gates[k].offset + 15;
            auto curtain = [&](double l0, double l1, int mat) {
                m.add_polygon({at(l0, -2), at(l1, -2), at(l1, 20)}, facing, mat);
                m.add_polygon({at(l0, -2), at(l1, 20), at(l0, 20)}, facing, mat);
            };
            curtain(c1, c0, in);
            curtain(kHalfWidth, c1, outm);
            curtain(c0, -kHalfWidth, outm);
            put(out, c.gate_blocks[k], single_mesh(m));
            int angle = static_cast<int>(std::lround(std::atan2(-p.tz, p.tx) * 57.29577951308));
            angle = (angle % 360 + 360) % 360;
            Vec3 l = at(c1 + 1, 0), rgt = at(c0 - 1, 0);
            markers.push_back({static_cast<int>(std::lround(l.x)), 0, static_cast<int>(std::lround(l.z)), 1, angle});
            markers.push_back({static_cast<int>(std::lround(rgt.x)), 0, static_cast<int>(std::lround(rgt.z)), 2, angle});
        }
        out.put_text(c.gate_file, encode_gate_placement(markers));
    }
    // trees beside the strip, clear of the racing line, the start, the lake and the gate lines
    {
        Rng rng(seed + 99);
        std::vector<TreeEntry> pines, broad;
        int budget = c.broadleaf_file.empty() ? 560 : 520;
        double step = std::max(70.0, len * 2 / budget);
        static const int sizes[9] = {100, 90, 80, 70, 60, 50, 40, 30, 20};
        for (double s = 250; s < len - 100 && static_cast<int>(pines.size() + broad.size()) < budget + 35; s += step / 2) {
            double side = rng.uniform() < 0.5 ? 1 : -1;
            double lat = rng.range(68, 92) * side;
            RouteSample p = r.at(s + rng.range(0, step / 2));
            double x = p.x + p.left_x() * lat, z = p.z + p.left_z() * lat;
            bool near_gate = false;
            if (!c.gate_blocks.empty())
                for (const GateLine& g : slalom_gates(r)) near_gate |= std::fabs(g.s - s) < 60;
            if (near_gate) continue;
            TreeEntry e{static_cast<int>(std::lround(x)), 0, static_cast<int>(std::lround(z)), sizes[rng.below(9)]};
            if (!c.broadleaf_file.empty() && rng.uniform() < 0.08 && broad.size() < 35) broad.push_back(e);
            else if (static_cast<int>(pines.size()) < budget) pines.push_back(e);
        }
        out.put_text(c.pine_file, encode_tree_placement(pines));
        if (!c.broadleaf_file.empty()) out.put_text(c.broadleaf_file, encode_tree_placement(broad));
    }
    // racer paths along the centre line, side by side
    {
        double spacing = c.path_points ? len / (c.path_points - 1) : std::max(11.0, len / 3990);
        int count = c.path_points ? c.path_points : static_cast<int>(len / spacing) + 1;
        const double lanes[4] = {15, 5, -5, -15};
        for (size_t k = 0; k < c.paths.size(); ++k) {
            std::vector<PathSample> pts;
            for (int i = 0; i < count; ++i) {
                RouteSample p = r.at(std::min(len, i * spacing));
                pts.push_back({p.x + p.left_x() * lanes[k], p.z + p.left_z() * lanes[k], p.ground});
            }
            out.put_text(c.paths[k], encode_path(pts));
        }
    }
    return out.ok();
}
}  // namespace

bool make_courses(Output& out) {
    for (const CourseInfo& c : courses()) {
        bool ok = c.folder == "stunt_1"    ? make_stunt_1(out, c)
                  : c.folder == "stunt_2"  ? make_stunt_2(out, c)
                  : c.folder == "speed_1"  ? make_speed_1(out, c)
                  : c.folder == "slalom_1" ? make_slalom_1(out, c)
                  : c.folder == "tunnel_1" ? make_tunnel_1(out, c)
                                           : write_course(out, c);
        if (!ok) return false;
    }
    return out.ok();
}

}  // namespace assetgen
