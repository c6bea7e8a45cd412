// The rasterizer through the viewport: small scenes rendered into memory and
// read back pixel by pixel. The camera sits at the origin looking along +z;
// the 64x48 viewport's field of 0.5 makes one unit at distance 1 span 64
// pixels, so the view's centre is pixel (32, 24).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "scene/image_file.h"
#include "scene/render.h"
#include "scene_fixture.h"

namespace {

using scene_test::blue_of;
using scene_test::green_of;
using scene_test::red_of;
using scene_test::rgb565;

class RenderTest : public scene_test::SceneFixture {
protected:
    scene::Light* light(scene::LightType type, float r, float g, float b, scene::Frame* where) {
        scene::Light* l = nullptr;
        EXPECT_EQ(root->create_light_rgb(type, r, g, b, l), scene::ok);
        EXPECT_EQ(where->add_light(l), scene::ok);
        l->release();
        return l;
    }
    // A cube of corners +-half with an unlit colour or, lit, the outward
    // normal of each face; each face is clockwise seen from outside, or from
    // inside for a `dome` around whoever stands in it.
    scene::MeshBuilder* cube(float half, scene::Quality quality, bool dome = false, scene::Color color = 0xFFFFFFFF) {
        scene::MeshBuilder* m = nullptr;
        EXPECT_EQ(root->create_mesh_builder(m), scene::ok);
        for (int i = 0; i < 8; ++i) m->add_vertex({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
        struct Side {
            scene::Vector normal;
            uint32_t corners[4];
        } sides[] = {{{-1, 0, 0}, {4, 6, 2, 0}}, {{1, 0, 0}, {3, 7, 5, 1}}, {{0, -1, 0}, {1, 5, 4, 0}},
                     {{0, 1, 0}, {6, 7, 3, 2}},  {{0, 0, -1}, {2, 3, 1, 0}}, {{0, 0, 1}, {5, 7, 6, 4}}};
        for (Side& s : sides) {
            if (dome) std::swap(s.corners[1], s.corners[3]);
            uint32_t n = m->add_normal(s.normal);
            uint32_t normals[4] = {n, n, n, n};
            EXPECT_EQ(m->add_face(s.corners, 4, normals), scene::ok);
        }
        m->set_color(color);
        m->set_quality(quality);
        return m;
    }
};

TEST_F(RenderTest, ClearFillsTheViewportWithTheSceneBackground) {
    ASSERT_EQ(world->set_scene_background(0x00FF8000), scene::ok);
    memory.depth.assign(memory.depth.size(), 0);
    ASSERT_EQ(viewport->clear(), scene::ok);
    EXPECT_EQ(memory.at(0, 0), rgb565(255, 128, 0));
    EXPECT_EQ(memory.at(63, 47), rgb565(255, 128, 0));
    EXPECT_EQ(memory.depth_at(10, 10), 0xFFFF);
}

TEST_F(RenderTest, DepthOnlyClearKeepsThePicture) {
    memory.pixels.assign(memory.pixels.size(), 0x1234);
    memory.depth.assign(memory.depth.size(), 7);
    ASSERT_EQ(viewport->clear_depth(0, 0, 640, 480), scene::ok);  // the game asks for the whole screen
    EXPECT_EQ(memory.at(5, 5), 0x1234);
    EXPECT_EQ(memory.depth_at(5, 5), 0xFFFF);
    EXPECT_EQ(memory.depth_at(63, 47), 0xFFFF);
}

TEST_F(RenderTest, UnlitFaceShowsItsColourOnlyWhereItLies) {
    hang(square(10, 1, 0xFFFF0000));  // +-1 at depth 10: +-6.4 pixels
    render();
    EXPECT_EQ(memory.at(32, 24), rgb565(255, 0, 0));
    EXPECT_EQ(memory.at(26, 18), rgb565(255, 0, 0));
    EXPECT_EQ(memory.at(24, 24), 0);
    EXPECT_EQ(memory.at(32, 32), 0);
    EXPECT_LT(memory.depth_at(32, 24), 0xFFFF);
    EXPECT_EQ(viewport->stats().faces_drawn, 1u);
}

TEST_F(RenderTest, LitFaceTakesAmbientAndDirectionalLight) {
    scene::MeshBuilder* m = square(10, 1, 0xFFFFFFFF);
    ASSERT_EQ(m->set_quality(scene::quality::gouraud), scene::ok);
    hang(m);
    light(scene::LightType::ambient, 0.25f, 0.25f, 0.25f, world);
    // A directional light shines along its frame's +z, straight onto the face.
    light(scene::LightType::directional, 0.5f, 0.25f, 0.0f, camera);
    render();
    uint16_t p = memory.at(32, 24);
    EXPECT_NEAR(red_of(p), 191, 8);   // 0.25 + 0.5
    EXPECT_NEAR(green_of(p), 128, 4);  // 0.25 + 0.25
    EXPECT_NEAR(blue_of(p), 64, 8);   // 0.25

    // Turned away, the directional light adds nothing.
    ASSERT_EQ(camera->set_orientation(world, 0, 0, 1, 0, 1, 0), scene::ok);
    scene::Frame* away = nullptr;
    ASSERT_EQ(root->create_frame(world, away), scene::ok);
    ASSERT_EQ(away->set_orientation(world, 0, 0, -1, 0, 1, 0), scene::ok);
    ASSERT_EQ(camera->delete_light(camera->lights()[0].get()), scene::ok);
    light(scene::LightType::directional, 1, 1, 1, away);
    away->release();
    render();
    EXPECT_NEAR(red_of(memory.at(32, 24)), 64, 8);
}

TEST_F(RenderTest, PointLightStopsAtItsRange) {
    scene::MeshBuilder* m = square(10, 1, 0xFFFFFFFF);
    ASSERT_EQ(m->set_quality(scene::quality::gouraud), scene::ok);
    hang(m);
    scene::Light* bulb = light(scene::LightType::point, 1, 1, 1, camera);  // at the eye, 10 away
    render();
    EXPECT_GT(red_of(memory.at(32, 24)), 240u);
    ASSERT_EQ(bulb->set_range(5), scene::ok);
    render();
    EXPECT_EQ(memory.at(32, 24), 0);
}

TEST_F(RenderTest, NearerFacesHideFartherOnesWhateverTheOrder) {
    for (bool near_first : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(new_scene());
        if (near_first) hang(square(5, 0.5f, 0xFF00FF00));
        hang(square(10, 2, 0xFFFF0000));
        if (!near_first) hang(square(5, 0.5f, 0xFF00FF00));
        render();
        EXPECT_EQ(memory.at(32, 24), rgb565(0, 255, 0)) << near_first;
        EXPECT_EQ(memory.at(32, 12), rgb565(255, 0, 0)) << near_first;
    }
}

TEST_F(RenderTest, BackFacesAreNotDrawn) {
    hang(polygon({{-1, -1, 10}, {1, -1, 10}, {1, 1, 10}, {-1, 1, 10}}, 0xFFFF0000));  // anticlockwise
    render();
    EXPECT_EQ(memory.at(32, 24), 0);
    EXPECT_EQ(viewport->stats().faces_drawn, 0u);
}

// A mesh's faces are looked at in runs: faces added to a mesh after it was
// drawn are drawn by the next render, past the runs it had.
TEST_F(RenderTest, FacesAddedAfterARenderAreDrawnByTheNext) {
    scene::MeshBuilder* m = nullptr;
    ASSERT_EQ(root->create_mesh_builder(m), scene::ok);
    // A band of 20 squares across the view at depth 10 (each about 3 pixels wide).
    for (int i = 0; i <= 20; ++i) {
        const float x = -4.5f + 0.45f * float(i);
        m->add_vertex({x, 1, 10});
        m->add_vertex({x, -1, 10});
    }
    auto add_squares = [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            const uint32_t top_left = 2 * i, bottom_left = top_left + 1, top_right = top_left + 2,
                           bottom_right = top_left + 3;
            ASSERT_EQ(m->add_face({top_left, top_right, bottom_right}), scene::ok);
            ASSERT_EQ(m->add_face({top_left, bottom_right, bottom_left}), scene::ok);
        }
    };
    add_squares(0, 10);
    m->set_quality(scene::quality::unlit_flat);
    m->set_color(0xFFFF0000);
    hang(m);  // the frame keeps it
    render();
    EXPECT_EQ(memory.at(8, 24), rgb565(255, 0, 0));
    EXPECT_EQ(memory.at(58, 24), 0);
    EXPECT_EQ(viewport->stats().faces_drawn, 20u);

    add_squares(10, 20);
    m->set_color(0xFF00FF00);
    render();
    EXPECT_EQ(memory.at(8, 24), rgb565(0, 255, 0));
    EXPECT_EQ(memory.at(58, 24), rgb565(0, 255, 0));
    EXPECT_EQ(viewport->stats().faces_drawn, 40u);
}

// A frame that mirrors its visuals turns every face's corners the other way
// round on screen; a closed mesh must still show its outside, lit from outside.
TEST_F(RenderTest, MirroredFramesShowTheOutsideOfAClosedMesh) {
    light(scene::LightType::ambient, 0.2f, 0.2f, 0.2f, world);
    light(scene::LightType::directional, 1, 1, 1, camera);  // along the view
    // The unit cube turned 45 degrees about y, 10 in front of the eye: two
    // faces meet in an edge pointing at the eye, each lit by cos 45 degrees.
    const float c = std::sqrt(0.5f);
    const scene::Matrix turn = scene::Matrix::from_rows({c, 0, -c}, {0, 1, 0}, {c, 0, c}, {0, 0, 10});
    struct Case {
        const char* what;
        scene::Vector scale;
        scene::Quality quality;
    } cases[] = {{"plain, Gouraud", {1, 1, 1}, scene::quality::gouraud},
                 {"mirrored in x, Gouraud", {-1, 1, 1}, scene::quality::gouraud},
                 {"mirrored in x, flat", {-1, 1, 1}, scene::quality::flat},
                 {"mirrored in z, flat", {1, 1, -1}, scene::quality::flat},
                 {"mirrored in y and z (a turn), Gouraud", {1, -1, -1}, scene::quality::gouraud}};
    // The depth value of the cube's centre: the outside faces in view lie
    // nearer, the inside of the far ones farther.
    const uint32_t centre_depth = uint32_t((10.0f - 1.0f) * 65535.0f / 999.0f);
    for (const Case& k : cases) {
        scene::Frame* f = hang(cube(1, k.quality));
        ASSERT_EQ(f->set_transform(scene::Matrix::scaling(k.scale) * turn), scene::ok);
        render();
        for (int x : {29, 35}) {  // one on each face meeting at the near edge
            uint16_t p = memory.at(x, 24);
            EXPECT_NEAR(red_of(p), (0.2 + std::sqrt(0.5)) * 255, 10) << k.what << ", x " << x;
            EXPECT_LT(memory.depth_at(x, 24), centre_depth) << k.what << ", x " << x;
        }
        EXPECT_EQ(viewport->stats().faces_drawn, 2u) << k.what;  // top and bottom show the eye their backs
        ASSERT_EQ(world->delete_child(f), scene::ok);
    }
}

// Corners that share a normal, or repeat one by value, share their lighting
// only as far as everything else their colours depend on is the same too.
TEST_F(RenderTest, CornersSharingANormalKeepTheirOwnColoursAndLight) {
    // A square at depth 10 split into two triangles, every corner with one
    // normal (facing the eye): left corners red and right ones green, or all
    // white; `apart` gives each triangle corners and normals of its own.
    auto square_of_one_normal = [&](float half, bool coloured, bool apart) {
        scene::MeshBuilder* m = nullptr;
        EXPECT_EQ(root->create_mesh_builder(m), scene::ok);
        const scene::Vector corners[4] = {{-half, 1, 10}, {half, 1, 10}, {half, -1, 10}, {-half, -1, 10}};
        const uint32_t triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
        uint32_t shared[4], normal = m->add_normal({0, 0, -1});
        for (int i = 0; i < 4; ++i) shared[i] = m->add_vertex(corners[i]);
        for (const auto& t : triangles) {
            uint32_t v[3], n[3];
            for (int k = 0; k < 3; ++k) {
                v[k] = apart ? m->add_vertex(corners[t[k]]) : shared[t[k]];
                n[k] = apart ? m->add_normal({0, 0, -1}) : normal;
            }
            EXPECT_EQ(m->add_face(v, 3, n), scene::ok);
        }
        if (coloured)
            for (uint32_t i = 0; i < m->vertex_count(); ++i)
                m->set_vertex_color(i, m->positions()[i].x < 0 ? 0xFFFF0000 : 0xFF00FF00);
        m->set_quality(scene::quality::gouraud);
        return m;
    };
    struct Case {
        const char* what;
        bool apart, point_light;
    } cases[] = {{"vertex colours, shared corners", false, false},
                 {"vertex colours, corners apart", true, false},
                 {"a point light, shared corners", false, true},
                 {"a point light, corners apart", true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NO_FATAL_FAILURE(new_scene());
        if (k.point_light) {
            // A bulb a unit before the square's left end that reaches 4 units:
            // the left corners get 0.7 of it, the right ones 8 units away none.
            hang(square_of_one_normal(4, false, k.apart));
            scene::Frame* bulb = nullptr;
            ASSERT_EQ(root->create_frame(world, bulb), scene::ok);
            ASSERT_EQ(bulb->set_position(world, -4, 0, 9), scene::ok);
            light(scene::LightType::point, 1, 1, 1, bulb)->set_range(4);
            bulb->release();
            render();
            EXPECT_GT(red_of(memory.at(8, 24)), 150u);  // near the left end
            EXPECT_LT(red_of(memory.at(56, 24)), 30u);  // near the right end
        } else {
            hang(square_of_one_normal(1, true, k.apart));
            light(scene::LightType::ambient, 1, 1, 1, world);
            render();
            uint16_t left = memory.at(27, 24), right = memory.at(37, 24);  // near either end
            EXPECT_GT(red_of(left), green_of(left) + 150);
            EXPECT_GT(green_of(right), red_of(right) + 150);
        }
    }
}

// Lit colours may be kept from one render to the next: after each change a
// viewport that drew every earlier frame draws what a new one draws. One
// mesh, a cube whose corners' normals point away from its centre, hangs
// under two frames turned differently.
TEST_F(RenderTest, LitColoursFollowEveryChangeBetweenRenders) {
    scene::MeshBuilder* box = nullptr;
    ASSERT_EQ(root->create_mesh_builder(box), scene::ok);
    for (int i = 0; i < 8; ++i) {
        const scene::Vector corner{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f};
        box->add_vertex(corner);
        box->add_normal(scene::normalize(corner));
    }
    const uint32_t sides[6][4] = {{4, 6, 2, 0}, {3, 7, 5, 1}, {1, 5, 4, 0}, {6, 7, 3, 2}, {2, 3, 1, 0}, {5, 7, 6, 4}};
    for (const auto& side : sides) ASSERT_EQ(box->add_face(side, 4, side), scene::ok);
    box->set_quality(scene::quality::gouraud);
    scene::Material* glow = nullptr;
    ASSERT_EQ(root->create_material(0, glow), scene::ok);
    ASSERT_EQ(box->set_material(glow), scene::ok);
    box->add_ref();  // kept for the changes; both frames hold it too
    scene::Frame* left = hang(box);
    box->add_ref();
    scene::Frame* right = hang(box);
    ASSERT_EQ(left->set_position(world, -1.6f, 0, 7), scene::ok);
    ASSERT_EQ(left->set_orientation(world, 0.5f, 0.3f, 1, 0, 1, 0), scene::ok);
    ASSERT_EQ(right->set_position(world, 1.6f, 0, 7), scene::ok);
    ASSERT_EQ(right->set_orientation(world, -0.4f, -0.2f, 1, 0, 1, 0), scene::ok);
    scene::Light* ambient = light(scene::LightType::ambient, 0.2f, 0.2f, 0.2f, world);
    scene::Frame* sun_frame = nullptr;
    ASSERT_EQ(root->create_frame(world, sun_frame), scene::ok);
    ASSERT_EQ(sun_frame->set_orientation(world, 1, -1, 1, 0, 1, 0), scene::ok);
    scene::Light* sun = light(scene::LightType::directional, 0.8f, 0.8f, 0.8f, sun_frame);

    struct Change {
        const char* what;
        std::function<void()> make;
        bool lighting;  // the picture's colours change, not only where the cubes lie
    } changes[] = {
        {"nothing", [] {}, false},
        {"the camera moves", [&] { camera->set_position(world, 0.4f, 0.3f, -1); }, false},
        {"the sun turns", [&] { sun_frame->set_orientation(world, -1, -0.5f, 1, 0, 1, 0); }, true},
        {"the sun's colour", [&] { sun->set_color_rgb(0.3f, 0.9f, 0.5f); }, true},
        {"the ambient light", [&] { ambient->set_color_rgb(0.5f, 0.1f, 0.1f); }, true},
        {"a cube's frame turns", [&] { left->set_orientation(world, 0.1f, 0.6f, 1, 0, 1, 0); }, false},
        {"the mesh is stretched", [&] { box->scale(1, 2, 0.5f); }, false},  // its normals too
        {"the material glows", [&] { glow->set_emissive(0.3f, 0, 0); }, true},
        {"the mesh's colour", [&] { box->set_color(0xFF80FF40); }, true},
    };
    std::vector<uint16_t> before;
    render();
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        before = memory.pixels;
        c.make();
        render();
        const std::vector<uint16_t> kept = memory.pixels;
        scene::Viewport* fresh = nullptr;
        ASSERT_EQ(root->create_viewport(device, camera, 0, 0, W, H, fresh), scene::ok);
        ASSERT_EQ(fresh->set_back(1000), scene::ok);
        ASSERT_EQ(fresh->clear(), scene::ok);
        ASSERT_EQ(fresh->render(world), scene::ok);
        fresh->release();
        EXPECT_TRUE(kept == memory.pixels);
        if (c.lighting) {
            EXPECT_FALSE(kept == before);
        }
    }
    sun_frame->release();
    glow->release();
    box->release();
}

// A sky dome holds the eye; whenever it is drawn, what stands inside it
// shows in front of it, and a face blended as it comes shows the sky through it.
TEST_F(RenderTest, ASkyDomeAroundTheEyeStaysBehindWhatItHolds) {
    hang(cube(100, scene::quality::unlit_flat, true, 0xFF0000FF));   // the sky, blue
    hang(square(10, 1, scene::create_color_rgba(1, 1, 1, 0.5f)));     // half white, in the middle
    scene::Frame* f = hang(square(30, 1.5f, 0xFFFF0000));               // red, to the left
    ASSERT_EQ(f->set_position(world, -6, 0, 0), scene::ok);
    const uint32_t blended = scene::render_mode::blended_transparency;
    struct Case {
        const char* what;
        uint32_t mode;
    } cases[] = {{"sorted transparency", blended | scene::render_mode::sorted_transparency},
                 {"blended as they come", blended},
                 {"no blending", 0}};
    for (const Case& k : cases) {
        ASSERT_EQ(device->set_render_mode(k.mode), scene::ok);
        render();
        EXPECT_EQ(memory.at(2, 2), rgb565(0, 0, 255)) << k.what;
        EXPECT_EQ(memory.at(19, 24), rgb565(255, 0, 0)) << k.what;
        uint16_t middle = memory.at(32, 24);
        if (k.mode) {
            EXPECT_NEAR(red_of(middle), 128, 8) << k.what;
            EXPECT_EQ(blue_of(middle), 248u) << k.what;
        } else {
            EXPECT_EQ(middle, rgb565(255, 255, 255)) << k.what;
        }
    }
}

TEST_F(RenderTest, FacesCrossingTheNearPlaneAreCutThere) {
    // A floor from behind the eye to depth 20, one unit below it.
    hang(polygon({{-4, -1, -5}, {-4, -1, 20}, {4, -1, 20}, {4, -1, -5}}, 0xFF0000FF));
    render();
    EXPECT_EQ(memory.at(32, 47), rgb565(0, 0, 255));  // the floor runs to the bottom edge
    EXPECT_EQ(memory.at(32, 20), 0);                    // nothing above the horizon
    // Wholly behind the eye: nothing, and nothing past the back plane either.
    hang(square(-5, 3, 0xFFFFFFFF));
    hang(square(2000, 500, 0xFFFFFFFF));
    memory.pixels.assign(memory.pixels.size(), 0);
    render();
    EXPECT_EQ(memory.at(32, 20), 0);
    EXPECT_EQ(viewport->stats().visuals_culled, 2u);
}

// A mesh's positions go into view space a few at a time: every position,
// wherever it falls among those few and however many there are, must get
// the numbers transform_point and outcode give it alone, on each side of
// every clip plane.
TEST(RenderPositions, AFewAtATimeGiveWhatOneAtATimeGives) {
    using namespace scene;
    Matrix mv = Matrix::from_rows({0.8f, 0.1f, -0.6f}, {-0.2f, 0.97f, 0.05f}, {0.6f, 0.2f, 0.77f}, {15, -40, 220});
    const detail::ClipPlanes planes{1, 1300, 320, 384, 239};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> at(-2500, 2500);
    std::vector<Vector> positions;
    for (int k = 0; k < 400; ++k) positions.push_back({at(rng), at(rng), at(rng)});
    // And some about the eye, either side of the front plane.
    const Matrix back_to_world = inverse(mv);
    std::uniform_real_distribution<float> near(-3, 3);
    for (int k = 0; k < 100; ++k) positions.push_back(transform_point({near(rng), near(rng), near(rng)}, back_to_world));
    unsigned planes_seen = 0;
    for (size_t count : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(5), size_t(7), size_t(8), size_t(11),
                         positions.size()}) {
        for (size_t from : {size_t(0), size_t(1), size_t(2)}) {
            if (from + count > positions.size()) continue;
            std::vector<Vector> out(count + 1, Vector{-7, -7, -7});
            std::vector<uint8_t> codes(count + 1, 0xAA);
            detail::to_view(positions.data() + from, count, mv, planes, out.data(), codes.data());
            for (size_t k = 0; k < count; ++k) {
                const Vector want = transform_point(positions[from + k], mv);
                ASSERT_EQ(std::memcmp(&out[k], &want, sizeof want), 0) << count << " from " << from << ", " << k;
                ASSERT_EQ(codes[k], detail::outcode(want, planes)) << count << " from " << from << ", " << k;
                planes_seen |= codes[k];
            }
            EXPECT_EQ(codes[count], 0xAA) << "nothing past the last";
            EXPECT_EQ(out[count].x, -7) << "nothing past the last";
            detail::to_view(positions.data() + from, count, mv, planes, out.data(), nullptr);  // no codes asked for
        }
    }
    EXPECT_EQ(planes_seen, 63u) << "positions outside each of the six planes";
}

TEST_F(RenderTest, NothingIsDrawnOutsideTheViewportRectangle) {
    viewport->release();
    ASSERT_EQ(root->create_viewport(device, camera, 8, 6, 32, 24, viewport), scene::ok);
    ASSERT_EQ(viewport->set_back(1000), scene::ok);
    memory.pixels.assign(memory.pixels.size(), 0x5555);
    hang(square(2, 50, 0xFFFFFFFF));  // far larger than the view
    ASSERT_EQ(viewport->clear_depth(0, 0, W, H), scene::ok);
    ASSERT_EQ(viewport->render(world), scene::ok);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool inside = x >= 8 && x < 40 && y >= 6 && y < 30;
            ASSERT_EQ(memory.at(x, y), inside ? 0xFFFF : 0x5555) << x << "," << y;
        }
    EXPECT_EQ(root->create_viewport(device, camera, 40, 0, 32, 24, viewport), scene::err::bad_value);
}

TEST_F(RenderTest, DecalTransparentTexelsLeaveWhatIsBehind) {
    scene::Texture* t = texture(2, 2, {0x212100, 0x00FF00, 0x00FF00, 0x00FF00});
    ASSERT_EQ(t->set_decal_transparency(true), scene::ok);
    ASSERT_EQ(t->set_decal_transparent_color(scene::create_color_rgb(0.12941177f, 0.12941177f, 0)), scene::ok);
    scene::MeshBuilder* m = nullptr;
    ASSERT_EQ(root->create_mesh_builder(m), scene::ok);
    uint32_t a = m->add_vertex({-1, 1, 10}, 0, 0), b = m->add_vertex({1, 1, 10}, 1, 0);
    uint32_t c = m->add_vertex({1, -1, 10}, 1, 1), d = m->add_vertex({-1, -1, 10}, 0, 1);
    ASSERT_EQ(m->add_face({a, b, c, d}), scene::ok);
    ASSERT_EQ(m->set_texture(t), scene::ok);
    ASSERT_EQ(m->set_quality(scene::quality::unlit_flat), scene::ok);
    t->release();
    hang(m);
    hang(square(20, 5, 0xFFFF0000));
    render();
    EXPECT_EQ(memory.at(29, 21), rgb565(255, 0, 0));  // top left texel: the red behind
    EXPECT_EQ(memory.at(35, 21), rgb565(0, 255, 0));
    EXPECT_EQ(memory.at(29, 27), rgb565(0, 255, 0));
}

TEST_F(RenderTest, PerspectiveCorrectTexturesFollowDepth) {
    // A floor half a unit down from depth 2 to 20; the texture's top row (red)
    // lies on its far half, the bottom row (green) on its near half. Row 29
    // sees the floor at depth 5.8: well inside the near half, yet above the
    // middle of the floor on screen, where a flat mapping puts the change.
    for (bool perspective : {true, false}) {
        scene::MeshBuilder* m = nullptr;
        ASSERT_EQ(root->create_mesh_builder(m), scene::ok);
        uint32_t a = m->add_vertex({-1, -0.5f, 20}, 0, 0), b = m->add_vertex({1, -0.5f, 20}, 1, 0);
        uint32_t c = m->add_vertex({1, -0.5f, 2}, 1, 1), d = m->add_vertex({-1, -0.5f, 2}, 0, 1);
        ASSERT_EQ(m->add_face({a, b, c, d}), scene::ok);
        scene::Texture* t = texture(1, 2, {0xFF0000, 0x00FF00});
        ASSERT_EQ(m->set_texture(t), scene::ok);
        t->release();
        ASSERT_EQ(m->set_quality(scene::quality::unlit_flat), scene::ok);
        ASSERT_EQ(m->set_perspective(perspective), scene::ok);
        scene::Frame* f = hang(m);
        render();
        EXPECT_EQ(memory.at(32, 29), perspective ? rgb565(0, 255, 0) : rgb565(255, 0, 0)) << perspective;
        ASSERT_EQ(world->delete_child(f), scene::ok);
    }
}

TEST_F(RenderTest, FogTakesTheFogColourAtTheFarEnd) {
    hang(square(50, 10, 0xFFFFFFFF));
    hang(square(5, 0.2f, 0xFFFFFFFF));
    ASSERT_EQ(world->set_scene_fog_enable(true), scene::ok);
    ASSERT_EQ(world->set_scene_fog_color(0x000000FF), scene::ok);
    struct Case {
        const char* what;
        bool table;
    } cases[] = {{"vertex fog", false}, {"table fog", true}};
    for (const Case& c : cases) {
        if (c.table) {
            ASSERT_EQ(world->set_scene_fog_params(10000, 10001, 0), scene::ok);  // as the game sets it
            ASSERT_EQ(device->set_table_fog(0, 40), scene::ok);
        } else {
            ASSERT_EQ(world->set_scene_fog_params(0, 40, 1), scene::ok);
        }
        render();
        EXPECT_EQ(memory.at(22, 14), rgb565(0, 0, 255)) << c.what;  // the far square, past the end
        uint16_t near = memory.at(32, 24);                           // the near one, an eighth fogged
        EXPECT_NEAR(red_of(near), 223, 12) << c.what;
        EXPECT_EQ(blue_of(near), 248u) << c.what;
    }
}

TEST_F(RenderTest, BlendedFacesMixWithWhatIsBehindAndComeAfterTheOpaqueOnes) {
    ASSERT_EQ(device->set_render_mode(scene::render_mode::blended_transparency | scene::render_mode::sorted_transparency),
              scene::ok);
    hang(square(5, 1, scene::create_color_rgba(1, 1, 1, 0.5f)));  // in front, hung first
    hang(square(10, 1, 0xFFFF0000));
    render();
    uint16_t p = memory.at(32, 24);
    EXPECT_NEAR(red_of(p), 255, 8);
    EXPECT_NEAR(green_of(p), 128, 8);
    EXPECT_EQ(viewport->stats().transparent_faces, 1u);

    ASSERT_EQ(device->set_render_mode(0), scene::ok);  // no blending: drawn solid
    render();
    EXPECT_EQ(memory.at(32, 24), rgb565(255, 255, 255));
}

class SoftwareRenderTest : public RenderTest {
protected:
    void SetUp() override { make(scene::software_device_id); }
};

TEST_F(SoftwareRenderTest, MonoModelLightsByIntensityWithoutFogOrBlending) {
    EXPECT_EQ(device->color_model(), scene::color_model::mono);
    scene::MeshBuilder* m = square(10, 1, 0xFFFFFFFF);
    ASSERT_EQ(m->set_quality(scene::quality::gouraud), scene::ok);
    hang(m);
    light(scene::LightType::directional, 0.9f, 0, 0, camera);
    ASSERT_EQ(world->set_scene_fog_enable(true), scene::ok);
    ASSERT_EQ(world->set_scene_fog_params(0, 1, 1), scene::ok);
    ASSERT_EQ(device->set_render_mode(scene::render_mode::blended_transparency), scene::ok);
    hang(square(5, 0.2f, scene::create_color_rgba(0, 1, 0, 0.5f)));
    render();
    uint16_t p = memory.at(32, 20);
    EXPECT_EQ(red_of(p), blue_of(p));  // a red light gives grey: a third of its strength
    EXPECT_NEAR(red_of(p), 74, 8);
    EXPECT_EQ(memory.at(32, 24), rgb565(0, 255, 0));  // no blending on this device
}

TEST_F(RenderTest, ATargetWithoutPixelsFailsTheRender) {
    scene::Device* broken = nullptr;
    bool gone = false;
    ASSERT_EQ(root->create_device(0, [&] { return gone ? scene::RenderTarget{} : memory.target(); }, broken),
              scene::ok);
    scene::Viewport* v = nullptr;
    ASSERT_EQ(root->create_viewport(broken, camera, 0, 0, W, H, v), scene::ok);
    gone = true;
    EXPECT_EQ(v->render(world), scene::err::bad_device);
    EXPECT_EQ(v->clear(), scene::err::bad_device);
    // A target smaller than the viewport now: nothing is written past it.
    gone = false;
    ASSERT_EQ(world->set_scene_background(0xFFFFFF), scene::ok);
    hang(square(2, 50, 0xFFFF0000));
    ASSERT_EQ(v->set_back(1000), scene::ok);
    memory = scene_test::MemoryTarget(16, 8);
    EXPECT_EQ(v->clear(), scene::ok);
    EXPECT_EQ(v->render(world), scene::ok);
    EXPECT_EQ(memory.at(15, 7), scene_test::rgb565(255, 0, 0));
    EXPECT_EQ(v->clear_depth(40, 0, 60, 8), scene::ok);  // beside the target
    v->release();
    broken->release();
    EXPECT_EQ(root->create_device(0, [] { return scene::RenderTarget{}; }, broken), scene::err::bad_device);
    EXPECT_EQ(root->create_device(7, [&] { return memory.target(); }, broken), scene::err::bad_value);
}

TEST(SceneDevices, ListHardwareAndSoftwareUnlessHidden) {
    auto all = scene::enumerate_devices(false);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_STREQ(all[0].name, "hardware");
    EXPECT_EQ(all[0].hardware.color_model, scene::color_model::rgb);
    EXPECT_TRUE(all[0].hardware.depth_bit_depths & scene::bit_depth::b16);
    EXPECT_TRUE(all[0].hardware.raster_caps & scene::raster_caps::fog_table);
    EXPECT_TRUE(all[0].hardware.shade_caps & scene::shade_caps::alpha_gouraud_blend);
    EXPECT_EQ(all[0].software.color_model, 0u);
    EXPECT_EQ(all[1].software.color_model, scene::color_model::mono);
    EXPECT_EQ(all[1].software.raster_caps, 0u);
    auto soft = scene::enumerate_devices(true);
    ASSERT_EQ(soft.size(), 1u);
    EXPECT_EQ(soft[0].id, scene::software_device_id);
}

}  // namespace
