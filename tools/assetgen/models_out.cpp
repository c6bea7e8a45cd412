// Writes the models and their textures, and renders the racer page pictures
// from the racer models.
#include <algorithm>
#include <cmath>
#include <string>

#include "catalogue.h"
#include "draw.h"
#include "formats.h"
#include "generate.h"
#include "menu_layout.h"
#include "pictures.h"
#include "props.h"
#include "racers.h"
#include "render.h"
#include "textures.h"

namespace assetgen {

namespace {
bool put_model(Output& out, const std::string& path, const Model& m) { return out.put_text(path, encode_xfile(m)); }

// The radius of a sky dome file from the back plane in its name ("sst11100" -> 1100).
float sky_radius(const std::string& path) {
    std::string stem = path.substr(path.find('/') + 1);
    int back = std::stoi(stem.substr(4, stem.find('.') - 4));
    return back * 0.95f;
}

// Frame i (0..15) of racer kind k's picture: the racer turns from a side view to
// face the viewer while it settles into its racing pose.
Image racer_picture(const Image& page, int kind, int frame) {
    using namespace layout;
    Image img = crop(page, kRacerX[kind], kRacerY[kind], kRacerW[kind], kRacerH[kind]);
    float u = frame / 15.0f;
    float s = u * u * (3 - 2 * u);
    // a soft spotlight on the floor, growing as the racer is chosen
    glow(img, img.w / 2.0f, img.h * 0.82f, img.w * 0.45f, {0.5f, 0.6f, 0.8f}, 0.15f + 0.35f * s);
    RacerKind k = static_cast<RacerKind>(kind);
    Rig rig = racer_rig(k, kind);
    double t;
    if (k == RacerKind::board) t = frame < 8 ? 120 + 14 * (frame / 7.0) : 136 + 14 * ((frame - 8) / 7.0);
    else t = 120 + 14 * s;
    Mesh mesh = posed_mesh(rig, racer_pose(k, rig, t));
    float theta = (95 - 60 * s) * 3.14159265f / 180;
    Camera cam;
    // aim at the middle of the posed racer, from a distance that fits its size
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Vec3& v : mesh.vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    float size = std::max({hi.y - lo.y, (hi.x - lo.x) * 0.8f, (hi.z - lo.z) * 0.8f});
    float dist = std::max(10.0f, size * 1.9f);
    cam.target = (lo + hi) * 0.5f;
    cam.eye = cam.target + Vec3{dist * std::sin(theta), 3.0f, -dist * std::cos(theta)};
    cam.field = 0.42f;
    Lighting light;
    light.light = scale({1.0f, 0.98f, 0.92f}, 0.75f + 0.4f * s);
    light.ambient = {0.42f, 0.45f, 0.55f};
    light.direction = normalize(Vec3{0.5f, -0.7f, 0.6f});
    render_mesh(img, mesh, cam, light, 3);
    return img;
}
}  // namespace

bool make_models(Output& out) {
    make_textures(out);
    put_model(out, "menu/arrow.X", arrow_model());
    for (const CourseInfo& c : courses()) {
        const std::string& f = c.folder;
        std::vector<std::string> racers = racer_files(f);
        for (int kind = 0; kind < 3; ++kind)
            for (int k = 0; k < 4; ++k)
                put_model(out, racers[size_t(kind * 4 + k)], racer_model(static_cast<RacerKind>(kind), k));
        std::vector<std::string> banners = banner_files(f);
        for (int b = 0; b < 4; ++b) put_model(out, banners[size_t(b)], banner_model(c, b));
        for (const TreeModel& t : pine_set()) put_model(out, f + "/" + t.file, pine_model(t.width, t.height));
        for (const std::string& sky : c.skies) {
            bool night = sky.find("/stn") != std::string::npos;
            put_model(out, sky, sky_model(sky_radius(sky), std::string(sky_texture(night ? 'n' : c.sky_look)) + ".ppm"));
        }
    }
    put_model(out, "stunt_1/deci_100.x", broadleaf_model());
    put_model(out, "slalom_1/Gate_L.x", gate_model(true));
    put_model(out, "slalom_1/Gate_R.x", gate_model(false));
    put_model(out, "stunt_2/tun_spin.x", tunnel_tube_model());

    // racer page pictures: 16 frames of each kind
    Image page = racer_page_picture();
    static const char* stems[3] = {"sk2_", "sb2_", "sm2_"};
    for (int kind = 0; kind < 3; ++kind)
        for (int frame = 0; frame < 16; ++frame) {
            char name[64];
            std::snprintf(name, sizeof name, "stunt_1/textures/%s%04d.tga", stems[kind], frame);
            out.put(name, encode_targa16(racer_picture(page, kind, frame)));
        }
    return out.ok();
}

}  // namespace assetgen
