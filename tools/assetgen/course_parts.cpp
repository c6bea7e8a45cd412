/*
 * Builds the meshes of a full course from its Shape, its ramps and its special stretches, and
 * writes them through Output. The writers for ground, walls and valley cut the run into one
 * stretch per file name, gather a Mesh for each and pass it to put, which encodes it; the first
 * failed write ends them with false, leaving earlier files written. The other builders return a
 * Mesh or add to the caller's, and a material index handed to them must come from that same Mesh.
 */
#include "course_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats.h"
#include "generate.h"

namespace assetgen::parts {

using namespace kit;

bool route_fits(const CourseInfo& c, size_t corners) {
    if (c.route.size() == corners) return true;
    std::fprintf(stderr, "kelvara-assets: %s: the route has %zu way points, the course is laid out for %zu\n",
                 c.folder.c_str(), c.route.size(), corners);
    return false;
}

// A mesh counts as empty when it has no faces, even if materials were already registered, as the
// writers here do before they know whether a cell will follow. It is taken by value, so callers
// move theirs in and must not use it afterwards.
bool put(Output& out, const std::string& path, Mesh m, Vec3 far_away) {
    if (m.faces.empty()) {
        int mat = m.material(textured("rock_1.bmp"));
        add_ellipsoid(m, far_away, {2, 1, 2}, 4, 2, mat);
    }
    return out.put_text(path, encode_xfile(single_mesh(std::move(m))));
}

bool write_ground(Output& out, const std::vector<std::string>& files, const Shape& sh, const Sections& sections,
                  const Look& look, Vec3 far_away) {
    const double overlap = 60;  // neighbouring ground blocks overlap for the view's culling
    for (size_t i = 0; i < files.size(); ++i) {
        Mesh m;
        m.name = "Ground";
        int snow = m.material(textured(look.track));
        int bank = m.material(textured(look.bank));
        // A cell goes into each part whose range, widened by 60, holds its middle. With two parts
        // meeting at s = 1000, the first takes middles up to 1060 and the second from 940, so
        // about 120 units of ground are in both files.
        sections.cells(sections.part(i, files.size()), overlap, {}, [&](double a, double b) {
            // The offsets must ascend, so the right bank below is listed from -200 in to -60.
            // Track and banks share the edges at 60 and -60, which keeps the surface closed where
            // the material changes.
            add_ground(m, sh, {a, b}, {-kTrackHalf, -30, 0, 30, kTrackHalf}, snow, 40);
            add_ground(m, sh, {a, b}, {kTrackHalf, kBankMid, kGroundHalf}, bank, 40);
            add_ground(m, sh, {a, b}, {-kGroundHalf, -kBankMid, -kTrackHalf}, bank, 40);
        });
        if (!put(out, files[i], std::move(m), far_away)) return false;
    }
    return true;
}

bool write_walls(Output& out, const std::vector<std::string>& files, const std::vector<std::string>& high_files,
                 const Shape& sh, const Sections& sections, const std::vector<Span>& skip,
                 const std::vector<Span>& high, Vec3 far_away) {
    const std::vector<double> wall_rows = sections.every_other();
    auto in_any = [](double s, const std::vector<Span>& spans) {
        return std::any_of(spans.begin(), spans.end(), [&](const Span& r) { return inside(s, r); });
    };
    for (size_t i = 0; i < files.size(); ++i) {
        Mesh m;
        m.name = "Walls";
        int mat = m.material(textured("wall_1.bmp"));
        auto r = sections.part(i, files.size());
        for (size_t k = 0; k + 1 < wall_rows.size(); ++k) {
            double mid = (wall_rows[k] + wall_rows[k + 1]) / 2;
            // The middle decides for the whole cell, so a gap may begin or end up to half a cell
            // away from the ends of its span. High stretches are left to the second pass, which
            // does not look at `skip`: a stretch listed in both gets the high wall.
            if (!inside(mid, r) || in_any(mid, skip) || in_any(mid, high)) continue;
            for (double lat : {kWallLateral, -kWallLateral})
                add_wall(m, sh, {wall_rows[k], wall_rows[k + 1]}, lat, -3, 20, mat);
        }
        if (!put(out, files[i], std::move(m), far_away)) return false;
    }
    std::vector<Mesh> meshes(high_files.size());
    size_t next = 0;
    for (const Span& r : high) {
        for (double lat : {kWallLateral, -kWallLateral}) {
            // Guards the modulo below against zero files; the high stretches then have no wall,
            // since the first pass left them out.
            if (meshes.empty()) break;
            // The left and right pieces are dealt to the files in turn. With two stretches and
            // three files, file 0 takes the first left and the second right, file 1 the first
            // right and file 2 the second left.
            Mesh& m = meshes[next++ % meshes.size()];
            m.name = "High_Walls";
            int mat = m.material(textured("ishingl3.bmp"));
            for (size_t k = 0; k + 1 < wall_rows.size(); ++k) {
                double mid = (wall_rows[k] + wall_rows[k + 1]) / 2;
                if (inside(mid, r)) add_wall(m, sh, {wall_rows[k], wall_rows[k + 1]}, lat, -3, 34, mat);
            }
        }
    }
    for (size_t i = 0; i < high_files.size(); ++i)
        if (!put(out, high_files[i], std::move(meshes[i]), far_away)) return false;
    return true;
}

void add_ramp_flags(Mesh& m, const Shape& sh, const Ramp& r, int pole, int left, int right) {
    RouteSample p = sh.at(r.s_lip);
    for (double l : {r.half_width + 6, -r.half_width - 6}) {
        // The foot follows the ground beside the ramp, not the ramp's height, and is sunk 1 unit,
        // so the 16 unit pole shows 15.
        Vec3 base = sh.point(r.s_lip, l, -1);
        add_box(m, base + Vec3{-0.4f, 0, -0.4f}, base + Vec3{0.4f, 16, 0.4f}, pole);
        Vec3 tip = base + v3(0, 16, 0);
        Vec3 out_dir = v3(p.left_x(), 0, p.left_z()) * static_cast<float>(l > 0 ? 1 : -1);
        // The flag reaches 7 units away from the ramp and 5 down from the pole's top; its normal
        // points back along the route, towards oncoming racers.
        m.add_polygon({tip, tip + out_dir * 7, tip + out_dir * 7 + Vec3{0, -5, 0}, tip + Vec3{0, -5, 0}},
                      v3(-p.tx, 0, -p.tz), l > 0 ? left : right, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    }
}

Mesh ramp_surfaces(const Shape& sh, const std::vector<Ramp>& ramps) {
    Mesh m;
    m.name = "Ramps";
    int mat = m.material(Material{});
    for (const Ramp& r : ramps) add_ramp_surface(m, sh, r, mat);
    return m;
}

Mesh ramp_bodies(const Shape& sh, const std::vector<Ramp>& ramps, const Look& look) {
    Mesh m;
    m.name = "Ramps";
    Material packed = textured(look.track);
    packed.color = look.packed;
    int top = m.material(packed);
    int side = m.material(textured("treebrk6.bmp"));
    Material pole_m;
    pole_m.color = {0.2f, 0.2f, 0.25f};
    int pole = m.material(pole_m);
    int fl = m.material(textured("flag_l.bmp")), fr = m.material(textured("flag_r.bmp"));
    for (const Ramp& r : ramps) {
        add_ramp_body(m, sh, r, top, side);
        add_ramp_flags(m, sh, r, pole, fl, fr);
    }
    return m;
}

bool write_valley(Output& out, const std::vector<std::string>& near, const std::vector<std::string>& far,
                  const Shape& sh, const Look& look, Vec3 far_away) {
    const double len = sh.length();
    std::vector<double> far_rows = rows(sh, -400, len + 200, 90);
    // Splits the rows' span of len + 600 into n ranges and widens each by one row step of 90, so
    // neighbouring files share rows at the seam. With len = 3000 and n = 4, part 1 covers 500 to
    // 1400 and takes rows from 410 to 1490.
    auto part_rows = [&](size_t i, size_t n, size_t every) {
        const double a = -400 + (len + 600) * i / n, b = -400 + (len + 600) * (i + 1) / n;
        std::vector<double> out_rows;
        size_t k = 0;
        for (double s : far_rows) {
            if (s < a - 90 || s > b + 90) continue;
            // k counts only the rows inside this part's window, so its first row is kept whatever
            // `every` is.
            if (k++ % every == 0) out_rows.push_back(s);
        }
        return out_rows;
    };
    for (size_t i = 0; i < near.size(); ++i) {
        Mesh m;
        m.name = "Valley";
        int snow = m.material(textured(look.bank));
        int rock = m.material(textured(look.rock));
        std::vector<double> r = part_rows(i, near.size(), 1);
        // The first step lies 2 units inside the ground's edge and 2 below its height of 45, so
        // valley and ground overlap instead of meeting edge to edge.
        for (int side : {1, -1})
            add_valley(m, sh, r, {{kGroundHalf - 2, 43}, {420, 150}, {700, 380}}, side, snow, rock);
        if (!put(out, near[i], std::move(m), far_away)) return false;
    }
    for (size_t i = 0; i < far.size(); ++i) {
        Mesh m;
        m.name = "Mountains";
        int snow = m.material(textured(look.bank));
        int rock = m.material(textured(look.rock));
        std::vector<double> r = part_rows(i, far.size(), 2);
        // Starts at the near valley's last step (700, 380); change both together or a gap opens
        // between them. Rock and snow swap roles here.
        for (int side : {1, -1})
            add_valley(m, sh, r, {{700, 380}, {1100, 800}, {1600, 1150}}, side, rock, snow);
        if (!put(out, far[i], std::move(m), far_away)) return false;
    }
    return true;
}

void add_stand(Mesh& m, const Shape& sh, double s0, double s1, int side, int wood, Rng& rng) {
    int coats[5];
    const Color colours[5] = {{0.9f, 0.15f, 0.1f}, {0.1f, 0.3f, 0.9f}, {0.95f, 0.8f, 0.1f}, {0.1f, 0.7f, 0.3f},
                              {0.9f, 0.4f, 0.8f}};
    for (int i = 0; i < 5; ++i) {
        Material c;
        c.color = colours[i];
        coats[i] = m.material(c);
    }
    // The higher end sets one level for the whole stand, so its tiers stay flat on a sloping run.
    double base = std::max(sh.ground(s0, 215 * side), sh.ground(s1, 215 * side));
    for (int tier = 0; tier < 4; ++tier) {
        double l0 = (215 + tier * 12) * side, l1 = l0 + 12 * side;
        double top = base + 4 + tier * 5;
        Vec3 a = sh.point_at_y(s0, l0, top), b = sh.point_at_y(s1, l0, top), c = sh.point_at_y(s1, l1, top),
             d = sh.point_at_y(s0, l1, top);
        m.add_polygon({a, b, c, d}, {0, 1, 0}, wood);
        // Each riser goes down to 40 below the base, which covers the drop to the ground at the
        // lower end.
        Vec3 a_lo = sh.point_at_y(s0, l0, base - 40), b_lo = sh.point_at_y(s1, l0, base - 40);
        RouteSample p = sh.at((s0 + s1) / 2);
        m.add_polygon({a_lo, b_lo, b, a}, v3(-p.left_x() * side, 0, -p.left_z() * side), wood);
        // spectators: one card each, facing the run
        Vec3 facing = v3(-p.left_x() * side, 0, -p.left_z() * side);
        for (double s = s0 + 3; s < s1 - 2; s += 4) {
            // An empty seat uses one draw, a taken one three, so changing this share also shifts
            // whatever is drawn later from the caller's rng.
            if (rng.uniform() < 0.3) continue;
            double l = l0 + 6 * side;
            double h = rng.range(4, 5.5);
            m.add_polygon({sh.point_at_y(s - 1.3, l, top), sh.point_at_y(s + 1.3, l, top),
                           sh.point_at_y(s + 1.3, l, top + h), sh.point_at_y(s - 1.3, l, top + h)},
                          facing, coats[rng.below(5)]);
        }
    }
}

void add_arch(Mesh& m, const Shape& sh, double s, const std::string& board_texture, double height) {
    Material post_m;
    post_m.color = {0.8f, 0.1f, 0.1f};
    int post = m.material(post_m);
    int board = m.material(textured(board_texture));
    RouteSample p = sh.at(s);
    // Posts and board are all measured from the track's centre height, not from the banks where
    // the posts stand. With height 40 the board hangs from 40 to 54 above the track and the posts
    // end at 54 too.
    double g = sh.ground(s, 0);
    for (double l : {-112.0, 112.0}) {
        Vec3 c = sh.point_at_y(s, l, g);
        add_box(m, c + Vec3{-2, -3, -2}, c + Vec3{2, static_cast<float>(height + 14), 2}, post);
    }
    Vec3 back = v3(-p.tx, 0, -p.tz);
    // Corners start at the racer's left, where u is 0, so the texture reads the right way round
    // for oncoming racers.
    m.add_polygon({sh.point_at_y(s, 114, g + height + 14), sh.point_at_y(s, -114, g + height + 14),
                   sh.point_at_y(s, -114, g + height), sh.point_at_y(s, 114, g + height)},
                  back, board, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

void add_rock(Mesh& m, const Shape& sh, double s, double lateral, double size, int mat, Rng& rng) {
    // The centre is lifted less than the smallest half height, so the rock stays sunk: at size 10
    // it sits 3 up with a half height of 5 to 8, leaving 2 to 5 below the ground.
    Vec3 c = sh.point(s, lateral, size * 0.3);
    float r = static_cast<float>(size);
    add_ellipsoid(m, c, {r, r * static_cast<float>(rng.range(0.5, 0.8)), r * static_cast<float>(rng.range(0.7, 1.1))},
                  6, 3, mat);
}

Mesh rocks_and_huts(const Shape& sh, double s0, double s1, const Look& look, uint64_t seed,
                    const std::function<bool(double)>& skip) {
    Mesh m;
    m.name = "Rocks";
    int rock = m.material(textured(look.rock));
    int wood = m.material(textured("brnbrck2.bmp"));
    Material roof_m;
    roof_m.color = {0.9f, 0.93f, 1.0f};
    int roof = m.material(roof_m);
    Rng rng(seed);
    for (double s = s0; s < s1; s += rng.range(140, 260)) {
        // A skipped spot draws nothing but the next step, so a different `skip` also changes the
        // scenery after it.
        if (skip(s)) continue;
        double side = rng.uniform() < 0.5 ? 1 : -1;
        if (rng.uniform() < 0.12) {
            Vec3 c0 = sh.point(s, sh.safe_lateral(s, side * rng.range(260, 380)), -2);
            add_box(m, c0 + Vec3{-9, 0, -7}, c0 + Vec3{9, 12, 7}, wood);
            // Two slopes rise from 12 at the eaves to a ridge at 19, reaching 1 unit past the
            // walls; the hut keeps to the world axes whatever the route's direction.
            m.add_polygon({c0 + Vec3{-10, 12, -8}, c0 + Vec3{10, 12, -8}, c0 + Vec3{10, 19, 0}, c0 + Vec3{-10, 19, 0}},
                          {0, 1, -1}, roof);
            m.add_polygon({c0 + Vec3{-10, 12, 8}, c0 + Vec3{10, 12, 8}, c0 + Vec3{10, 19, 0}, c0 + Vec3{-10, 19, 0}},
                          {0, 1, 1}, roof);
        } else {
            add_rock(m, sh, s, sh.safe_lateral(s, side * rng.range(240, 600)), rng.range(8, 26), rock, rng);
        }
    }
    return m;
}

bool write_paths(Output& out, const CourseInfo& c, const Shape& sh, const std::vector<Ramp>& ramps, int count) {
    // Offsets to the left of the centre line, 10 units apart; paths beyond the fourth are not
    // written, and the demo path follows the first lane.
    const double lanes[4] = {15, 5, -5, -15};
    for (size_t k = 0; k < c.paths.size() && k < 4; ++k)
        if (!out.put_text(c.paths[k], encode_path(racer_path(sh, ramps, count, lanes[k])))) return false;
    if (!c.demo_path.empty() &&
        !out.put_text(c.demo_path, encode_path(demo_path(racer_path(sh, ramps, count, lanes[0]))))) {
        return false;
    }
    return true;
}

}  // namespace assetgen::parts
