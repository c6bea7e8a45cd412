// The course-like scene of the renderer benchmarks: a textured, lit, fogged
// hilly ground of n x n quads seen by a racer's camera, with
// decal-transparent trees and a blended water plane, drawn by a device of
// its own into a 640x480 target. The default view is the race's 640x350
// band; full_screen sees the whole ground from higher up in a 640x480 view.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "scene/image_file.h"
#include "scene/scene.h"

namespace bench {

// The constructor builds everything and the destructor gives it back. The device's target callback
// captures this object's address and the destructor releases the raw pointers, so an instance must
// stay where it was built: a copy would release the same objects twice and leave the callback
// pointing at the first one.
struct CourseScene {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(640 * 480), depth = std::vector<uint16_t>(640 * 480);
    scene::Root* root = nullptr;
    scene::Frame* world = nullptr;
    scene::Frame* camera = nullptr;
    scene::Device* device = nullptr;
    scene::Viewport* viewport = nullptr;
    // Faces submitted before any culling, quads counted as two triangles. With n = 48: 4608 for
    // the ground, 480 for the trees and 2 for the water, 5090 in all.
    int triangles = 0;

    // Paints squares of 8 texels, alternating a and b. With hole set, the b squares become the
    // transparent ones. The caller owns the returned reference and releases it once a mesh holds
    // the texture.
    scene::Texture* checker(int size, uint32_t a, uint32_t b, bool hole) {
        scene::Image img{size, size, std::vector<uint32_t>(size_t(size) * size)};
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                img.pixels[size_t(y) * size + x] = ((x / 8 + y / 8) & 1) ? a : b;
        scene::Texture* t = nullptr;
        root->create_texture(img, t);
        if (hole) {
            t->set_decal_transparency(true);
            t->set_decal_transparent_color(b);
        }
        return t;
    }

    explicit CourseScene(uint32_t device_id, int n = 48, bool full_screen = false) {
        scene::create_root(root);
        root->create_frame(nullptr, world);
        root->create_frame(world, camera);
        // Both pitches are in bytes: 640 pixels of 16 bits make 1280.
        root->create_device(device_id, [this] {
            return scene::RenderTarget{pixels.data(), 1280, 640, 480, depth.data(), 1280};
        }, device);
        if (full_screen) root->create_viewport(device, camera, 0, 0, 640, 480, viewport);
        else root->create_viewport(device, camera, 0, 86, 640, 350, viewport);
        viewport->set_back(1300);
        viewport->set_field(0.75f);
        device->set_render_mode(scene::render_mode::blended_transparency | scene::render_mode::sorted_transparency);
        // The fog is complete at 1000, short of the back plane at 1300, so distant ground has
        // taken the fog colour before the back plane cuts it off.
        device->set_table_fog(0, 1000);
        world->set_scene_fog_enable(true);
        world->set_scene_fog_color(0xCED5E6);

        scene::Light *ambient = nullptr, *sun = nullptr;
        scene::Frame* sun_frame = nullptr;
        root->create_light_rgb(scene::LightType::ambient, 0.45f, 0.45f, 0.45f, ambient);
        root->create_light_rgb(scene::LightType::directional, 1.05f, 1.05f, 1.05f, sun);
        root->create_frame(world, sun_frame);
        // A directional light shines along its frame's z axis, so this one travels downwards and
        // towards -x and -z.
        sun_frame->set_orientation(world, -1, -1, -1, -1, 1, -1);
        world->add_light(ambient);
        sun_frame->add_light(sun);
        // The frames hold the lights from here on; these calls drop only the constructor's own
        // references.
        ambient->release();
        sun->release();
        sun_frame->release();

        // The ground: 48 x 48 quads of 25 units with gentle hills, split into triangles.
        scene::MeshBuilder* ground = nullptr;
        root->create_mesh_builder(ground);
        // The ground stays 1200 units wide whatever n is, so n changes only the density: 48 gives
        // cells of 25 units, 96 gives 12.5.
        const float cell = 25.0f * 48 / n;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                float x = (i - n / 2) * cell, z = j * cell;
                float y = 6 * std::sin(x * 0.02f) * std::cos(z * 0.015f);
                ground->add_vertex({x, y, z}, float(i) * 0.5f, float(j) * 0.5f);
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // A row has n + 1 vertices. For n = 48, j = 1, i = 0 the corners are a = 49, b =
                // 50, c = 98 and d = 99. Both triangles share the edge a-d and run clockwise seen
                // from above, which makes the upper side the front.
                uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
                ground->add_face({a, c, d});
                ground->add_face({a, d, b});
                triangles += 2;
            }
        scene::Texture* snow = checker(256, 0xF0F0FF, 0xC8D0E0, false);
        ground->set_texture(snow);
        snow->release();
        ground->set_color_rgb(1, 1, 1);
        ground->set_quality(scene::quality::gouraud);
        ground->set_perspective(true);
        scene::Frame* course = nullptr;
        root->create_frame(world, course);
        course->add_visual(ground);
        ground->release();

        // Trees: crossed quads with a keyed texture, shared by many frames.
        scene::MeshBuilder* tree = nullptr;
        root->create_mesh_builder(tree);
        uint32_t v[8] = {tree->add_vertex({-8, 0, 0}, 0, 1), tree->add_vertex({-8, 30, 0}, 0, 0),
                         tree->add_vertex({8, 30, 0}, 1, 0), tree->add_vertex({8, 0, 0}, 1, 1),
                         tree->add_vertex({0, 0, -8}, 0, 1), tree->add_vertex({0, 30, -8}, 0, 0),
                         tree->add_vertex({0, 30, 8}, 1, 0), tree->add_vertex({0, 0, 8}, 1, 1)};
        // Each quad is added again with its corners reversed, so that a tree shows from both sides
        // although back faces are culled. That makes the 8 triangles counted per tree.
        tree->add_face({v[0], v[1], v[2], v[3]});
        tree->add_face({v[3], v[2], v[1], v[0]});
        tree->add_face({v[4], v[5], v[6], v[7]});
        tree->add_face({v[7], v[6], v[5], v[4]});
        scene::Texture* pine = checker(64, 0x206020, 0x212100, true);
        tree->set_texture(pine);
        pine->release();
        tree->set_quality(scene::quality::gouraud);
        tree->set_perspective(true);
        for (int k = 0; k < 60; ++k) {
            scene::Frame* f = nullptr;
            root->create_frame(course, f);
            // Fixed arithmetic instead of random numbers, so the layout repeats in each run. Tree
            // 11 stands at x = 67 - 500 = -433 and z = 60 + 341 = 401.
            f->set_position(world, float((k * 97) % 1000 - 500), 0, float(60 + (k * 131) % 1100));
            f->add_visual(tree);
            f->release();
            triangles += 8;
        }
        tree->release();

        // Water: a blended plane.
        scene::MeshBuilder* water = nullptr;
        root->create_mesh_builder(water);
        // The hills reach 6 and the plane lies at 2, so the ground pokes through it in places and
        // the blended pixels need the depth test.
        uint32_t w[4] = {water->add_vertex({-150, 2, 300}, 0, 0), water->add_vertex({-150, 2, 600}, 0, 4),
                         water->add_vertex({150, 2, 600}, 4, 4), water->add_vertex({150, 2, 300}, 4, 0)};
        water->add_face({w[0], w[1], w[2], w[3]});
        // The alpha of one half sends these faces down the blended path, which the render mode set
        // above turns on.
        water->set_color(scene::create_color_rgba(1, 1, 1, 0.5f));
        scene::Texture* sea = checker(64, 0x3060C0, 0x2050A0, false);
        water->set_texture(sea);
        sea->release();
        water->set_perspective(true);
        course->add_visual(water);
        water->release();
        course->release();
        triangles += 2;

        if (full_screen) {  // further back and higher: the whole ground in view
            camera->set_position(world, 0, 250, -250);
            camera->set_orientation(world, 0, -0.45f, 1, 0, 1, 0);
        } else {
            camera->set_position(world, 0, 15, 0);
            camera->set_orientation(world, 0, -0.15f, 1, 0, 1, 0);
        }
    }
    ~CourseScene() {
        // Users go before what they use, and the root last. The pixel and depth vectors are
        // members, so they outlive this body and the device.
        for (scene::Object* o : std::vector<scene::Object*>{viewport, device, camera, world, root}) o->release();
    }
};

}  // namespace bench
