// Racer models loaded into the scene layer's animation sets: at each key time
// every frame stands where the generator's own rig puts it, and the upright
// racer's feet are at the model's foot level.
#include <gtest/gtest.h>

#if __has_include("scene/animation.h")
#include "scene/animation.h"
#define KELVARA_HAVE_SCENE_ANIMATION 1
#endif

#include <functional>

#include "racers.h"
#include "rig.h"

using namespace assetgen;

#ifdef KELVARA_HAVE_SCENE_ANIMATION
namespace {
// Frames of the loaded hierarchy in the order the model file writes them.
void flatten(const scene::Frame* f, std::vector<const scene::Frame*>& out) {
    for (const auto& c : f->children()) {
        out.push_back(c.get());
        flatten(c.get(), out);
    }
}
// The rig's joints in the same (file) order: depth first, children by index.
void order(const Rig& rig, int parent, std::vector<size_t>& out) {
    for (size_t i = 0; i < rig.joints.size(); ++i)
        if (rig.joints[i].parent == parent) {
            out.push_back(i);
            order(rig, static_cast<int>(i), out);
        }
}
}  // namespace

TEST(SceneAnimation, RacerFramesStandWhereTheRigPutsThemAtEachKey) {
    struct Case {
        RacerKind kind;
        std::vector<float> times;
        float foot;
    };
    const Case cases[] = {
        {RacerKind::skier, {0, 60, 119, 120, 134, 148, 181, 223}, -1.04f},
        {RacerKind::board, {0, 59, 60, 119, 120, 134, 148, 184, 211}, -0.1f},
        {RacerKind::sled, {0, 45, 75, 120, 134, 148, 164}, -0.1f},
    };
    for (const Case& c : cases) {
        Rig rig = racer_model_rig(c.kind, 2);
        std::string text = encode_xfile(racer_model(c.kind, 2));
        scene::Frame* root = nullptr;
        ASSERT_EQ(scene::Frame::create(nullptr, root), 0);
        scene::AnimationSet* set = nullptr;
        ASSERT_EQ(scene::AnimationSet::create(set), 0);
        ASSERT_EQ(set->load_text(text, "racer", nullptr, nullptr, root), 0);
        std::vector<const scene::Frame*> frames;
        flatten(root, frames);
        std::vector<size_t> joints;
        order(rig, -1, joints);
        ASSERT_EQ(frames.size(), joints.size());
        for (float t : c.times) {
            ASSERT_EQ(set->set_time(t), 0);
            std::vector<Matrix> want = pose_matrices(rig, racer_pose(c.kind, rig, t));
            for (size_t k = 0; k < frames.size(); ++k) {
                scene::Matrix got = frames[k]->world_transform();
                const Matrix& w = want[joints[k]];
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_NEAR(got.m[3][axis], w.m[size_t(12 + axis)], 2e-3)
                        << "kind " << int(c.kind) << " time " << t << " frame " << rig.joints[joints[k]].name;
                for (int col = 0; col < 3; ++col)  // the frame's +y axis
                    EXPECT_NEAR(got.m[1][col], w.m[size_t(4 + col)], 2e-3)
                        << "kind " << int(c.kind) << " time " << t << " frame " << rig.joints[joints[k]].name;
            }
        }
        // the upright pose stands on the model's foot level
        Mesh upright = posed_mesh(rig, racer_pose(c.kind, rig, 120));
        float lowest = 1e9f;
        for (const Vec3& v : upright.vertices) lowest = std::min(lowest, v.y);
        EXPECT_NEAR(lowest, c.foot, 1e-3) << "kind " << int(c.kind);
        set->release();
        root->release();
    }
}
#else
TEST(SceneAnimation, RacerFramesStandWhereTheRigPutsThemAtEachKey) { GTEST_SKIP() << "no scene animation sets yet"; }
#endif
