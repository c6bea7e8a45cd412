// The .X reader: the input loaded as a mesh and as an animation set (posed at
// a few times), each hung in a small scene and rendered.
#include <vector>

#include "fuzz_support.h"
#include "scene/image_file.h"
#include "scene/scene.h"

namespace {

// Loads each input twice into one small scene that is built on the first call and kept for the
// whole run. The text first goes to a mesh builder, then to an animation set that hangs its
// content under a holder frame, and each successful load is rendered. Since the stage outlives the
// input, whatever an input hangs in the world must be taken out again before the next one.
struct Stage {
    scene::Root* root = nullptr;
    scene::Frame *world = nullptr, *camera = nullptr;
    scene::Texture* texture = nullptr;
    scene::Device* device = nullptr;
    scene::Viewport* viewport = nullptr;
    // One 16-bit entry per pixel of the 80 by 60 picture. A row is 80 * 2 = 160 bytes, the pitch
    // given in the render target, so these sizes and the target's must change together.
    std::vector<uint16_t> pixels = std::vector<uint16_t>(80 * 60), depth = std::vector<uint16_t>(80 * 60);
};

// Every texture a file names is the same small chequer, except names that
// start with '!', which cannot be had (the load then fails).
int32_t Any_Texture(const char* name, void* arg, scene::Texture*& out) {
    if (name[0] == '!') return -1;
    out = static_cast<Stage*>(arg)->texture;
    return 0;
}

Stage& The_Stage() {
    static Stage s = [] {
        Stage t;
        scene::Light *ambient = nullptr, *sun = nullptr;
        scene::Image chequer;
        chequer.width = chequer.height = 4;
        // Adding the row number i / 4 shifts every other row by one: pixel 0 gives 0 and is blue,
        // while pixel 4, the start of the next row, gives 4 + 1 = 5 and is white.
        for (int i = 0; i < 16; ++i) chequer.pixels.push_back(((i + i / 4) & 1) ? 0xFFFFFF : 0x3060A0);
        if (scene::create_root(t.root) != scene::ok || t.root->create_frame(nullptr, t.world) != scene::ok ||
            t.root->create_frame(t.world, t.camera) != scene::ok ||
            t.root->create_texture(chequer, t.texture) != scene::ok ||
            t.root->create_light_rgb(scene::LightType::ambient, 0.45f, 0.45f, 0.45f, ambient) != scene::ok ||
            t.root->create_light_rgb(scene::LightType::directional, 1.05f, 1.05f, 1.05f, sun) != scene::ok)
            __builtin_trap();
        t.world->add_light(ambient);
        t.camera->add_light(sun);
        t.camera->set_position(t.world, 0, 4, -30);
        t.camera->set_orientation(t.world, 0, -0.1f, 1, 0, 1, 0);
        t.world->set_scene_fog_enable(true);
        t.world->set_scene_fog_params(10, 400, 1);
        auto target = [p = &t.pixels, d = &t.depth] {
            scene::RenderTarget r;
            r.pixels = p->data();
            r.pitch = 160;
            r.width = 80;
            r.height = 60;
            r.depth = d->data();
            r.depth_pitch = 160;
            return r;
        };
        if (t.root->create_device(scene::hardware_device_id, target, t.device) != scene::ok ||
            t.root->create_viewport(t.device, t.camera, 0, 0, 80, 60, t.viewport) != scene::ok)
            __builtin_trap();
        t.viewport->set_back(2000);
        return t;
    }();
    return s;
}

void Render(Stage& s) {
    s.viewport->clear();
    s.viewport->render(s.world);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Stage& s = The_Stage();
    const std::string text = Fuzz_Text(data, size);

    scene::MeshBuilder* mesh = nullptr;
    // A builder that cannot be made stops the run, whereas a text that fails to load is an
    // ordinary outcome and is just skipped.
    if (s.root->create_mesh_builder(mesh) != scene::ok) __builtin_trap();
    if (mesh->load_text(text, "fuzz.x", Any_Texture, &s) == scene::ok) {
        s.world->add_visual(mesh);
        Render(s);
        // Left in place, the mesh would also be drawn in the animation renders below and for later
        // inputs.
        s.world->delete_visual(mesh);
    }
    mesh->release();

    scene::Frame* holder = nullptr;
    scene::AnimationSet* set = nullptr;
    if (s.root->create_frame(s.world, holder) != scene::ok || s.root->create_animation_set(set) != scene::ok)
        __builtin_trap();
    if (set->load_text(text, "fuzz.x", Any_Texture, &s, holder) == scene::ok) {
        for (float time : {0.0f, 60.0f, 134.0f, 500.0f}) {
            set->set_time(time);
            Render(s);
        }
    }
    set->release();
    // Taking the holder out of the world comes on top of releasing it, because the world was made
    // its parent at creation.
    s.world->delete_child(holder);
    holder->release();
    return 0;
}
