#include "props.h"

#include <algorithm>
#include <cmath>

#include "menu_layout.h"

namespace assetgen {

namespace {
constexpr float kPi = 3.14159265f;

// Moves every vertex and turns every normal of a mesh.
void transform(Mesh& m, const std::function<Vec3(Vec3)>& point, const std::function<Vec3(Vec3)>& normal) {
    for (Vec3& v : m.vertices) v = point(v);
    for (Vec3& n : m.normals) n = normalize(normal(n));
}
}  // namespace

Model arrow_model() {
    // A round arrow: cone head and shaft, built around y and laid on its side
    // pointing along -x, which is screen right for the menu camera looking along -z.
    Mesh m;
    m.name = "ArrowMesh";
    Material gold = textured("arrow_1.bmp", {1.0f, 0.85f, 0.4f});
    gold.power = 20;
    gold.specular = {0.3f, 0.3f, 0.25f};
    int mat = m.material(gold);
    add_lathe(m, {{0, -14}, {2.0f, -14}, {2.0f, -2}, {4.6f, -2}, {0, 8}}, 16, {0, 0, 0}, mat);
    for (size_t i = 0; i < m.uvs.size(); ++i) m.uvs[i] = {m.vertices[i].y / 6.0f, std::atan2(m.vertices[i].z, m.vertices[i].x) / kPi};
    // lay it down (a quarter turn about z): local +y becomes -x
    transform(m, [](Vec3 v) { return Vec3{-v.y, v.x, v.z}; }, [](Vec3 n) { return Vec3{-n.y, n.x, n.z}; });
    Frame holder;
    holder.name = "Arrow";
    holder.meshes.push_back(m);
    Model model;
    model.frames.push_back(holder);
    model.animation_set = "ArrowPoses";
    Animation a;
    a.frame = "Arrow";
    // one pose per event item: the tip beside the item's row, the arrow turning a
    // quarter round its own axis from one item to the next
    for (int item = 0; item < 6; ++item) {
        int t = item * layout::kArrowTimeStep;
        double u = layout::kUnitsPerPixel;
        // screen right is world -x; the tip is 8 units beyond the frame's origin
        float x = static_cast<float>(-(layout::kArrowTipX - 320) * u + 8);
        float y = static_cast<float>(layout::kCameraY + (layout::kViewCentreY - layout::kEventRowY[item]) * u);
        a.positions.push_back({t, {x, y, static_cast<float>(layout::kArrowZ)}});
        a.rotations.push_back({t, axis_angle({1, 0, 0}, kPi / 2 * item)});
    }
    model.frames[0].transform = Matrix::translation(a.positions[0].p);
    model.animations.push_back(a);
    return model;
}

Model banner_model(const CourseInfo& c, int which) {
    static const char* textures[4] = {"ban_str.bmp", "ban_rdy.bmp", "ban_set.bmp", "ban_go.bmp"};
    double ground = c.route.front().ground;
    Vec3 d = normalize(Vec3{static_cast<float>(c.dir_x), 0, static_cast<float>(c.dir_z)});
    Vec3 side = cross(Vec3{0, 1, 0}, d);  // to the racer's right
    const auto ahead = static_cast<float>(kBannerDistance);
    Vec3 centre{static_cast<float>(c.start_x) + d.x * ahead, 0, static_cast<float>(c.start_z) + d.z * ahead};
    float eye = static_cast<float>(ground + 7);
    // The board spans a fixed band of the racer's view at the start, whatever
    // the slope tips that view down by: on a steep start it hangs lower, over
    // ground that has dropped as much.
    const double pitch = c.start_slope * kPi / 180;
    auto height_at = [&](double degrees) {
        return eye + static_cast<float>(kBannerDistance * std::tan(degrees * kPi / 180 - pitch));
    };
    const float bottom = height_at(kBannerLowDegrees), top = height_at(kBannerHighDegrees);
    float half = 40;
    Mesh m;
    m.name = "Banner";
    int board = m.material(textured(textures[which]));
    Material post_m;
    post_m.color = {0.75f, 0.78f, 0.85f};
    int post = m.material(post_m);
    auto at = [&](float s, float y, float f) { return centre + side * s + d * f + Vec3{0, y, 0}; };
    // the board faces the racer (-d); its back is plain
    m.add_polygon({at(-half, top, 0), at(half, top, 0), at(half, bottom, 0), at(-half, bottom, 0)}, d * -1, board,
                  {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m.add_polygon({at(-half, top, 0.5f), at(half, top, 0.5f), at(half, bottom, 0.5f), at(-half, bottom, 0.5f)}, d, post);
    // the posts stand on the ground under the board, which lies lower than the start's
    const float foot = static_cast<float>(ground - kBannerDistance * std::tan(pitch)) - 2;
    for (float s : {-half - 1.5f, half + 1.5f}) {
        Vec3 lo = at(s - 1, foot, -1), hi = at(s + 1, top + 2, 1);
        add_box(m, {std::min(lo.x, hi.x), lo.y, std::min(lo.z, hi.z)}, {std::max(lo.x, hi.x), hi.y, std::max(lo.z, hi.z)},
                post);
    }
    return single_mesh(std::move(m));
}

namespace {
// One upright card facing +z (the game turns it to the racer), base at y = 0.
Model tree_card(const char* name, const char* texture, float width, float height) {
    Mesh m;
    m.name = name;
    int mat = m.material(textured(texture));
    float w = width / 2, h = height;
    m.add_polygon({{-w, h, 0}, {w, h, 0}, {w, 0, 0}, {-w, 0, 0}}, {0, 0, 1}, mat, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    return single_mesh(std::move(m));
}
}  // namespace

Model pine_model(double width, double height) {
    return tree_card("Pine", "pine_1.bmp", static_cast<float>(width), static_cast<float>(height));
}

Model broadleaf_model() { return tree_card("Broadleaf", "decid_1.bmp", 6, 30); }

Model gate_model(bool left) {
    // A pole with a flag, 6 wide and 10 high, front towards +z.
    Mesh m;
    m.name = left ? "GateLeft" : "GateRight";
    int flag = m.material(textured(left ? "flag_l.bmp" : "flag_r.bmp"));
    Material pole_m;
    pole_m.color = {0.95f, 0.95f, 0.95f};
    int pole = m.material(pole_m);
    float px = left ? 2.6f : -2.6f;  // the pole stands on the course side of the flag
    add_box(m, {px - 0.2f, 0, -0.2f}, {px + 0.2f, 10, 0.2f}, pole);
    float fx0 = left ? -2.8f : -2.4f, fx1 = left ? 2.4f : 2.8f;
    m.add_polygon({{fx0, 9.6f, 0}, {fx1, 9.6f, 0}, {fx1, 4.5f, 0}, {fx0, 4.5f, 0}}, {0, 0, 1}, flag,
                  {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m.add_polygon({{fx0, 9.6f, -0.05f}, {fx1, 9.6f, -0.05f}, {fx1, 4.5f, -0.05f}, {fx0, 4.5f, -0.05f}}, {0, 0, -1}, flag,
                  {{1, 0}, {0, 0}, {0, 1}, {1, 1}});
    return single_mesh(std::move(m));
}

Model sky_model(float radius, const std::string& texture) {
    // A dome seen from inside: faces turn towards the centre. Height radius/1.25
    // (the game stretches it by 1.2); a skirt below the horizon hides the gap
    // under distant hills.
    Mesh m;
    m.name = "SkyDome";
    int mat = m.material(textured(texture));
    const int seg = 24, rings = 7;
    float height = radius / 1.25f;
    auto point = [&](int ring, int s) {
        // ring 0 = zenith, ring `rings` = horizon, ring rings+1 = bottom of the skirt
        float a = 2 * kPi * s / seg;
        if (ring > rings) return Vec3{radius * std::cos(a), -radius * 0.3f, radius * std::sin(a)};
        float phi = (kPi / 2) * ring / rings;
        return Vec3{radius * std::sin(phi) * std::cos(a), height * std::cos(phi), radius * std::sin(phi) * std::sin(a)};
    };
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s < seg; ++s) {
            Vec3 a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1), d = point(r + 1, s);
            float u0 = float(s) / seg * 2, u1 = float(s + 1) / seg * 2;
            // v stays inside the last texel row: a v of exactly 1 wraps to the zenith's row
            float v0 = std::min(1.0f, float(r) / rings) * 0.99f, v1 = std::min(1.0f, float(r + 1) / rings) * 0.99f;
            Vec3 inward = (a + c) * -0.5f;
            if (r == 0) m.add_polygon({a, c, d}, inward, mat, {{u0, v0}, {u1, v1}, {u0, v1}});
            else m.add_polygon({a, b, c, d}, inward, mat, {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
        }
    return single_mesh(std::move(m));
}

Model tunnel_tube_model() {
    // A tube round the local z axis, radius 40, 600 long, seen from inside.
    Mesh m;
    m.name = "SpinTube";
    int mat = m.material(textured("tun_ring.bmp"));
    const int sides = 20, segs = 12;
    const float r = 40, len = 600;
    for (int k = 0; k < segs; ++k)
        for (int s = 0; s < sides; ++s) {
            float a0 = 2 * kPi * s / sides, a1 = 2 * kPi * (s + 1) / sides;
            float z0 = -len / 2 + len * k / segs, z1 = -len / 2 + len * (k + 1) / segs;
            Vec3 p0{r * std::cos(a0), r * std::sin(a0), z0}, p1{r * std::cos(a1), r * std::sin(a1), z0};
            Vec3 p2{r * std::cos(a1), r * std::sin(a1), z1}, p3{r * std::cos(a0), r * std::sin(a0), z1};
            float am = (a0 + a1) / 2;
            m.add_polygon({p0, p1, p2, p3}, {-std::cos(am), -std::sin(am), 0}, mat,
                          {{float(s) / 4, float(k) / 2}, {float(s + 1) / 4, float(k) / 2},
                           {float(s + 1) / 4, float(k + 1) / 2}, {float(s) / 4, float(k + 1) / 2}});
        }
    return single_mesh(std::move(m));
}

}  // namespace assetgen
