// Helpers for the scene tests: a render target in plain memory, a small
// scene around it, and temporary files.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "scene/image_file.h"
#include "scene/scene.h"

namespace scene_test {

// A 5-6-5 picture with its depth buffer.
struct MemoryTarget {
    int32_t width, height;
    std::vector<uint16_t> pixels, depth;

    MemoryTarget(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * h, 0), depth(size_t(w) * h, 0xFFFF) {}
    scene::RenderTarget target() {
        return {pixels.data(), width * 2, width, height, depth.data(), width * 2};
    }
    uint16_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
    uint16_t depth_at(int32_t x, int32_t y) const { return depth[size_t(y) * width + x]; }
};

constexpr uint16_t rgb565(uint32_t r, uint32_t g, uint32_t b) {
    return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}
inline uint32_t red_of(uint16_t p) { return (p >> 11) << 3; }
inline uint32_t green_of(uint16_t p) { return ((p >> 5) & 63) << 2; }
inline uint32_t blue_of(uint16_t p) { return (p & 31) << 3; }

// A texture of w x h texels (0x00RRGGBB, rows from the top).
inline scene::Texture* make_texture(scene::Root* root, int32_t w, int32_t h, std::vector<uint32_t> texels) {
    scene::Texture* t = nullptr;
    EXPECT_EQ(root->create_texture(scene::Image{w, h, std::move(texels)}, t), scene::ok);
    return t;
}

// A root, a scene root frame, a camera at the origin looking along +z and a
// viewport over the whole of a small target. Released in reverse order.
class SceneFixture : public ::testing::Test {
public:  // table-driven tests reach the objects from outside
    static constexpr int32_t W = 64, H = 48;
    MemoryTarget memory{W, H};
    scene::Root* root = nullptr;
    scene::Frame* world = nullptr;
    scene::Frame* camera = nullptr;
    scene::Device* device = nullptr;
    scene::Viewport* viewport = nullptr;

    void SetUp() override { make(scene::hardware_device_id); }
    void make(uint32_t device_id) {
        ASSERT_EQ(scene::create_root(root), scene::ok);
        ASSERT_EQ(root->create_frame(nullptr, world), scene::ok);
        ASSERT_EQ(root->create_frame(world, camera), scene::ok);
        ASSERT_EQ(root->create_device(device_id, [this] { return memory.target(); }, device), scene::ok);
        ASSERT_EQ(root->create_viewport(device, camera, 0, 0, W, H, viewport), scene::ok);
        ASSERT_EQ(viewport->set_back(1000), scene::ok);
    }
    // Starts again with an empty world, and a new camera and viewport on the same device.
    void new_scene() {
        world->release();
        camera->release();
        viewport->release();
        ASSERT_EQ(root->create_frame(nullptr, world), scene::ok);
        ASSERT_EQ(root->create_frame(world, camera), scene::ok);
        ASSERT_EQ(root->create_viewport(device, camera, 0, 0, W, H, viewport), scene::ok);
        ASSERT_EQ(viewport->set_back(1000), scene::ok);
    }
    scene::Texture* texture(int32_t w, int32_t h, std::vector<uint32_t> texels) {
        return make_texture(root, w, h, std::move(texels));
    }
    void TearDown() override {
        scene::clear_faults();
        for (scene::Object* o : std::vector<scene::Object*>{viewport, device, camera, world, root})
            if (o) o->release();
    }

    // A mesh with one face of the given corners (clockwise seen from the camera).
    scene::MeshBuilder* polygon(std::vector<scene::Vector> corners, scene::Color color = 0xFFFFFFFF) {
        scene::MeshBuilder* m = nullptr;
        EXPECT_EQ(root->create_mesh_builder(m), scene::ok);
        std::vector<uint32_t> idx;
        for (const auto& c : corners) idx.push_back(m->add_vertex(c));
        EXPECT_EQ(m->add_face(idx.data(), uint32_t(idx.size())), scene::ok);
        m->set_color(color);
        m->set_quality(scene::quality::unlit_flat);
        return m;
    }
    // Hangs `visual` on a new child frame of the world and gives the caller's
    // reference to the visual back (the frame keeps it).
    scene::Frame* hang(scene::MeshBuilder* visual) {
        scene::Frame* f = nullptr;
        EXPECT_EQ(root->create_frame(world, f), scene::ok);
        EXPECT_EQ(f->add_visual(visual), scene::ok);
        visual->release();
        f->release();  // the world keeps it
        return f;
    }
    // A square facing the camera at depth z, covering x, y in [-s, s].
    scene::MeshBuilder* square(float z, float s, scene::Color color) {
        return polygon({{-s, s, z}, {s, s, z}, {s, -s, z}, {-s, -s, z}}, color);
    }
    void render() {
        ASSERT_EQ(viewport->clear(), scene::ok);
        ASSERT_EQ(viewport->render(world), scene::ok);
    }
};

// A file in the test's temporary folder, removed at the end of the test.
class TempFile {
public:
    TempFile(const std::string& name, const std::string& bytes)
        : path_(std::filesystem::temp_directory_path() / ("kelvara_scene_" + std::to_string(::getpid()) + "_" + name)) {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~TempFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace scene_test
