// The generated .X files read back through the scene layer's own .X reader:
// the same meshes, faces, texture names, frames and animation keys.
#include <gtest/gtest.h>

#if __has_include("scene/xfile.h")
#include "scene/xfile.h"
// Set only when the reader's header can be found; without it the file still builds and registers a
// skipped test instead.
#define KELVARA_HAVE_SCENE_READER 1
#endif

#include "catalogue.h"
#include "model.h"
#include "props.h"
#include "racers.h"

using namespace assetgen;

#ifdef KELVARA_HAVE_SCENE_READER
namespace {
// Counts frames at every depth: one frame with two childless children gives 3, and an empty list
// gives 0, which ends the recursion.
size_t count_frames(const std::vector<Frame>& frames) {
    size_t n = 0;
    for (const Frame& f : frames) n += 1 + count_frames(f.children);
    return n;
}
// The same count over the reader's own frame type, so the two totals can be compared directly.
size_t count_frames(const std::vector<scene::xfile::Frame>& frames) {
    size_t n = 0;
    for (const auto& f : frames) n += 1 + count_frames(f.children);
    return n;
}
// Every mesh of a model in file order (top-level meshes first, then frames depth first).
void collect(const std::vector<Frame>& frames, std::vector<const Mesh*>& out) {
    for (const Frame& f : frames) {
        // A frame's own meshes go in before those of its children. The pointers lead into the
        // model, which must stay alive and unchanged while they are used.
        for (const Mesh& m : f.meshes) out.push_back(&m);
        collect(f.children, out);
    }
}
}  // namespace

TEST(SceneReader, ReadsEveryKindOfGeneratedModelAsWritten) {
    const CourseInfo& stunt = courses().front();
    struct Case {
        const char* what;
        Model model;
    };
    const Case cases[] = {
        {"skier", racer_model(RacerKind::skier, 3)},
        {"snowboarder", racer_model(RacerKind::board, 0)},
        {"sled", racer_model(RacerKind::sled, 1)},
        {"arrow", arrow_model()},
        {"banner", banner_model(stunt, 3)},
        {"sky dome", sky_model(1900, "sky_sp.ppm")},
        {"spinning tunnel", tunnel_tube_model()},
        {"gate marker", gate_model(false)},
        {"pine", pine_model(16, 35)},
    };
    for (const Case& c : cases) {
        std::string text = encode_xfile(c.model);
        scene::xfile::File file;
        ASSERT_EQ(scene::xfile::parse(text, c.what, file), 0) << c.what;
        std::vector<const Mesh*> ours;
        // The reader gives its meshes as one flat list, so ours are lined up in file order and
        // then compared index by index.
        for (const Mesh& m : c.model.meshes) ours.push_back(&m);
        collect(c.model.frames, ours);
        // Sizes are asserted, not just expected, wherever the loops that follow index both sides.
        ASSERT_EQ(file.meshes.size(), ours.size()) << c.what;
        EXPECT_EQ(count_frames(file.frames), count_frames(c.model.frames)) << c.what;
        for (size_t i = 0; i < ours.size(); ++i) {
            const Mesh& want = *ours[i];
            const scene::xfile::Mesh& got = file.meshes[i];
            ASSERT_EQ(got.positions.size(), want.vertices.size()) << c.what;
            ASSERT_EQ(got.face_count(), want.faces.size()) << c.what;
            // Every seventh vertex is enough of a sample here; the tolerance allows for
            // coordinates having passed through text.
            for (size_t v = 0; v < want.vertices.size(); v += 7) {
                EXPECT_NEAR(got.positions[v].x, want.vertices[v].x, 1e-4) << c.what;
                EXPECT_NEAR(got.positions[v].y, want.vertices[v].y, 1e-4) << c.what;
                EXPECT_NEAR(got.positions[v].z, want.vertices[v].z, 1e-4) << c.what;
            }
            for (size_t f = 0; f < want.faces.size(); ++f) {
                // A face's corner count is the difference between neighbouring starts: starts of
                // 0, 3, 7 would mean a triangle and then a quad. The last face needs an entry
                // after its own, so there is one more start than there are faces.
                ASSERT_EQ(got.face_starts[f + 1] - got.face_starts[f], want.faces[f].size()) << c.what;
                EXPECT_EQ(got.face_indices[got.face_starts[f]], static_cast<uint32_t>(want.faces[f][0])) << c.what;
            }
            // One normal index for each face corner, not for each vertex.
            EXPECT_EQ(got.normal_indices.size(), got.face_indices.size()) << c.what;
            ASSERT_EQ(got.materials.size(), want.materials.size()) << c.what;
            for (size_t m = 0; m < want.materials.size(); ++m)
                EXPECT_EQ(got.materials[m].texture, want.materials[m].texture) << c.what;
            // Texture coordinates are required back only if the mesh has them and its first
            // material names a texture. They are a flat list, two numbers a vertex.
            if (!want.uvs.empty() && !want.materials.empty() && !want.materials[0].texture.empty()) {
                EXPECT_EQ(got.uvs.size(), 2 * want.vertices.size()) << c.what;
            }
        }
        // A model with no animation set name must read back with no sets at all, and there are no
        // keys left to compare.
        if (c.model.animation_set.empty()) {
            EXPECT_TRUE(file.animation_sets.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(file.animation_sets.size(), 1u) << c.what;
        const auto& set = file.animation_sets[0];
        ASSERT_EQ(set.animations.size(), c.model.animations.size()) << c.what;
        for (size_t a = 0; a < set.animations.size(); ++a) {
            const Animation& want = c.model.animations[a];
            const auto& got = set.animations[a];
            EXPECT_EQ(got.frame, want.frame) << c.what;
            // The order matters: rotation keys come first, then position keys, and both are
            // indexed below.
            ASSERT_EQ(got.key_sets.size(), 2u) << c.what;
            EXPECT_EQ(got.key_sets[0].type, scene::xfile::rotation_key) << c.what;
            EXPECT_EQ(got.key_sets[1].type, scene::xfile::position_key) << c.what;
            ASSERT_EQ(got.key_sets[0].keys.size(), want.rotations.size()) << c.what;
            for (size_t k = 0; k < want.rotations.size(); ++k) {
                const auto& key = got.key_sets[0].keys[k];
                EXPECT_FLOAT_EQ(key.time, static_cast<float>(want.rotations[k].time)) << c.what;
                // Checking the first and last of the four values pins the order, since a
                // quaternion stored with w last would fail here.
                EXPECT_NEAR(key.values[0], want.rotations[k].q.w, 1e-5) << c.what;  // w first
                EXPECT_NEAR(key.values[3], want.rotations[k].q.z, 1e-5) << c.what;
            }
        }
    }
}

// The generator's matrix is a flat array and the reader's has rows and columns, so element 13 is
// row 3, column 1 (3 * 4 + 1), the y translation. A transposed matrix would have it at row 1,
// column 3.
TEST(SceneReader, FrameTransformsKeepTranslationInTheLastRow) {
    Model m = racer_model(RacerKind::skier, 0);
    scene::xfile::File file;
    ASSERT_EQ(scene::xfile::parse(encode_xfile(m), "skier", file), 0);
    ASSERT_FALSE(file.frames.empty());
    const Matrix& want = m.frames[0].transform;
    EXPECT_NEAR(file.frames[0].transform.m[3][1], want.m[13], 1e-5);
    EXPECT_NEAR(file.frames[0].transform.m[0][0], want.m[0], 1e-5);
}
#else
// Keeps the test's name in the results, reported as skipped, when there is no reader to run it
// against.
TEST(SceneReader, ReadsEveryKindOfGeneratedModelAsWritten) { GTEST_SKIP() << "the scene layer has no .X reader yet"; }
#endif
