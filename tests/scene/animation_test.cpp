// Animation sets: loading a posed hierarchy under a frame and posing it by
// interpolating keys.
#include <gtest/gtest.h>

#include <cmath>

#include "scene_fixture.h"

namespace {

using scene::Vector;

// Arm sits at (0, 5, 0) in the file; its keys move it from x 0 to 10 and turn
// it a quarter turn about +y between ticks 0 and 10. Hand only scales.
const char* const rig_file = R"(xof 0302txt 0032
Frame Body {
  Frame Arm {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,5,0,1;; }
    Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }
    Frame Hand { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,2,1;; } }
  }
}
Mesh Loose { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }
AnimationSet Pose {
  Animation { {Arm}
    AnimationKey { 2; 2; 0;3;0,0,0;;, 10;3;10,0,0;;; }
    AnimationKey { 0; 2; 0;4;1,0,0,0;;, 10;4;0.70710678,0,0.70710678,0;;; }
  }
  Animation { { Hand } AnimationKey { 1; 2; 0;3;1,1,1;;, 10;3;3,1,1;;; } }
}
)";

class AnimationTest : public scene_test::SceneFixture {
protected:
    scene::Frame* holder = nullptr;
    scene::AnimationSet* set = nullptr;
    void SetUp() override {
        SceneFixture::SetUp();
        ASSERT_EQ(root->create_frame(world, holder), scene::ok);
        ASSERT_EQ(root->create_animation_set(set), scene::ok);
    }
    void TearDown() override {
        set->release();
        holder->release();
        SceneFixture::TearDown();
    }
    scene::Frame* find(scene::Frame* f, const char* depth_path) {
        // depth_path: a string of child indexes, "00" = first child's first child
        for (const char* c = depth_path; *c; ++c) f = f->children().at(size_t(*c - '0')).get();
        return f;
    }
};

TEST_F(AnimationTest, LoadsTheHierarchyUnderTheParent) {
    ASSERT_EQ(set->load_text(rig_file, "rig.x", nullptr, nullptr, holder), scene::ok);
    EXPECT_EQ(set->animation_count(), 2u);
    ASSERT_EQ(holder->children().size(), 1u);           // Body
    EXPECT_EQ(holder->visuals().size(), 1u);            // Loose
    scene::Frame* arm = find(holder, "0" "0");
    EXPECT_EQ(arm->visuals().size(), 1u);
    Vector p;
    ASSERT_EQ(arm->get_position(holder, p), scene::ok);
    EXPECT_FLOAT_EQ(p.y, 5.0f);
}

TEST_F(AnimationTest, SetTimeInterpolatesBetweenKeys) {
    ASSERT_EQ(set->load_text(rig_file, "rig.x", nullptr, nullptr, holder), scene::ok);
    scene::Frame* arm = find(holder, "00");
    scene::Frame* hand = find(holder, "000");
    struct Case {
        float time;
        float x;       // Arm's position
        float angle;   // Arm's turn about +y, radians
        float scale;   // Hand's x scale
    } cases[] = {
        {0, 0, 0, 1},
        {5, 5, 3.14159265f / 4, 2},
        {10, 10, 3.14159265f / 2, 3},
        {-4, 0, 0, 1},                    // before the first key: the first pose
        {25, 10, 3.14159265f / 2, 3},     // after the last: the last pose
    };
    for (const Case& c : cases) {
        ASSERT_EQ(set->set_time(c.time), scene::ok);
        Vector p, dir, up;
        ASSERT_EQ(arm->get_position(holder, p), scene::ok);
        EXPECT_NEAR(p.x, c.x, 1e-4) << c.time;
        EXPECT_NEAR(p.y, 0, 1e-4) << c.time;  // the keys give the position whole
        ASSERT_EQ(arm->get_orientation(holder, dir, up), scene::ok);
        // A positive turn about +y carries +z towards +x (the quaternion's
        // matrix in row-vector form, as .X files mean it).
        EXPECT_NEAR(std::atan2(dir.x, dir.z), c.angle, 1e-4) << c.time;
        EXPECT_NEAR(scene::length(hand->transform().row(0)), c.scale, 1e-4) << c.time;
        EXPECT_NEAR(hand->transform().m[3][2], 2.0f, 1e-5) << c.time;  // the file's position stays
    }
}

TEST_F(AnimationTest, ClosedAnimationsRepeat) {
    std::string text = rig_file;
    text.replace(text.find("AnimationKey { 2;"), 0, "AnimationOptions { 0; 1; } ");
    ASSERT_EQ(set->load_text(text, "rig.x", nullptr, nullptr, holder), scene::ok);
    scene::Frame* arm = find(holder, "00");
    ASSERT_EQ(set->set_time(13), scene::ok);
    Vector p;
    ASSERT_EQ(arm->get_position(holder, p), scene::ok);
    EXPECT_NEAR(p.x, 3, 1e-4);
}

TEST_F(AnimationTest, AnAnimationOfAMissingFrameFailsAndAddsNothing) {
    std::string text = rig_file;
    text.replace(text.find("{Arm}"), 5, "{Leg}");
    EXPECT_EQ(set->load_text(text, "rig.x", nullptr, nullptr, holder), scene::err::bad_file);
    EXPECT_NE(scene::last_error().find("'Leg'"), std::string::npos);
    EXPECT_TRUE(holder->children().empty());
    EXPECT_TRUE(holder->visuals().empty());
    EXPECT_EQ(set->animation_count(), 0u);
    EXPECT_EQ(set->load("no/such.x", nullptr, nullptr, holder), scene::err::file_not_found);
    EXPECT_EQ(set->load_text(rig_file, "rig.x", nullptr, nullptr, nullptr), scene::err::bad_object);
}

}  // namespace
