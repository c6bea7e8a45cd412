// What hangs in the scene: the view rectangle, the sweep of blocks and trees
// across its edge, and stunt_1's lake (its water frames and the fog under it).
#include "course/course_fixture.h"
#include "dynamics/block_fixture.h"
#include "race/race.h"
#include "scene/root.h"

namespace {

constexpr uint32_t MARKER = 0xFF123456u;  // a fog colour no step of the view sets

class View : public Course_Scene {
protected:
    void SetUp() override {
        Course_Scene::SetUp();
        ASSERT_EQ(scene::Frame::create(scene_root, course), scene::ok);
        ASSERT_EQ(scene::Frame::create(scene_root, water), scene::ok);
        Course_Frame = course;
        Water_Frame = water;
        View_Distance = 1000.0;
        Frame_Step = 0.0;
        Under_Water = 0;
        Player_Racer.pos_x = Player_Racer.pos_y = Player_Racer.pos_z = 0.0;
        Player_Racer.heading = 1024;  // facing +z
    }
    void TearDown() override {
        Course_Frame = Water_Frame = nullptr;
        for (scene::MeshBuilder* mesh : meshes) mesh->release();
        course->release();
        water->release();
        Course_Scene::TearDown();
    }
    scene::MeshBuilder* Mesh() {
        scene::MeshBuilder* mesh = nullptr;
        EXPECT_EQ(root->create_mesh_builder(mesh), scene::ok);
        meshes.push_back(mesh);
        return mesh;
    }
    // Ground block `i` over x0..x1, z0..z1, attached as the builder leaves it.
    void Ground(int32_t i, float x0, float x1, float z0, float z1, float y0 = 0.0f, float y1 = 10.0f) {
        Ground_Blocks[i].box = {x0, y0, z0, x1, y1, z1};
        Ground_Blocks[i].mesh = Mesh();
        Ground_Blocks[i].in_scene = 1;
        ASSERT_EQ(course->add_visual(Ground_Blocks[i].mesh), scene::ok);
        Ground_Block_Count = std::max(Ground_Block_Count, i + 1);
    }
    bool Hangs(scene::Frame* frame, scene::MeshBuilder* mesh) {
        for (const auto& v : frame->visuals())
            if (v.get() == mesh) return true;
        return false;
    }
    scene::Frame* course = nullptr;
    scene::Frame* water = nullptr;
    std::vector<scene::MeshBuilder*> meshes;
};

TEST_F(View, RectangleAroundTheWedge) {
    struct Case {
        const char* what;
        int32_t heading;
        Block_Box box;
        bool in_view;
    };
    const Case cases[] = {
        {"around the eye, facing +z", 1024, {-5, 0, -5, 5, 1, 5}, true},
        {"around the eye, facing -z", 3072, {-5, 0, -5, 5, 1, 5}, true},
        {"around the eye, facing -x", 2048, {-5, 0, -5, 5, 1, 5}, true},
        {"around the eye, diagonal", 1536, {-5, 0, -5, 5, 1, 5}, true},
        {"ahead", 1024, {-10, 0, 800, 10, 1, 810}, true},
        {"behind", 1024, {-10, 0, -50, 10, 1, -40}, false},
        {"beyond the view distance", 1024, {-10, 0, 1000, 10, 1, 1010}, false},
        {"far below, in the rectangle", 1024, {-10, -5000, 400, 10, -4000, 410}, true},
        {"far above, in the rectangle", 1024, {-10, 3000, 400, 10, 3100, 410}, true},
        // Facing between -x and +z the rectangle also holds ground beside the wedge.
        {"diagonal, the rectangle's corner outside the wedge", 1536, {-40, 0, 900, -30, 1, 910}, true},
        {"diagonal, behind", 1536, {10, 0, -30, 20, 1, -20}, false},
    };
    for (const Case& c : cases) {
        const View_Rect rect = View_Rectangle(0.0, 0.0, c.heading, 1000.0);
        EXPECT_EQ(In_View(c.box, rect), c.in_view) << c.what;
    }
    // Bounds included on every side; a hair outside is out.
    const View_Rect rect{-100.0, 100.0, 0.0, 500.0};
    EXPECT_TRUE(In_View({-120, 0, 10, -100, 1, 20}, rect));
    EXPECT_TRUE(In_View({100, 0, 10, 120, 1, 20}, rect));
    EXPECT_TRUE(In_View({0, 0, -20, 1, 1, 0}, rect));
    EXPECT_TRUE(In_View({0, 0, 500, 1, 1, 520}, rect));
    EXPECT_FALSE(In_View({-120, 0, 10, -100.01f, 1, 20}, rect));
    EXPECT_FALSE(In_View({0, 0, 500.01f, 1, 1, 520}, rect));
}

TEST_F(View, BlocksAndTreesComeAndGoAtTheEdge) {
    Ground(0, -10, 10, -10, 10);    // under the racer
    Ground(1, -10, 10, 600, 700);   // ahead
    Ground(2, -10, 10, -700, -600); // behind
    scene::MeshBuilder* tree_model = Mesh();
    Tree_Count = 1;
    Tree_Table[0] = {};
    ASSERT_EQ(scene::Frame::create(course, Tree_Table[0].frame), scene::ok);
    Tree_Table[0].visual = tree_model;
    Tree_Table[0].box = {-5, 0, -650, 5, 30, -640};
    Tree_Table[0].x = 0.0;
    Tree_Table[0].z = -645.0;
    Tree_Table[0].in_scene = 1;
    ASSERT_EQ(Tree_Table[0].frame->add_visual(tree_model), scene::ok);

    Game_Mode = MODE_SPEED_1;
    Game_Options.detail_level = 1;
    ASSERT_EQ(UPDATE_VIEW(), 1);
    EXPECT_EQ(Ground_Blocks[0].in_scene, 1);
    EXPECT_EQ(Ground_Blocks[1].in_scene, 1);
    EXPECT_EQ(Ground_Blocks[2].in_scene, 0);
    EXPECT_TRUE(Hangs(course, Ground_Blocks[1].mesh));
    EXPECT_FALSE(Hangs(course, Ground_Blocks[2].mesh));
    EXPECT_EQ(Tree_Table[0].in_scene, 1) << "at detail 1 the trees stay";

    // Turned round: the block behind comes in, the one ahead goes; only
    // blocks that crossed the edge call the scene (a failing attach or
    // detach would be reported).
    Player_Racer.heading = 3072;
    scene::inject_fault("frame.add_visual", 2, scene::err::bad_value);
    ASSERT_EQ(UPDATE_VIEW(), 1);
    scene::clear_faults();
    EXPECT_EQ(Ground_Blocks[1].in_scene, 0);
    EXPECT_EQ(Ground_Blocks[2].in_scene, 1);
    EXPECT_TRUE(Hangs(course, Ground_Blocks[2].mesh));
    EXPECT_FALSE(Hangs(course, Ground_Blocks[1].mesh));

    Player_Racer.heading = 1024;
    Game_Options.detail_level = 2;
    ASSERT_EQ(UPDATE_VIEW(), 1);
    EXPECT_EQ(Tree_Table[0].in_scene, 0) << "at detail 2 a tree behind goes";
    EXPECT_TRUE(Tree_Table[0].frame->visuals().empty());

    // A failed detach is reported and stops the frame; the flag keeps its new value.
    Player_Racer.heading = 3072;
    scene::inject_fault("frame.delete_visual", 1, scene::err::bad_value);
    EXPECT_EQ(UPDATE_VIEW(), 0);
    scene::clear_faults();
    EXPECT_EQ(Failure_Flag, 1);
    EXPECT_EQ(Ground_Blocks[0].in_scene, 1);
    EXPECT_EQ(Ground_Blocks[1].in_scene, 0);
    Tree_Table[0].frame->release();
    Tree_Table[0] = {};
    Tree_Count = 0;
}

class Lake : public View {
protected:
    void SetUp() override {
        View::SetUp();
        for (int32_t i = 0; i < 28; ++i) {
            Water_Blocks[i].box = {255, 1100, 7765, 1655, 1100, 8950};
            Water_Blocks[i].mesh = Mesh();
            Water_Blocks[i].in_scene = 1;
            ASSERT_EQ(water->add_visual(Water_Blocks[i].mesh), scene::ok);
        }
        Water_Block_Count = 28;
        Water_Animation_Count = 1;
        Water_Animation[0] = {0.0, 14.0, 0.0};
        Game_Mode = MODE_STUNT_1;
        Game_Options.software_3d = 0;
        Game_Options.fog_level = 1;
        Fog_Caps = 1;  // vertex fog: the colour and distances go to the scene root
        Fog_Colour = 0xFFFFFF;
        Fog_Start = 0.0f;
        Fog_End = 2000.0f;
        Player_Racer.pos_x = 900.0;
        Player_Racer.pos_y = 2500.0;  // above the surface
        Player_Racer.pos_z = 9500.0;
        Player_Racer.heading = 3072;  // facing -z, over the lake
    }
};

TEST_F(Lake, WaterWrapsToTheFirstFrameAndDropsTheLast) {
    Water_Animation[0].current = 13.6;
    Frame_Step = 0.5;
    ASSERT_EQ(UPDATE_VIEW(), 1);
    EXPECT_EQ(Water_Animation[0].current, 0.0);
    EXPECT_EQ(Water_Blocks[13].in_scene, 0);
    EXPECT_EQ(Water_Blocks[27].in_scene, 0);
    EXPECT_FALSE(Hangs(water, Water_Blocks[13].mesh));
    EXPECT_FALSE(Hangs(water, Water_Blocks[27].mesh));
    EXPECT_EQ(Water_Blocks[0].in_scene, 1);
    // Within one cycle only the current frame is left.
    Frame_Step = 1.0;
    for (int i = 0; i < 14; ++i) ASSERT_EQ(UPDATE_VIEW(), 1);
    EXPECT_EQ(water->visuals().size(), 1u);
}

TEST_F(Lake, FogTurnsBlueGreenUnderTheSurfaceOnceAndBackOnce) {
    Frame_Step = 0.25;
    scene_root->set_scene_fog_color(MARKER);
    ASSERT_EQ(UPDATE_VIEW(), 1);
    EXPECT_EQ(scene_root->scene_fog_color(), MARKER) << "above the lake the fog is not touched";

    Player_Racer.pos_y = 1060.0;  // under the surface
    Player_Racer.pos_z = 8500.0;
    ASSERT_EQ(UPDATE_VIEW(), 1);
    EXPECT_EQ(Under_Water, 1);
    EXPECT_EQ(scene_root->scene_fog_color() & 0xFFFFFFu, 0x106999u);
    EXPECT_EQ(scene_root->scene_fog_end(), 150.0f);
    EXPECT_EQ(Water_Blocks[14].in_scene, 1) << "from below the lake shows its underside";
    scene_root->set_scene_fog_color(MARKER);
    ASSERT_EQ(UPDATE_VIEW(), 1);
    EXPECT_EQ(scene_root->scene_fog_color(), MARKER) << "staying under calls no fog";

    // The highest fog level still swings the distance under water, not the device fog.
    Game_Options.fog_level = 3;
    const float end_before = Fog_End;
    Player_Racer.pos_y = 1000.0;
    ASSERT_EQ(UPDATE_VIEW(), 1);
    EXPECT_NE(Fog_End, end_before);
    EXPECT_EQ(scene_root->scene_fog_color(), MARKER);
    Game_Options.fog_level = 1;
    Fog_End = 2000.0f;

    Player_Racer.pos_z = 7000.0;  // out at the dam
    ASSERT_EQ(UPDATE_VIEW(), 1);
    EXPECT_EQ(Under_Water, 0);
    EXPECT_EQ(scene_root->scene_fog_color() & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(scene_root->scene_fog_end(), 2000.0f);
    scene_root->set_scene_fog_color(MARKER);
    ASSERT_EQ(UPDATE_VIEW(), 1);
    EXPECT_EQ(scene_root->scene_fog_color(), MARKER);
}

TEST(ViewCheck, CatchesAWallTheSceneDropsBehindTheRacer) {
    // The data tools' test: in-scene searches against whole-course ones.
    Reset_Course_Tables();
    Fill_Block(Ground_Blocks[0], {Square_Low(-50, 50, -50, 50, 0), Square_High(-50, 50, -50, 50, 0)}, 0);
    Ground_Block_Count = 1;
    const Path_Point from{0, 0, -10, 1024, 0}, to{0, 0, 0, 1024, 0};  // a step along +z, facing +z
    View_Agreement a = Compare_View_Searches(from, to, 7.0, 800.0);
    EXPECT_TRUE(a.ground && a.walls && a.trees);
    EXPECT_EQ(Ground_Blocks[0].in_scene, 0) << "the flags are put back";
    // A wall across the step, wholly behind the eye: out of the view's rectangle.
    Fill_Block(Collision_Blocks[0], {Tri{{{-20, 0, -5}, {20, 0, -5}, {-20, 20, -5}}},
                                     Tri{{{20, 0, -5}, {20, 20, -5}, {-20, 20, -5}}}}, 0);
    Collision_Block_Count = 1;
    a = Compare_View_Searches(from, to, 7.0, 800.0);
    EXPECT_TRUE(a.ground);
    EXPECT_FALSE(a.walls);
    Reset_Course_Tables();
}

}  // namespace
