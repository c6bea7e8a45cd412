// kelvara-view: renders a .X model (a mesh, or an animation set at a given
// time) through the game's own scene layer into a PNG, without a window.
//
//   kelvara-view FILE.X [--out FILE.png] [--yaw DEG] [--pitch DEG]
//                [--distance D] [--target X,Y,Z] [--time T] [--animation]
//                [--textures DIR] [--size WxH]
//
// The model is framed whole (every mesh of every frame, as an animation set
// is posed at --time) unless --distance/--target say otherwise. Textures are
// looked for beside the file, then in --textures DIR (by default the nearest
// "stunt_1/textures" above the file); a missing one leaves its faces white.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scene/image_file.h"
#include "scene/scene.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string file;
    std::string out = "view.png";
    float yaw = 30.0f, pitch = 15.0f;
    float distance = 0.0f;  // 0: frame the model
    bool has_target = false;
    float target[3] = {0, 0, 0};
    float time = 0.0f;
    bool animation = false;
    std::string textures;
    int width = 640, height = 480;
};

std::vector<std::string> g_texture_dirs;

// Texture names in the game's meshes stand for "<name up to its first '.'>.bmp"
// (sky meshes: .ppm) in the course's texture folder.
int32_t Find_Texture(const char* name, void* arg, scene::Texture*& out) {
    auto* root = static_cast<scene::Root*>(arg);
    std::string n = name;
    std::string stem = n.substr(0, n.find('.'));
    for (const std::string& dir : g_texture_dirs) {
        for (const std::string& candidate : {n, stem + ".bmp", stem + ".ppm"}) {
            fs::path p = fs::path(dir) / candidate;
            if (fs::exists(p) && root->load_texture(p.c_str(), out) == scene::ok) return 0;
        }
    }
    // Drawn without it: a white texel leaves the faces their own colour.
    std::fprintf(stderr, "kelvara-view: texture %s not found; drawn without it\n", name);
    scene::Image white;
    white.width = white.height = 1;
    white.pixels = {0xFFFFFF};
    return root->create_texture(white, out) == scene::ok ? 0 : -1;
}

// Writes 5-6-5 pixels as a PNG.
bool Write_Png(const std::string& path, const std::vector<uint16_t>& pixels, int w, int h) {
    std::vector<uint32_t> rgb(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint32_t p = pixels[i], r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        rgb[i] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
    return platform::write_png(path, rgb.data(), static_cast<uint32_t>(w), static_cast<uint32_t>(h));
}

// Adds every vertex of the meshes hanging under `frame` to `out`, placed
// where the frames put them now.
void Gather_Points(scene::Frame* frame, std::vector<scene::Vector>& out) {
    const scene::Matrix world = frame->world_transform();
    for (const auto& visual : frame->visuals()) {
        // The viewer hangs nothing but mesh builders.
        const auto* mesh = static_cast<const scene::MeshBuilder*>(visual.get());
        for (const scene::Vector& p : mesh->positions()) out.push_back(scene::transform_point(p, world));
    }
    for (const auto& child : frame->children()) Gather_Points(child.get(), out);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: kelvara-view FILE.X [--out FILE.png] [--yaw DEG] [--pitch DEG] [--distance D]\n"
                 "                    [--target X,Y,Z] [--time T] [--animation] [--textures DIR] [--size WxH]\n");
    return 2;
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--animation") {
            o.animation = true;
        } else if (a[0] != '-') {
            o.file = a;
        } else if (!(v = value())) {
            std::fprintf(stderr, "kelvara-view: %s needs a value\n", a.c_str());
            return false;
        } else if (a == "--out") {
            o.out = v;
        } else if (a == "--yaw") {
            o.yaw = std::strtof(v, nullptr);
        } else if (a == "--pitch") {
            o.pitch = std::strtof(v, nullptr);
        } else if (a == "--distance") {
            o.distance = std::strtof(v, nullptr);
        } else if (a == "--time") {
            o.time = std::strtof(v, nullptr);
            o.animation = true;
        } else if (a == "--textures") {
            o.textures = v;
        } else if (a == "--target") {
            if (std::sscanf(v, "%f,%f,%f", &o.target[0], &o.target[1], &o.target[2]) != 3) return false;
            o.has_target = true;
        } else if (a == "--size") {
            if (std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < 16 || o.height < 16 ||
                o.width > 4096 || o.height > 4096)
                return false;
        } else {
            std::fprintf(stderr, "kelvara-view: unknown option %s\n", a.c_str());
            return false;
        }
    }
    return !o.file.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) return Usage();

    fs::path file = fs::absolute(o.file);
    g_texture_dirs.push_back(file.parent_path().string());
    if (!o.textures.empty()) {
        g_texture_dirs.push_back(o.textures);
    } else {
        for (fs::path dir = file.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
            if (fs::is_directory(dir / "stunt_1" / "textures")) {
                g_texture_dirs.push_back((dir / "stunt_1" / "textures").string());
                break;
            }
            if (fs::is_directory(dir / "textures")) g_texture_dirs.push_back((dir / "textures").string());
        }
    }

    scene::Root* root = nullptr;
    scene::Frame *world = nullptr, *model = nullptr, *camera = nullptr, *sun = nullptr;
    if (scene::create_root(root) != scene::ok || root->create_frame(nullptr, world) != scene::ok ||
        root->create_frame(world, model) != scene::ok || root->create_frame(world, camera) != scene::ok ||
        root->create_frame(world, sun) != scene::ok) {
        std::fprintf(stderr, "kelvara-view: cannot make the scene\n");
        return 1;
    }
    world->set_scene_background_rgb(0.55f, 0.65f, 0.8f);

    if (o.animation) {
        scene::AnimationSet* set = nullptr;
        scene::Result r = root->create_animation_set(set);
        if (r == scene::ok) r = set->load(file.c_str(), Find_Texture, root, model);
        if (r == scene::ok) r = set->set_time(o.time);
        if (r != scene::ok) {
            std::fprintf(stderr, "kelvara-view: cannot load %s as an animation set: %s\n", file.c_str(),
                         scene::last_error().c_str());
            return 1;
        }
    } else {
        scene::MeshBuilder* mesh = nullptr;
        scene::Result r = root->create_mesh_builder(mesh);
        if (r == scene::ok) r = mesh->load(file.c_str(), Find_Texture, root);
        if (r != scene::ok) {
            std::fprintf(stderr, "kelvara-view: cannot load %s: %s\n", file.c_str(), scene::last_error().c_str());
            return 1;
        }
        model->add_visual(mesh);
    }
    // The camera sits on a sphere around the target, looking at it, far
    // enough back that every vertex of the model (all its meshes where the
    // frames put them) lies inside the view with a tenth to spare.
    constexpr float field = 0.5f;  // the wider side's half width at distance 1
    std::vector<scene::Vector> points;
    Gather_Points(model, points);
    scene::Box box{{-1, -1, -1}, {1, 1, 1}};
    if (!points.empty()) box.min = box.max = points[0];
    for (const scene::Vector& p : points) {
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    const scene::Vector centre =
        o.has_target ? scene::Vector{o.target[0], o.target[1], o.target[2]} : (box.min + box.max) * 0.5f;
    const float yaw = o.yaw * 3.14159265f / 180, pitch = o.pitch * 3.14159265f / 180;
    const scene::Vector ahead{std::cos(pitch) * std::sin(yaw), -std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
    const scene::Vector right = scene::normalize(scene::cross({0, 1, 0}, ahead));
    const scene::Vector up = scene::cross(ahead, right);
    const float wide = float(std::max(o.width, o.height));
    const float half_w = field * float(o.width) / wide, half_h = field * float(o.height) / wide;
    float distance = o.distance;
    if (!(distance > 0)) {
        distance = 0.01f;
        for (const scene::Vector& p : points) {
            const scene::Vector v = p - centre;
            const float z = scene::dot(v, ahead);
            distance = std::max({distance, 1.1f * std::fabs(scene::dot(v, right)) / half_w - z,
                                 1.1f * std::fabs(scene::dot(v, up)) / half_h - z});
        }
    }
    const scene::Vector eye = centre - ahead * distance;
    camera->set_position(world, eye.x, eye.y, eye.z);
    camera->set_orientation(world, ahead.x, ahead.y, ahead.z, 0, 1, 0);

    scene::Light *ambient = nullptr, *directional = nullptr;
    root->create_light_rgb(scene::LightType::ambient, 0.45f, 0.45f, 0.45f, ambient);
    root->create_light_rgb(scene::LightType::directional, 1.05f, 1.05f, 1.05f, directional);
    world->add_light(ambient);
    sun->set_orientation(world, -1, -1, 1, 0, 1, 0);
    sun->add_light(directional);

    std::vector<uint16_t> pixels(static_cast<size_t>(o.width) * o.height);
    std::vector<uint16_t> depth(pixels.size());
    auto target = [&] {
        scene::RenderTarget t;
        t.pixels = pixels.data();
        t.pitch = o.width * 2;
        t.width = o.width;
        t.height = o.height;
        t.depth = depth.data();
        t.depth_pitch = o.width * 2;
        return t;
    };
    scene::Device* device = nullptr;
    scene::Viewport* viewport = nullptr;
    if (root->create_device(scene::hardware_device_id, target, device) != scene::ok ||
        root->create_viewport(device, camera, 0, 0, o.width, o.height, viewport) != scene::ok) {
        std::fprintf(stderr, "kelvara-view: cannot make the 3D device: %s\n", scene::last_error().c_str());
        return 1;
    }
    viewport->set_back(std::max(1000.0f, distance * 4));
    viewport->set_front(std::max(0.05f, distance / 1000));
    viewport->set_field(field);
    if (viewport->clear() != scene::ok || viewport->render(world) != scene::ok || device->update() != scene::ok) {
        std::fprintf(stderr, "kelvara-view: render failed: %s\n", scene::last_error().c_str());
        return 1;
    }
    if (!Write_Png(o.out, pixels, o.width, o.height)) {
        std::fprintf(stderr, "kelvara-view: cannot write %s\n", o.out.c_str());
        return 1;
    }
    std::printf("%s: %s, centre (%.2f, %.2f, %.2f), distance %.2f\n", o.out.c_str(), file.filename().c_str(),
                centre.x, centre.y, centre.z, distance);
    return 0;
}
