// Frames: the hierarchy, placement relative to a reference frame, visuals on
// many frames, and reference counting.
#include <gtest/gtest.h>

#include <cmath>

#include "scene_fixture.h"

namespace {

using scene::Vector;

void expect_near(Vector a, Vector b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class FrameTest : public scene_test::SceneFixture {
protected:
    scene::Frame* parent = nullptr;  // at (10, 0, 0), facing +x
    scene::Frame* child = nullptr;
    void SetUp() override {
        SceneFixture::SetUp();
        ASSERT_EQ(root->create_frame(world, parent), scene::ok);
        ASSERT_EQ(root->create_frame(parent, child), scene::ok);
        ASSERT_EQ(parent->set_position(world, 10, 0, 0), scene::ok);
        ASSERT_EQ(parent->set_orientation(world, 1, 0, 0, 0, 1, 0), scene::ok);
    }
    void TearDown() override {
        child->release();
        parent->release();
        SceneFixture::TearDown();
    }
};

TEST_F(FrameTest, PositionsAreGivenAndReadRelativeToAReferenceFrame) {
    // One unit along the parent's +z is one unit along the world's +x.
    ASSERT_EQ(child->set_position(parent, 0, 0, 1), scene::ok);
    Vector p;
    ASSERT_EQ(child->get_position(world, p), scene::ok);
    expect_near(p, {11, 0, 0});
    ASSERT_EQ(child->get_position(nullptr, p), scene::ok);  // null: world space
    expect_near(p, {11, 0, 0});

    ASSERT_EQ(child->set_position(world, 10, 3, -2), scene::ok);
    ASSERT_EQ(child->get_position(parent, p), scene::ok);
    expect_near(p, {2, 3, 0});  // the parent's +x is the world's -z

    // Moving the parent carries the child.
    ASSERT_EQ(parent->set_position(world, 0, 0, 0), scene::ok);
    ASSERT_EQ(child->get_position(world, p), scene::ok);
    expect_near(p, {0, 3, -2});
}

TEST_F(FrameTest, OrientationFollowsDirectionAndUpInTheReferenceSpace) {
    ASSERT_EQ(child->set_orientation(world, 0, 0, -1, 0, 1, 0), scene::ok);
    Vector dir, up;
    ASSERT_EQ(child->get_orientation(world, dir, up), scene::ok);
    expect_near(dir, {0, 0, -1});
    expect_near(up, {0, 1, 0});
    ASSERT_EQ(child->get_orientation(parent, dir, up), scene::ok);
    expect_near(dir, {1, 0, 0});

    // An up that is not square to the direction is made square; x = up x dir.
    ASSERT_EQ(child->set_orientation(world, -1, -1, -1, -1, 1, -1), scene::ok);
    ASSERT_EQ(child->get_orientation(world, dir, up), scene::ok);
    float k = 1 / std::sqrt(3.0f);
    expect_near(dir, {-k, -k, -k});
    EXPECT_NEAR(scene::dot(dir, up), 0, 1e-5);
    EXPECT_GT(up.y, 0);
    // The orientation leaves the position alone.
    Vector p;
    ASSERT_EQ(child->get_position(parent, p), scene::ok);
    expect_near(p, {0, 0, 0});

    EXPECT_EQ(child->set_orientation(world, 0, 0, 0, 0, 1, 0), scene::err::bad_value);
    EXPECT_EQ(child->set_orientation(world, NAN, 0, 1, 0, 1, 0), scene::err::bad_value);
    ASSERT_EQ(child->set_orientation(world, 0, 1, 0, 0, 1, 0), scene::ok);  // up along the direction
    ASSERT_EQ(child->get_orientation(world, dir, up), scene::ok);
    expect_near(dir, {0, 1, 0});
    EXPECT_NEAR(scene::dot(dir, up), 0, 1e-5);
}

TEST_F(FrameTest, AVisualHangsOnManyFramesAndLivesWhileOneHoldsIt) {
    scene::MeshBuilder* tree = square(5, 1, 0xFF00FF00);
    ASSERT_EQ(parent->add_visual(tree), scene::ok);
    ASSERT_EQ(child->add_visual(tree), scene::ok);
    ASSERT_EQ(child->add_visual(tree), scene::ok);  // once is enough
    EXPECT_EQ(child->visuals().size(), 1u);
    EXPECT_EQ(tree->reference_count(), 3u);
    tree->release();
    ASSERT_EQ(parent->delete_visual(tree), scene::ok);
    EXPECT_EQ(parent->delete_visual(tree), scene::err::not_found);
    EXPECT_EQ(child->visuals().size(), 1u);  // still drawable from the child
    EXPECT_EQ(tree->face_count(), 1u);
    EXPECT_EQ(parent->add_visual(nullptr), scene::err::bad_object);
}

TEST_F(FrameTest, ChildrenComeAndGo) {
    EXPECT_EQ(child->parent(), parent);
    EXPECT_EQ(child->scene_root(), world);
    EXPECT_EQ(world->delete_child(child), scene::err::not_found);
    EXPECT_EQ(child->add_child(parent), scene::err::bad_value);  // no loops
    ASSERT_EQ(parent->delete_child(child), scene::ok);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(parent->children().empty());
    ASSERT_EQ(world->add_child(child), scene::ok);
    EXPECT_EQ(child->parent(), world);

    // A released parent lets its children go; a child the game still holds lives on.
    scene::Frame* lone = nullptr;
    scene::Frame* kid = nullptr;
    ASSERT_EQ(root->create_frame(nullptr, lone), scene::ok);
    ASSERT_EQ(root->create_frame(lone, kid), scene::ok);
    EXPECT_EQ(lone->release(), 0u);
    EXPECT_EQ(kid->parent(), nullptr);
    EXPECT_EQ(kid->release(), 0u);
}

TEST_F(FrameTest, MoveAdvancesVelocityAndSpinByTheDelta) {
    ASSERT_EQ(child->set_velocity(world, 0, 0, 2), scene::ok);  // world +z is the parent's -x
    ASSERT_EQ(world->move(1.5f), scene::ok);
    Vector p;
    ASSERT_EQ(child->get_position(world, p), scene::ok);
    expect_near(p, {10, 0, 3});
    ASSERT_EQ(child->set_rotation(world, 0, 1, 0, 3.14159265f / 4), scene::ok);
    ASSERT_EQ(child->set_velocity(world, 0, 0, 0), scene::ok);
    ASSERT_EQ(world->move(2), scene::ok);
    Vector dir, up;
    ASSERT_EQ(child->get_orientation(world, dir, up), scene::ok);
    // A quarter turn about +y (carrying +z towards +x): the child, facing +x
    // with its parent, now faces -z.
    expect_near(dir, {0, 0, -1});
    ASSERT_EQ(child->get_position(world, p), scene::ok);
    expect_near(p, {10, 0, 3});
}

TEST_F(FrameTest, SceneLookIsKeptOnTheRoot) {
    ASSERT_EQ(world->set_scene_background(0xCED5E6), scene::ok);
    ASSERT_EQ(world->set_scene_fog_enable(true), scene::ok);
    ASSERT_EQ(world->set_scene_fog_params(10, 20, 1), scene::ok);
    ASSERT_EQ(world->set_sort_mode(scene::SortMode::back_to_front), scene::ok);
    EXPECT_EQ(uint32_t(world->sort_mode()), 3u);
    EXPECT_EQ(world->set_sort_mode(scene::SortMode(9)), scene::err::bad_value);
    EXPECT_EQ(child->scene_root()->scene_background(), 0xCED5E6u);
    EXPECT_EQ(world->scene_fog_end(), 20.0f);
}

}  // namespace
