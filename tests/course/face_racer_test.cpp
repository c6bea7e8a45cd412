// Trees and gates in the scene turn their front toward the racer's eye.
#include <gtest/gtest.h>

#include <cmath>

#include "course/course.h"
#include "dynamics/dynamics.h"
#include "scene/scene.h"
#include "shell/platform_objects.h"

namespace {

TEST(FaceTrees, FrontTurnsToTheRacerAndAnEntryUnderTheRacerKeepsItsWay) {
    scene::Root* root = nullptr;
    ASSERT_EQ(scene::create_root(root), scene::ok);
    // There is no course fixture here, so the test sets the global root frame that FACE_TREES
    // works with and has to clear it at the end.
    ASSERT_EQ(root->create_frame(nullptr, Scene_Root_Frame), scene::ok);
    scene::Frame *near = nullptr, *under = nullptr, *hidden = nullptr;
    root->create_frame(Scene_Root_Frame, near);
    root->create_frame(Scene_Root_Frame, under);
    root->create_frame(Scene_Root_Frame, hidden);
    Tree_Table[0] = Sprite{near, nullptr, {}, 100.0, 0.0, 200.0, 1};
    Tree_Table[1] = Sprite{under, nullptr, {}, 0.0, 0.0, 0.0, 1};
    Tree_Table[2] = Sprite{hidden, nullptr, {}, 50.0, 0.0, 50.0, 0};
    Tree_Count = 3;
    Player_Racer.pos_x = 0.0;
    Player_Racer.pos_y = 7.0;
    Player_Racer.pos_z = 0.0;
    ASSERT_EQ(FACE_TREES(), 1);

    scene::Vector dir, up;
    near->get_orientation(Scene_Root_Frame, dir, up);
    // From the tree at (100, 200) to the racer at (0, 0) is (-100, -200), with length sqrt(50000),
    // about 223.6. The front is therefore about (-0.447, 0, -0.894), and the racer's height of 7
    // does not tilt it.
    EXPECT_NEAR(dir.x, -100 / std::sqrt(50000.0), 1e-5);
    EXPECT_NEAR(dir.y, 0.0, 1e-6);
    EXPECT_NEAR(dir.z, -200 / std::sqrt(50000.0), 1e-5);
    under->get_orientation(Scene_Root_Frame, dir, up);
    EXPECT_NEAR(dir.z, 1.0, 1e-6);  // untouched: still the frame's own +z
    hidden->get_orientation(Scene_Root_Frame, dir, up);
    EXPECT_NEAR(dir.z, 1.0, 1e-6);

    // The count drops to zero before the frames are released, so the table no longer offers
    // entries whose frames are gone.
    Tree_Count = 0;
    for (scene::Frame* f : {near, under, hidden, Scene_Root_Frame}) f->release();
    Scene_Root_Frame = nullptr;
    root->release();
}

}  // namespace
