// The rasterizer's texture filtering and its drawing with several threads.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "scene/raster.h"
#include "scene/scene.h"
#include "scene_fixture.h"

namespace {

using scene_test::make_texture;
using scene_test::MemoryTarget;
using scene_test::rgb565;

// A quad with texture coordinates from (0, 0) to (uv, uv).
scene::MeshBuilder* textured_quad(scene::Root* root, const scene::Vector c[4], float uv, scene::Texture* t) {
    scene::MeshBuilder* m = nullptr;
    EXPECT_EQ(root->create_mesh_builder(m), scene::ok);
    uint32_t a = m->add_vertex(c[0], 0, 0), b = m->add_vertex(c[1], uv, 0);
    uint32_t d = m->add_vertex(c[2], uv, uv), e = m->add_vertex(c[3], 0, uv);
    EXPECT_EQ(m->add_face({a, b, d, e}), scene::ok);
    EXPECT_EQ(m->set_texture(t), scene::ok);
    return m;
}

// A w x h target over `pixels` and `depth`, cleared to `background` and the
// farthest depth, in table fog from fog_start to fog_end of colour (90, 120, 200).
scene::detail::RasterTarget fogged_target(std::vector<uint16_t>& pixels, std::vector<uint16_t>& depth, int w, int h,
                                          uint16_t background, float fog_start, float fog_end, uint32_t serial) {
    pixels.assign(size_t(w) * h, background);
    depth.assign(size_t(w) * h, 0xFFFF);
    scene::detail::RasterTarget t;
    t.pixels = pixels.data(), t.pitch = w, t.depth = depth.data(), t.depth_pitch = w;
    t.clip_x1 = w, t.clip_y1 = h;
    t.depth_scale = 65535.0f / 299;
    t.fog = t.table_fog = true;
    t.fog_start = fog_start, t.fog_end = fog_end;
    t.fog_r = 90, t.fog_g = 120, t.fog_b = 200;
    t.serial = serial;
    return t;
}

// A small course: a lit, perspective-textured floor running into table fog,
// a keyed cut-out, a blended pane and a few flat and Gouraud faces, drawn
// into a 200 x 150 target by `threads` threads (the render's counts in `stats`).
void draw_course(MemoryTarget& memory, int threads, bool bilinear, scene::Viewport::Stats* stats = nullptr) {
    scene::set_render_threads(threads);
    scene::Root* root = nullptr;
    scene::Frame *world = nullptr, *camera = nullptr, *sun_frame = nullptr;
    scene::Device* device = nullptr;
    scene::Viewport* viewport = nullptr;
    ASSERT_EQ(scene::create_root(root), scene::ok);
    root->create_frame(nullptr, world);
    root->create_frame(world, camera);
    root->create_device(scene::hardware_device_id, [&] { return memory.target(); }, device);
    root->create_viewport(device, camera, 0, 10, 200, 130, viewport);
    viewport->set_back(400);
    device->set_render_mode(scene::render_mode::blended_transparency | scene::render_mode::sorted_transparency);
    device->set_table_fog(10, 300);
    device->set_texture_quality(bilinear ? scene::TextureQuality::linear : scene::TextureQuality::nearest);
    world->set_scene_fog_enable(true);
    world->set_scene_fog_color(0x8090A0);
    camera->set_position(world, 0, 6, 0);

    scene::Light *ambient = nullptr, *sun = nullptr;
    root->create_light_rgb(scene::LightType::ambient, 0.4f, 0.4f, 0.4f, ambient);
    root->create_light_rgb(scene::LightType::directional, 0.9f, 0.8f, 0.7f, sun);
    root->create_frame(world, sun_frame);
    sun_frame->set_orientation(world, -1, -2, 1, 0, 1, 0);
    world->add_light(ambient);
    sun_frame->add_light(sun);

    std::vector<uint32_t> snow(64 * 64), pine(16 * 16);
    for (int i = 0; i < 64 * 64; ++i) snow[size_t(i)] = 0xC0C8D0 + uint32_t((i * 7919) % 40) * 0x010101;
    for (int i = 0; i < 16 * 16; ++i) pine[size_t(i)] = (i % 16 + i / 16) % 5 == 0 ? 0x000000 : 0x206020 + uint32_t(i);
    scene::Texture* floor_tex = make_texture(root, 64, 64, snow);
    scene::Texture* pine_tex = make_texture(root, 16, 16, pine);
    pine_tex->set_decal_transparency(true);

    // The floor, a grid of Gouraud-lit faces with bumps.
    scene::MeshBuilder* floor = nullptr;
    root->create_mesh_builder(floor);
    const int n = 12;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            floor->add_vertex({float(i - n / 2) * 20, 3 * std::sin(float(i * j)), float(j) * 25}, float(i), float(j));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
            floor->add_face({a, c, d});
            floor->add_face({a, d, b});
        }
    floor->set_texture(floor_tex);
    floor->set_quality(scene::quality::gouraud);
    floor->set_perspective(true);
    world->add_visual(floor);

    const scene::Vector tree_at[4] = {{-20, 30, 60}, {10, 30, 60}, {10, 0, 60}, {-20, 0, 60}};
    scene::MeshBuilder* tree = textured_quad(root, tree_at, 3, pine_tex);
    tree->set_quality(scene::quality::unlit_flat);
    world->add_visual(tree);

    const scene::Vector pane_at[4] = {{-5, 15, 30}, {25, 15, 30}, {25, -2, 30}, {-5, -2, 30}};
    scene::MeshBuilder* pane = textured_quad(root, pane_at, 1, floor_tex);
    pane->set_color(scene::create_color_rgba(0.3f, 0.5f, 1, 0.5f));
    world->add_visual(pane);

    // Small blended panes up the view, each within a few rows.
    for (int k = 0; k < 8; ++k) {
        const float x = float(k) * 6 - 24, y = float(k) * 2.5f - 4;
        const scene::Vector small_at[4] = {{x, y + 1, 40}, {x + 3, y + 1, 40}, {x + 3, y, 40}, {x, y, 40}};
        scene::MeshBuilder* small = textured_quad(root, small_at, 1, floor_tex);
        small->set_color(scene::create_color_rgba(1, 0.4f, 0.2f, 0.6f));
        world->add_visual(small);
        small->release();
    }

    for (scene::Object* o : std::vector<scene::Object*>{floor, tree, pane, floor_tex, pine_tex, ambient, sun})
        o->release();
    ASSERT_EQ(viewport->clear(), scene::ok);
    ASSERT_EQ(viewport->render(world), scene::ok);
    if (stats) *stats = viewport->stats();
    for (scene::Object* o : std::vector<scene::Object*>{viewport, device, sun_frame, camera, world, root}) o->release();
}

TEST(RasterThreads, AnyNumberOfThreadsDrawsTheSamePixels) {
    for (bool bilinear : {false, true}) {
        MemoryTarget one(200, 150);
        scene::Viewport::Stats one_counts;
        draw_course(one, 1, bilinear, &one_counts);
        std::set<uint16_t> colours(one.pixels.begin(), one.pixels.end());
        ASSERT_GT(colours.size(), 50u) << "the course scene should draw a varied picture";
        ASSERT_GT(one_counts.transparent_faces, 0u);
        for (int threads : {2, 3, 4, 8}) {
            MemoryTarget many(200, 150);
            scene::Viewport::Stats counts;
            draw_course(many, threads, bilinear, &counts);
            EXPECT_EQ(many.pixels, one.pixels) << threads << " threads, bilinear " << bilinear;
            EXPECT_EQ(many.depth, one.depth) << threads << " threads, bilinear " << bilinear;
            // Each thread passes over the faces outside its strips; the render still counts them all.
            EXPECT_EQ(counts.faces_drawn, one_counts.faces_drawn) << threads << " threads";
            EXPECT_EQ(counts.transparent_faces, one_counts.transparent_faces) << threads << " threads";
            EXPECT_EQ(counts.faces, one_counts.faces) << threads << " threads";
        }
    }
    scene::set_render_threads(1);
}

// On a machine that can draw eight (or sixteen) pixels a step, the
// rasterizer does so for most faces; the pictures must be those of four
// pixels a step.
TEST(RasterSteps, EightPixelStepsDrawWhatFourPixelStepsDraw) {
    scene::set_render_threads(1);
    for (bool bilinear : {false, true}) {
        if (!scene::detail::set_eight_pixel_steps(false)) {
            MemoryTarget four(200, 150);
            draw_course(four, 1, bilinear);
            if (!scene::detail::set_eight_pixel_steps(true)) GTEST_SKIP() << "this machine draws four pixels a step";
            const bool sixteen = scene::detail::set_sixteen_pixel_steps(true);
            scene::detail::set_sixteen_pixel_steps(false);
            MemoryTarget eight(200, 150);
            draw_course(eight, 1, bilinear);
            EXPECT_EQ(eight.pixels, four.pixels) << "bilinear " << bilinear;
            EXPECT_EQ(eight.depth, four.depth) << "bilinear " << bilinear;
            if (sixteen) {
                scene::detail::set_sixteen_pixel_steps(true);
                MemoryTarget wide(200, 150);
                draw_course(wide, 1, bilinear);
                EXPECT_EQ(wide.pixels, four.pixels) << "sixteen a step, bilinear " << bilinear;
                EXPECT_EQ(wide.depth, four.depth) << "sixteen a step, bilinear " << bilinear;
            }
        }
    }
    scene::detail::set_sixteen_pixel_steps(true);
}

// A face drawn eight pixels a step may keep its last short row back to
// share a step with the first of the next face of its kind, while short rows
// are held: tiny faces whose rows meet on the same lines, over each other,
// and with faces of other kinds or colours between, must come out as they do
// drawn one at a time.
TEST(RasterSteps, FacesSharingAStepDrawWhatTheyDrawOneAtATime) {
    using namespace scene::detail;
    if (!set_eight_pixel_steps(true)) GTEST_SKIP() << "this machine draws four pixels a step";
    const int W = 80, H = 60;
    scene::Texture::Texels texture;
    texture.width = texture.height = 8;
    texture.width_shift = 3;
    texture.width_mask = texture.height_mask = 7;
    for (uint32_t k = 0; k < 64; ++k) texture.texels.push_back(0x304050u + k * 0x030201u);
    struct Case {
        const char* what;
        bool over_each_other;  // else a grid of faces side by side
        bool other_kinds;      // now and then an untextured face, another colour or filter
    } cases[] = {{"a grid of tiny faces", false, false},
                 {"tiny faces over each other", true, false},
                 {"other kinds between", true, true},
                 {"a grid with other kinds", false, true}};
    auto draw = [&](const Case& c, bool held, std::vector<uint16_t>& pixels, std::vector<uint16_t>& depth) {
        const RasterTarget t = fogged_target(pixels, depth, W, H, 0x0841, 20, 200, 9);
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> Z(5, 250), U(0, 4), P(0, 1);
        auto corner = [&](float x, float y, float z) {
            ScreenVertex v{};
            v.x = x, v.y = y, v.z = z, v.invz = 1 / z, v.u = U(rng), v.v = U(rng);
            v.r = v.g = v.b = 230;
            return v;
        };
        auto put = [&](ScreenVertex a, ScreenVertex b, ScreenVertex d) {
            RasterFace face;
            face.texture = &texture;
            face.perspective = true;
            if (c.other_kinds) {
                const float roll = P(rng);
                if (roll < 0.08f) face.texture = nullptr;
                else if (roll < 0.16f) face.bilinear = true;
                else if (roll < 0.24f) a.r = 120;
                else if (roll < 0.3f) face.perspective = false;
            }
            const ScreenVertex v[3] = {a, b, d};
            draw_polygon(t, face, v, 3);
        };
        hold_short_rows(held);
        if (c.over_each_other) {
            // Each near the last, wandering over the target.
            std::uniform_real_distribution<float> D(-4, 4);
            float x = W / 2, y = H / 2;
            for (int n = 0; n < 4000; ++n) {
                x = std::fmod(x + D(rng) + W + 4, float(W + 4)) - 2;
                y = std::fmod(y + D(rng) + H + 4, float(H + 4)) - 2;
                const ScreenVertex a = corner(x, y, Z(rng)), b = corner(x + D(rng), y + D(rng), Z(rng));
                put(a, b, corner(x + D(rng), y + D(rng), Z(rng)));
            }
        } else {  // cells of 2.5 x 1.7 pixels, a corner's depth shared by the faces that meet there
            const int nx = 32, ny = 35;
            std::vector<float> z(size_t(nx + 1) * (ny + 1));
            for (float& d : z) d = Z(rng);
            auto at = [&](int i, int j) {
                return corner(float(i) * 2.5f, float(j) * 1.7f, z[size_t(j) * (nx + 1) + i]);
            };
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    put(at(i, j), at(i, j + 1), at(i + 1, j + 1));
                    put(at(i, j), at(i + 1, j + 1), at(i + 1, j));
                }
        }
        hold_short_rows(false);
    };
    // Sixteen pixels a step (where the machine can) keep quads of several
    // faces waiting the same way.
    for (bool sixteen : {false, true}) {
        if (set_sixteen_pixel_steps(sixteen) != sixteen) continue;
        for (const Case& c : cases) {
            std::vector<uint16_t> alone, alone_depth, shared, shared_depth;
            draw(c, false, alone, alone_depth);
            draw(c, true, shared, shared_depth);
            EXPECT_EQ(shared, alone) << c.what << (sixteen ? ", sixteen a step" : "");
            EXPECT_EQ(shared_depth, alone_depth) << c.what << (sixteen ? ", sixteen a step" : "");
        }
    }
    set_sixteen_pixel_steps(true);
}

// The threads on their own, each drawing its strips of the same polygons:
// thousands of small triangles and a fan of thousands of corners, whose
// triangles each thread sets up for its own rows.
TEST(RasterThreads, ThousandsOfPolygonsAndAHugeOneDrawTheSamePixelsByAnyNumberOfThreads) {
    using namespace scene::detail;
    const int W = 160, H = 120;
    auto draw = [&](int threads, std::vector<uint16_t>& pixels, std::vector<uint16_t>& depth) {
        pixels.assign(size_t(W) * H, 0);
        depth.assign(size_t(W) * H, 0xFFFF);
        RasterTarget t;
        t.pixels = pixels.data();
        t.pitch = W;
        t.depth = depth.data();
        t.depth_pitch = W;
        t.clip_x1 = W;
        t.clip_y1 = H;
        t.depth_scale = 65535.0f / 299;
        RasterFace face;
        face.gouraud = true;
        RasterThreads drawing;
        drawing.set_threads(threads);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> X(-10, W + 10), Y(-10, H + 10), D(-6, 6), Z(2, 100), C(0, 255);
        auto corner = [&](float x, float y, float z) {
            ScreenVertex v{};
            v.x = x, v.y = y, v.z = z, v.invz = 1 / z;
            v.r = C(rng), v.g = C(rng), v.b = C(rng);
            return v;
        };
        std::vector<ScreenVertex> small;
        for (int n = 0; n < 3000; ++n) {
            float x = X(rng), y = Y(rng);
            for (int k = 0; k < 3; ++k) small.push_back(corner(x + D(rng), y + D(rng), Z(rng)));
        }
        // Round and round a hexagon from its centre, each wedge nearer than
        // the last, so the picture shows the last six.
        std::vector<ScreenVertex> disc{corner(80, 60, 20)};
        for (int k = 0; k < 4100; ++k) {
            float a = float(k % 6) * 1.0471976f;
            disc.push_back(corner(80 + 50 * std::cos(a), 60 + 50 * std::sin(a), 95 - 0.02f * float(k)));
        }
        struct Polygons : RasterThreads::Job {
            const std::vector<ScreenVertex> &small, &disc;
            RasterFace face;
            Polygons(const std::vector<ScreenVertex>& s, const std::vector<ScreenVertex>& d, RasterFace f)
                : small(s), disc(d), face(f) {}
            void draw(int, const RasterTarget& strips) override {
                for (size_t i = 0; i < small.size(); i += 3) draw_polygon(strips, face, &small[i], 3);
                draw_polygon(strips, face, disc.data(), int(disc.size()));
            }
        } polygons(small, disc, face);
        drawing.run(t, polygons);
    };
    std::vector<uint16_t> one_pixels, one_depth;
    draw(1, one_pixels, one_depth);
    ASSERT_NE(one_depth[60 * W + 80], 0xFFFF) << "the hexagon should cover the middle";
    for (int threads : {2, 3, 8}) {
        std::vector<uint16_t> pixels, depth;
        draw(threads, pixels, depth);
        EXPECT_EQ(pixels, one_pixels) << threads << " threads";
        EXPECT_EQ(depth, one_depth) << threads << " threads";
    }
}

// The threads' clear, which each thread does for its own strips: together
// they clear the rectangle asked for and nothing else, with renders in
// between, whatever the number of threads.
TEST(RasterThreads, ClearsExactlyTheRectangleAskedForByAnyNumberOfThreads) {
    using namespace scene::detail;
    const int W = 150, H = 280, pitch = 160;  // the columns past W are not the target's
    struct Clear {
        int x0, y0, x1, y1;
        bool picture;
    };
    const Clear clears[] = {{0, 0, W, H, true}, {7, 13, 141, 277, false}, {20, 131, 21, 265, true}, {0, 147, W, 148, true}};
    for (int threads : {1, 2, 3, 4}) {
        std::vector<uint16_t> pixels(size_t(pitch) * H), depth(size_t(pitch) * H);
        RasterTarget t;
        t.pixels = pixels.data(), t.pitch = pitch, t.depth = depth.data(), t.depth_pitch = pitch;
        t.clip_x1 = W, t.clip_y1 = H;
        t.depth_scale = 65535.0f / 299;
        RasterThreads drawing;
        drawing.set_threads(threads);
        for (size_t k = 0; k < std::size(clears); ++k) {
            const Clear& c = clears[k];
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t(i * 31 + k), depth[i] = uint16_t(i * 17 + k);
            std::vector<uint16_t> want_pixels = pixels, want_depth = depth;
            const uint16_t background = uint16_t(0x1234 + k);
            for (int y = c.y0; y < c.y1; ++y)
                for (int x = c.x0; x < c.x1; ++x) {
                    want_depth[size_t(y) * pitch + x] = 0xFFFF;
                    if (c.picture) want_pixels[size_t(y) * pitch + x] = background;
                }
            drawing.clear(t, c.x0, c.y0, c.x1, c.y1, c.picture, background);
            EXPECT_EQ(pixels, want_pixels) << threads << " threads, clear " << k;
            EXPECT_EQ(depth, want_depth) << threads << " threads, clear " << k;

            // A render between clears, so the helpers go from clearing to drawing and back.
            struct Triangle : RasterThreads::Job {
                void draw(int, const RasterTarget& strips) override {
                    ScreenVertex v[3] = {};
                    for (ScreenVertex& corner : v) corner.z = 50, corner.invz = 0.02f, corner.r = 200;
                    v[1].x = W, v[2].y = H;
                    draw_polygon(strips, RasterFace{}, v, 3);
                }
            } triangle;
            drawing.run(t, triangle);
        }
    }
}

// A face beyond the end of the table fog takes the fog's colour, however
// its texture is sampled; a keyed texture still cuts out the same pixels as
// where the fog is thin, and the depth is written either way.
TEST(RasterFog, AFaceWhollyInTheFogTakesItsColourAndKeepsItsCutOuts) {
    using namespace scene::detail;
    const int W = 64, H = 48;
    const uint16_t background = 0x1234;
    scene::Texture::Texels texture;
    texture.width = texture.height = 4;
    texture.width_shift = 2;
    texture.width_mask = texture.height_mask = 3;
    for (uint32_t k = 0; k < 16; ++k) texture.texels.push_back(0x203040u + k * 0x0B0907u);
    scene::Texture::Texels keyed = texture;
    for (uint32_t k = 0; k < 16; k += 3) keyed.texels[k] |= 0xFF000000u;  // cut out
    keyed.has_transparent = true;
    const uint16_t fog = rgb565(90, 120, 200);

    auto draw = [&](const scene::Texture::Texels& tx, bool bilinear, float fog_end, std::vector<uint16_t>& pixels,
                    std::vector<uint16_t>& depth, uint32_t serial) {
        const RasterTarget t = fogged_target(pixels, depth, W, H, background, 10, fog_end, serial);
        RasterFace face;
        face.texture = &tx;
        face.bilinear = bilinear;
        auto corner = [](float x, float y, float u, float v) {
            ScreenVertex c{};
            c.x = x, c.y = y, c.z = 100, c.invz = 0.01f, c.u = u, c.v = v;
            c.r = c.g = c.b = 255;
            return c;
        };
        const ScreenVertex quad[4] = {corner(0, 0, 0, 0), corner(W, 0, 1, 0), corner(W, H, 1, 1), corner(0, H, 0, 1)};
        draw_polygon(t, face, quad, 4);
    };
    for (bool bilinear : {false, true}) {
        for (const auto* tx : {&texture, &keyed}) {
            SCOPED_TRACE(std::string(bilinear ? "bilinear" : "nearest") + (tx == &keyed ? ", keyed" : ""));
            std::vector<uint16_t> fogged, fogged_depth, clear, clear_depth, alone, alone_depth;
            draw(*tx, bilinear, 50, fogged, fogged_depth, 7);
            // The next target's fog, under a serial of its own, is its own.
            draw(*tx, bilinear, 1000, clear, clear_depth, 8);
            draw(*tx, bilinear, 1000, alone, alone_depth, 0);
            ASSERT_EQ(clear, alone);
            int cut = 0;
            for (size_t i = 0; i < fogged.size(); ++i) {
                const bool cut_out = clear[i] == background;
                cut += cut_out;
                ASSERT_EQ(fogged[i], cut_out ? background : fog) << "pixel " << i;
                ASSERT_EQ(fogged_depth[i], clear_depth[i]) << "pixel " << i;
            }
            if (tx == &keyed) EXPECT_GT(cut, W * H / 8) << "the key should cut out some of the face";
            else EXPECT_EQ(cut, 0);
        }
    }
}

class RasterFilterTest : public scene_test::SceneFixture {};

// A 2 x 2 texture stretched over most of the view: nearest sampling shows
// only its texels' colours in four blocks; linear quality shades between
// them. A keyed texel keeps a hard edge either way: the same pixels show
// what is behind, and no drawn pixel takes any of the key's colour.
TEST_F(RasterFilterTest, LinearQualityFiltersBetweenTexelsAndKeyedTexelsKeepHardEdges) {
    struct Case {
        const char* what;
        bool keyed;
    } cases[] = {{"plain", false}, {"keyed", true}};
    for (const Case& c : cases) {
        std::set<int> behind_nearest;
        for (scene::TextureQuality q : {scene::TextureQuality::nearest, scene::TextureQuality::linear}) {
            ASSERT_EQ(device->set_texture_quality(q), scene::ok);
            uint32_t key = 0x000000, a = 0xFF0000, b = 0x00FF00;
            scene::Texture* t = texture(2, 2, {c.keyed ? key : b, a, a, c.keyed ? a : b});
            if (c.keyed) {
                ASSERT_EQ(t->set_decal_transparency(true), scene::ok);
            }
            const scene::Vector at[4] = {{-4, 3, 10}, {4, 3, 10}, {4, -3, 10}, {-4, -3, 10}};
            scene::MeshBuilder* m = textured_quad(root, at, 1, t);
            m->set_quality(scene::quality::unlit_flat);
            t->release();
            scene::Frame* front = hang(m);
            scene::Frame* back = hang(square(20, 20, 0xFF0000FF));  // blue behind
            render();
            ASSERT_EQ(world->delete_child(front), scene::ok);
            ASSERT_EQ(world->delete_child(back), scene::ok);
            std::set<uint16_t> colours;
            std::set<int> behind;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    uint16_t p = memory.at(x, y);
                    if (p == rgb565(0, 0, 255)) behind.insert(y * W + x);
                    else colours.insert(p);
                }
            bool linear = q == scene::TextureQuality::linear;
            if (!c.keyed) {
                if (linear) {
                    EXPECT_GT(colours.size(), 8u) << c.what << ": filtered shades between red and green";
                } else {
                    EXPECT_EQ(colours.size(), 2u) << c.what << ": nearest texels only";
                }
            } else {
                EXPECT_EQ(colours, std::set<uint16_t>{rgb565(255, 0, 0)}) << c.what << (linear ? " linear" : " nearest");
                if (!linear) {
                    behind_nearest = behind;
                } else {
                    EXPECT_EQ(behind, behind_nearest) << c.what << ": the cut-out's edge moved under filtering";
                }
            }
        }
    }
}

}  // namespace

// Whether a polygon between two rows may draw in a target's strips, against
// a look at every row: for strips past the first 64, targets drawing every
// strip or none, and rows far off or not a number.
TEST(RasterThreads, TheStripTestAgreesWithALookAtEveryRow) {
    using namespace scene::detail;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> period_of(1, 20), row(0, 1600), shift_of(3, 5);
    std::uniform_real_distribution<float> at(-40, 1700), height(0, 60);
    const float odd_rows[] = {std::nanf(""), -3e6f, 2e7f};
    int touching = 0, missing = 0;
    for (int n = 0; n < 3000; ++n) {
        RasterTarget t;
        t.band_shift = shift_of(rng);
        t.strip_period = period_of(rng);
        t.strip_mask = n % 7 == 0 ? 0 : std::uniform_int_distribution<uint64_t>()(rng);
        t.clip_y0 = row(rng) / 4, t.clip_y1 = t.clip_y0 + row(rng);
        float top = at(rng), bottom = top + height(rng);
        if (n % 50 == 0) top = odd_rows[n / 50 % 3];
        if (n % 70 == 0) bottom = odd_rows[n / 70 % 3];
        int32_t first = t.clip_y0, end = t.clip_y1;
        if (top >= -1.0e6f && bottom <= 1.0e6f) {
            first = std::max(first, int32_t(top) - 2);
            end = std::min(end, int32_t(bottom) + 2);
        }
        bool want = false;
        for (int32_t y = first; y < end && !want; ++y)
            want = t.strip_period == 1 || ((t.strip_mask >> ((y >> t.band_shift) % t.strip_period)) & 1) != 0;
        EXPECT_EQ(StripTest(t).touches(top, bottom), want)
            << "rows " << top << " to " << bottom << ", clip " << t.clip_y0 << " to " << t.clip_y1 << ", period "
            << t.strip_period << ", mask " << t.strip_mask << ", shift " << t.band_shift;
        (want ? touching : missing) += 1;
    }
    EXPECT_GT(touching, 500);
    EXPECT_GT(missing, 500);
}

// Threads sharing out a render's strips pass over whole groups of faces at
// once: what a group's rows say must hold for every face within them, and
// each face counts as drawn in exactly one thread.
TEST(RasterThreads, AGroupsStripTestsHoldForEveryFaceInIt) {
    using namespace scene::detail;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> period_of(2, 20), row(0, 900), threads_of(2, 4);
    std::uniform_real_distribution<float> at(-80, 1000), height(0, 200), unit(0, 1);
    int passed_over = 0, held = 0;
    for (int n = 0; n < 2000; ++n) {
        // The period's strips dealt out to the threads in turn, as a render does.
        const int period = period_of(rng), threads = std::min(threads_of(rng), period);
        std::vector<RasterTarget> targets(static_cast<size_t>(threads));
        const int32_t clip_y0 = row(rng) / 4, clip_y1 = clip_y0 + (n % 97 == 0 ? 0 : row(rng));
        for (int k = 0; k < threads; ++k) {
            RasterTarget& t = targets[size_t(k)];
            t.band_shift = 4, t.strip_period = period, t.strip_mask = 0;
            for (int s = period * k / threads; s < period * (k + 1) / threads; ++s) t.strip_mask |= uint64_t(1) << s;
            t.clip_y0 = clip_y0, t.clip_y1 = clip_y1;
        }
        const float top = at(rng), bottom = top + height(rng);
        // Whether a target draws a row whose pixel centres lie between two heights.
        auto draws_between = [&](const RasterTarget& t, float from, float to) {
            const int32_t first = std::max(clip_y0, int32_t(std::ceil(from - 0.5f)));
            for (int32_t y = first; y < clip_y1 && float(y) + 0.5f <= to; ++y)
                if ((t.strip_mask >> ((y >> t.band_shift) % t.strip_period)) & 1) return true;
            return false;
        };
        // Faces within the group's rows, up to a rounding's worth past them.
        for (int f = 0; f < 8; ++f) {
            float face_top = top - 0.01f + (bottom - top) * unit(rng) * unit(rng);
            float face_bottom = face_top + (bottom + 0.01f - face_top) * unit(rng);
            if (f == 0) face_top = top - 0.01f;                   // at the group's top
            if (f == 1) face_top = face_bottom = bottom + 0.01f;  // and at its bottom
            int counting = 0;
            for (const RasterTarget& t : targets) {
                const StripTest test(t);
                const bool counts = test.counts(face_top);
                counting += counts;
                if (test.misses(top, bottom)) {
                    EXPECT_FALSE(draws_between(t, face_top, face_bottom) || counts)
                        << "a group passed over between rows " << top << " and " << bottom << " holds a face at "
                        << face_top << " to " << face_bottom << " for this thread, clip " << clip_y0 << " to "
                        << clip_y1;
                    ++passed_over;
                }
                if (test.holds(top, bottom)) {
                    EXPECT_TRUE(counts) << "rows " << top << " to " << bottom << ", face at " << face_top;
                    for (const RasterTarget& other : targets) {
                        if (other.strip_mask == t.strip_mask) continue;
                        EXPECT_FALSE(draws_between(other, face_top, face_bottom))
                            << "a group held by one thread has a face another draws: rows " << top << " to " << bottom
                            << ", face at " << face_top << " to " << face_bottom;
                    }
                    ++held;
                }
            }
            EXPECT_EQ(counting, 1) << "face at " << face_top << ", clip " << clip_y0 << " to " << clip_y1;
        }
    }
    EXPECT_GT(passed_over, 2000);
    EXPECT_GT(held, 2000);
}

// A thread passes over an unclipped face whose rows miss its strips, judged
// without a row to spare: the rasterizer must draw no pixel of such a face
// there. Thin faces near the strips' edges, at and between pixel centres.
TEST(RasterThreads, AFaceThatMissesAThreadsStripsDrawsNothingInThem) {
    using namespace scene::detail;
    const int W = 64, H = 96;
    std::vector<uint16_t> pixels(size_t(W) * H), depth(size_t(W) * H);
    RasterTarget t;
    t.pixels = pixels.data(), t.pitch = W;
    t.depth = depth.data(), t.depth_pitch = W;
    t.clip_y0 = 3, t.clip_x1 = W, t.clip_y1 = H - 5;
    t.depth_scale = 65535.0f / 299;
    t.band_shift = 3, t.strip_period = 4, t.strip_mask = 0b0101;
    const StripTest test(t);
    RasterFace face;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x_of(-4, W + 4), across(0.5f, 30), row(-2, H + 2), part(0, 1);
    int passed_over = 0;
    for (int n = 0; n < 4000; ++n) {
        // Corners on or near a pixel centre or a strip's edge, now and then.
        float top = row(rng), height = part(rng) * (n % 3 == 0 ? 12 : 3);
        if (n % 4 == 0) top = std::round(top) + (n % 8 == 0 ? 0.5f : 0.0f);
        const float x = x_of(rng), y[3] = {top, top + height * part(rng), top + height};
        ScreenVertex v[3] = {};
        for (int k = 0; k < 3; ++k) v[k].z = 10, v[k].invz = 0.1f, v[k].y = y[k], v[k].r = 255;
        v[0].x = x, v[1].x = x + across(rng), v[2].x = x + across(rng) * (part(rng) - 0.5f);
        if (test.draws_in(top, top + height)) continue;
        ++passed_over;
        pixels.assign(pixels.size(), 0), depth.assign(depth.size(), 0xFFFF);
        RasterTarget every = t;
        every.strip_period = 1;
        draw_polygon(every, face, v, 3);  // in every strip, to find the rows it reaches
        for (int yy = 0; yy < H; ++yy)
            for (int xx = 0; xx < W; ++xx)
                if (pixels[size_t(yy * W + xx)] != 0 && ((t.strip_mask >> ((yy >> 3) % 4)) & 1)) {
                    ADD_FAILURE() << "a face from row " << top << " to " << top + height << " draws row " << yy
                                  << ", in a strip of the thread that passed it over";
                    yy = H;
                    break;
                }
    }
    EXPECT_GT(passed_over, 1000);
}
