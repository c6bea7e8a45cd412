// Whole courses built from the generated data folder: what every event item
// loads at every detail level and racer kind, the start, the lights, the sky,
// the computer racers on their paths, and builds that fail.
#include <cmath>
#include <numbers>
#include <string>

#include "course/test_folder.h"

namespace {

// What a course build must have loaded, from the course catalogue's rules.
struct Expected_Tables {
    // Expected() fills these by position, so a new field or a changed order has to be carried into
    // each of its return lines.
    int32_t ground, collision, scenery, water, jumps, zones, gate_blocks;
    bool trees, gates;
};

// Works out the table sizes from course, detail level and racer kind. The kind matters for stunt_2
// and speed_1 alone, and a course without a case gets all zeros, which a real build would not
// match.
Expected_Tables Expected(Course_Id course, int32_t detail, int32_t kind) {
    switch (course) {
        case Course_Id::stunt_1: {
            // 7, 10 or 21 GOURAUD files of row 5, 13 of row 6, 3 of row 7 at
            // detail 2; 42 UNLIT files, one more at detail 2.
            const int32_t scenery = detail == 0 ? 7 + 13 + 42 : detail == 1 ? 10 + 13 + 42 : 21 + 13 + 3 + 42 + 1;
            // The scenery sum is 62 at detail 0, 65 at detail 1 and 80 at detail 2. Trees appear
            // from detail 1 here, whereas the other courses have them at detail 2 only.
            return {44, 38, scenery, 28, 1, 0, 0, detail >= 1, false};
        }
        case Course_Id::stunt_2:
            return {40, 23 + (kind == 0 ? 1 : 0), 45, 0, 1, 1, 0, detail == 2, false};
        case Course_Id::slalom_1:
            return {30, 1, 30, 0, 1, 0, 37, detail == 2, true};
        case Course_Id::tunnel_1:
            // Detail 1 adds 30 scenery blocks and detail 2 adds 45 in place of those 30, not on
            // top of them: 33, 63 and 78.
            return {36, 1, 33 + (detail == 1 ? 30 : detail == 2 ? 45 : 0), 0, 1, 0, 0, detail == 2, false};
        case Course_Id::speed_1:
            // Kind 0 gives 3 collision blocks, 49 of scenery and 2 zones; kind 1 gives 2, 49 and
            // 2; kind 2 gives 1, 48 and 1.
            return {45, 1 + (kind == 0 ? 2 : kind == 1 ? 1 : 0), 32 + 2 + 14 + (kind != 2 ? 1 : 0), 0, 1,
                    1 + (kind != 2 ? 1 : 0), 0, detail == 2, false};
    }
    return {};
}

struct Start {
    double x, y, z;
    int32_t heading;
};

// The builds are compared with these positions exactly, without a tolerance, so they must be the
// same double literals that the course start uses.
Start Expected_Start(Course_Id course) {
    switch (course) {
        case Course_Id::stunt_1: return {988.9, 635.0, 11395.57, 3072};
        case Course_Id::stunt_2: return {28776, 0, 7221, 2048};
        case Course_Id::slalom_1: return {23067, 0, 711, 2048};
        case Course_Id::tunnel_1: return {-674, 0, -845, 2048};
        case Course_Id::speed_1: return {25643, 1809, -1619, 2048};
    }
    return {};
}

// Compares pointers and looks only at the visuals attached to this very frame. A mesh on a child
// frame does not count, which is why the callers name the exact frame they expect.
bool Hangs_On(const scene::Frame* frame, const scene::Visual* visual) {
    for (const auto& v : frame->visuals()) {
        if (v.get() == visual) return true;
    }
    return false;
}

using Builds = Course_Scene;

TEST_F(Builds, EveryEventItemBuildsAtEveryDetailLevelAndRacerKind) {
    // Six items, three detail levels and three racer kinds make 54 builds in one fixture, so
    // whatever a build leaves behind would show up in the next one.
    for (int32_t item = 1; item <= 6; ++item) {
        Course_Id course;
        ASSERT_TRUE(Course_Of_Event_Item(item, course));
        for (int32_t detail = 0; detail <= 2; ++detail) {
            for (int32_t kind = 0; kind <= 2; ++kind) {
                SCOPED_TRACE("item " + std::to_string(item) + " detail " + std::to_string(detail) +
                             " kind " + std::to_string(kind));
                // The old course goes first, because the counts below are totals and would
                // otherwise include the previous build's blocks. The options must be set before
                // the build, which chooses its files by them.
                Release_Course();
                Game_Options.detail_level = detail;
                Racer_Kind = kind;
                ASSERT_EQ(BUILD_COURSE(course), 1) << Failure_Text;
                const Expected_Tables e = Expected(course, detail, kind);
                EXPECT_EQ(Ground_Block_Count, e.ground);
                EXPECT_EQ(Collision_Block_Count, e.collision);
                EXPECT_EQ(Scenery_Block_Count, e.scenery);
                EXPECT_EQ(Water_Block_Count, e.water);
                EXPECT_EQ(Jump_Block_Count, e.jumps);
                EXPECT_EQ(Zone_Block_Count, e.zones);
                EXPECT_EQ(Gate_Block_Count, e.gate_blocks);
                EXPECT_EQ(Tree_Count > 0, e.trees);
                EXPECT_EQ(Gate_Count > 0, e.gates);
                // The count has to stay below the capacity, not just reach it, so at least one
                // place is left free in the largest case as well.
                EXPECT_LT(Tree_Count, TREE_CAPACITY);

                // Everything drawn hangs on its frame; the invisible blocks never do.
                for (int32_t i = 0; i < Ground_Block_Count; ++i) {
                    // These loops assert instead of expecting, so the first bad block ends the
                    // test and does not repeat the same message for dozens of blocks.
                    ASSERT_EQ(Ground_Blocks[i].in_scene, 1);
                    ASSERT_TRUE(Hangs_On(Course_Frame, Ground_Blocks[i].mesh));
                }
                for (int32_t i = 0; i < Collision_Block_Count; ++i) ASSERT_EQ(Collision_Blocks[i].in_scene, 1);
                for (int32_t i = 0; i < Scenery_Block_Count; ++i) ASSERT_EQ(Scenery_Blocks[i].in_scene, 1);
                for (int32_t i = 0; i < Water_Block_Count; ++i) {
                    ASSERT_EQ(Water_Blocks[i].in_scene, 1);
                    // Water hangs on a frame of its own, so looking for it on Course_Frame would
                    // fail.
                    ASSERT_TRUE(Hangs_On(Water_Frame, Water_Blocks[i].mesh));
                }
                for (int32_t i = 0; i < Tree_Count; ++i) {
                    ASSERT_EQ(Tree_Table[i].in_scene, 1);
                    // A tree has its own frame, which lets FACE_TREES turn it without moving its
                    // neighbours.
                    ASSERT_TRUE(Hangs_On(Tree_Table[i].frame, Tree_Table[i].visual));
                }
                for (int32_t i = 0; i < Gate_Count; ++i) ASSERT_EQ(Gate_Table[i].in_scene, 1);
                // Each course has exactly one jump block, so index 0 is valid in every build. The
                // block is marked for queries although it is not drawn.
                EXPECT_EQ(Jump_Blocks[0].in_scene, 0);
                EXPECT_EQ(Jump_Blocks[0].query_set, 1);
                EXPECT_FALSE(Hangs_On(Course_Frame, Jump_Blocks[0].mesh));
                for (int32_t i = 0; i < Zone_Block_Count; ++i) EXPECT_EQ(Zone_Blocks[i].in_scene, 0);
                for (int32_t i = 0; i < Gate_Block_Count; ++i) EXPECT_EQ(Gate_Blocks[i].in_scene, 0);

                // Only the first banner hangs on the course; the spinning tunnel on stunt_2.
                for (int b = 0; b < 4; ++b) ASSERT_NE(Banner_Meshes[b], nullptr);
                EXPECT_TRUE(Hangs_On(Course_Frame, Banner_Meshes[BANNER_STR]));
                EXPECT_FALSE(Hangs_On(Course_Frame, Banner_Meshes[BANNER_RDY]));
                EXPECT_EQ(Spin_Frame != nullptr, course == Course_Id::stunt_2);
                EXPECT_EQ(Water_Animation_Count, course == Course_Id::stunt_1 ? 1 : 0);
                // The fixture switches the sky model off, so these builds must not load a dome;
                // SkyDomeByViewDistanceAndDarkness covers the other setting.
                EXPECT_EQ(Sky_Mesh, nullptr);

                // The player at the start; one computer racer and no more.
                const Start s = Expected_Start(course);
                EXPECT_EQ(Player_Racer.pos_x, s.x);
                EXPECT_EQ(Player_Racer.pos_y, s.y);
                EXPECT_EQ(Player_Racer.pos_z, s.z);
                EXPECT_EQ(Player_Racer.heading, s.heading);
                EXPECT_EQ(Player_Racer.travel_heading, s.heading);
                EXPECT_EQ(Player_Racer.up_y, 1.0);
                // The fixture asks for one racer. Entry 0 therefore has a frame, an animation and
                // lap 1, while lap 0 and a null frame mark entry 1 as unused.
                EXPECT_NE(AI_Frames[0], nullptr);
                EXPECT_NE(AI_Animations[0], nullptr);
                EXPECT_EQ(AI_Frames[1], nullptr);
                EXPECT_EQ(AI_Racers[1].lap, 0);
                EXPECT_EQ(AI_Racers[0].lap, 1);
            }
        }
    }
}

TEST_F(Builds, Stunt1WaterRunsOverItsTwentyEightFrames) {
    ASSERT_EQ(BUILD_COURSE(Course_Id::stunt_1), 1);
    EXPECT_EQ(Water_Animation[0].first, 0);
    EXPECT_EQ(Water_Animation[0].current, 0);
    // The value equals the 28 water blocks that Expected() gives for this course. Their indices
    // run from 0 to 27, so it lies one past the final block.
    EXPECT_EQ(Water_Animation[0].last, 28);
    EXPECT_GT(Demo_Point_Count, 0);
    EXPECT_EQ(Demo_Point, 0);
}

TEST_F(Builds, CameraAndLightsAtTheStart) {
    // The ambient light is 0.1 for a dark course without fog, but 0.45 again at fog level 2. A
    // dark course gets a point light 25 above the start, for example 635 + 25 = 660 on stunt_1,
    // while a light one gets the same directional light wherever the start is.
    const struct {
        Course_Id course;
        int32_t dark, fog;
        float ambient;
        scene::LightType second;
        float range;  // 0: no range set
        scene::Vector light_at;
    } cases[] = {
        {Course_Id::stunt_1, 0, 0, 0.45f, scene::LightType::directional, 0, {3592, 5000, 20000}},
        {Course_Id::stunt_1, 1, 0, 0.1f, scene::LightType::point, 0, {988.9f, 660, 11395.57f}},
        {Course_Id::tunnel_1, 1, 0, 0.1f, scene::LightType::point, 100, {-674, 25, -845}},
        {Course_Id::speed_1, 1, 2, 0.45f, scene::LightType::point, 100, {25643, 1834, -1619}},
        {Course_Id::slalom_1, 0, 3, 0.45f, scene::LightType::directional, 0, {3592, 5000, 20000}},
    };
    for (const auto& c : cases) {
        Release_Course();
        Dark_Course = c.dark;
        Game_Options.fog_level = c.fog;
        ASSERT_EQ(BUILD_COURSE(c.course), 1);
        ASSERT_NE(Ambient_Light, nullptr);
        ASSERT_NE(Course_Light, nullptr);
        EXPECT_EQ(Ambient_Light->type(), scene::LightType::ambient);
        EXPECT_FLOAT_EQ(Ambient_Light->color().g, c.ambient);
        EXPECT_EQ(Course_Light->type(), c.second);
        // A range of 0 in the table stands for a light whose range was left alone, and such a
        // light reports infinity.
        if (c.range > 0) {
            EXPECT_EQ(Course_Light->range(), c.range);
        } else {
            EXPECT_TRUE(std::isinf(Course_Light->range()));
        }
        EXPECT_FLOAT_EQ(Course_Light->color().r, c.dark ? 1.0f : 1.05f);
        scene::Vector at;
        ASSERT_EQ(Light_Frame->get_position(nullptr, at), scene::ok);
        EXPECT_FLOAT_EQ(at.x, c.light_at.x);
        EXPECT_FLOAT_EQ(at.y, c.light_at.y);
        EXPECT_FLOAT_EQ(at.z, c.light_at.z);
    }
    // The camera stands at the player's start, looking along the start direction.
    scene::Vector at, direction, up;
    // This reads the camera left by the last row of the table, slalom_1 with its start at x 23067
    // and heading 2048, which looks along -x. Another row put at the end would need other numbers
    // here.
    ASSERT_EQ(Camera_Frame->get_position(nullptr, at), scene::ok);
    ASSERT_EQ(Camera_Frame->get_orientation(nullptr, direction, up), scene::ok);
    EXPECT_FLOAT_EQ(at.x, 23067);
    EXPECT_NEAR(direction.x, -1, 1e-6);
    EXPECT_NEAR(up.y, 1, 1e-6);
}

// The sky dome a build loads, identified by its size and its first texel.
struct Dome {
    float top;
    uint32_t texel;
};

// Loads the file directly, apart from any course, to get values a built sky can be compared with.
// The checks in it are EXPECT because ASSERT cannot be used in a function that returns a value.
Dome Loaded_Dome(const char* file) {
    scene::MeshBuilder* mesh = nullptr;
    EXPECT_EQ(scene::MeshBuilder::create(mesh), scene::ok);
    EXPECT_EQ(mesh->load(file, Load_Texture_PPM), scene::ok) << file;
    scene::Box box;
    mesh->get_box(box);
    // A build stretches the dome to 1.2 times its height, so a file whose top is at 1000 is
    // expected at 1200. Both values are copied out before the mesh is released.
    const Dome dome{box.max.y * 1.2f, mesh->textures().empty() ? 0u : mesh->textures()[0]->pixel(3, 3)};
    mesh->release();
    return dome;
}

TEST_F(Builds, SkyDomeByViewDistanceAndDarkness) {
    Sky_Model_Active = 1;
    // The rows show that darkness and course choose the first part of the name and view distance
    // the end. A dark stunt_1 and a light tunnel_1 share the stn1 domes, while a dark stunt_2
    // keeps its own. At view distance 2, speed_1 takes the dome ending in 2000 and stunt_2 the one
    // ending in 1300; the value 7 on stunt_1 also ends in 1300.
    const struct {
        Course_Id course;
        int32_t view_distance, dark;
        const char* file;
    } cases[] = {
        {Course_Id::stunt_1, 0, 0, "stunt_1/sst1800.X"},   {Course_Id::stunt_1, 1, 1, "stunt_1/stn11100.X"},
        {Course_Id::stunt_1, 7, 0, "stunt_1/sst11300.X"},  {Course_Id::tunnel_1, 0, 0, "stunt_1/stn1800.X"},
        {Course_Id::speed_1, 2, 0, "speed_1/ssp12000.X"},  {Course_Id::slalom_1, 1, 0, "slalom_1/ssl11100.X"},
        {Course_Id::stunt_2, 2, 1, "stunt_2/sst21300.X"},
    };
    for (const auto& c : cases) {
        Release_Course();
        Game_Options.view_distance = c.view_distance;
        Dark_Course = c.dark;
        ASSERT_EQ(BUILD_COURSE(c.course), 1) << c.file;
        ASSERT_NE(Sky_Mesh, nullptr);
        ASSERT_NE(Sky_Frame, nullptr);
        // The sky is a direct child of the scene root, not of Course_Frame, so it can be moved
        // independently of the course.
        EXPECT_EQ(Sky_Frame->parent(), scene_root);
        EXPECT_TRUE(Hangs_On(Sky_Frame, Sky_Mesh));
        EXPECT_EQ(Sky_Mesh->quality(), scene::quality::unlit_flat);
        scene::Box box;
        Sky_Mesh->get_box(box);
        const Dome expected = Loaded_Dome(c.file);
        EXPECT_FLOAT_EQ(box.max.y, expected.top) << c.file;
        ASSERT_FALSE(Sky_Mesh->textures().empty());
        EXPECT_EQ(Sky_Mesh->textures()[0]->pixel(3, 3), expected.texel) << c.file;
    }
}

// The horizontal angle, in degrees, between two directions.
double Angle_Between(double ax, double az, double bx, double bz) {
    // The dot product over both lengths is the cosine, so (1, 0) and (0, 1) give 0 and thus 90
    // degrees. Neither direction may have length zero, as the division would then have no meaning.
    const double dot = (ax * bx + az * bz) / (std::hypot(ax, az) * std::hypot(bx, bz));
    // Rounding can put the cosine of two parallel directions slightly above 1, where acos gives
    // NaN; the clamp keeps it within its domain.
    return std::acos(std::fmax(-1.0, std::fmin(1.0, dot))) * 180.0 / std::numbers::pi;
}

TEST_F(Builds, ComputerRacersStandAtTheStartOfTheirPaths) {
    Game_Options.racer_count = 4;
    // Which path and skill a racer gets depends on the racer kind as well as the course: on
    // speed_1, kind 0 runs the paths in the order 1, 2, 3, 4 and kind 2 in the order 2, 4, 3, 1.
    const struct {
        Course_Id course;
        int32_t kind;
        double skill[4];
        const char* path[4];
    } cases[] = {
        {Course_Id::stunt_1, 0, {1.0, 1.05, 1.0, 1.0},
         {"stunt_1\\vue\\t9_01.vue", "stunt_1\\vue\\st1_o2.vue", "stunt_1\\vue\\st1_o3.vue", "stunt_1\\vue\\st1_o4.vue"}},
        {Course_Id::stunt_2, 1, {1.03, 1.0, 0.99, 0.97},
         {"stunt_2\\vue\\st2_o1.vue", "stunt_2\\vue\\st2_o3.vue", "stunt_2\\vue\\st2_o2.vue", "stunt_2\\vue\\st2_o4.vue"}},
        {Course_Id::speed_1, 0, {1.05, 1.05, 1.02, 1.0},
         {"speed_1\\vue\\sp1_o1.vue", "speed_1\\vue\\sp1_o2.vue", "speed_1\\vue\\sp1_o3.vue", "speed_1\\vue\\sp1_o4.vue"}},
        {Course_Id::speed_1, 2, {1.0, 1.0, 1.02, 1.0},
         {"speed_1\\vue\\sp1_o2.vue", "speed_1\\vue\\sp1_o4.vue", "speed_1\\vue\\sp1_o3.vue", "speed_1\\vue\\sp1_o1.vue"}},
        {Course_Id::tunnel_1, 2, {1.3, 1.3, 1.3, 1.3},
         {"tunnel_1\\vue\\tn1_o1.vue", "tunnel_1\\vue\\tn1_o2.vue", "tunnel_1\\vue\\tn1_o3.vue", "tunnel_1\\vue\\tn1_o4.vue"}},
    };
    // Being static, the array takes no room on the stack. It is read anew for each racer, so only
    // the current path's points count.
    static Path_Point expected_path[VIEW_PATH_POINTS];
    const int32_t TRICKS[4] = {1, 2, 0, 1};
    for (const auto& c : cases) {
        Release_Course();
        Racer_Kind = c.kind;
        ASSERT_EQ(BUILD_COURSE(c.course), 1);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(c.path[k]);
            const AI_Racer& racer = AI_Racers[k];
            int32_t points = 0;
            ASSERT_EQ(Read_View_Path(c.path[k], points, expected_path), 1);
            EXPECT_EQ(racer.point_count, points);
            EXPECT_EQ(AI_Paths[k][0].x, expected_path[0].x);
            EXPECT_EQ(AI_Paths[k][1].z, expected_path[1].z);
            EXPECT_EQ(racer.skill, c.skill[k]);
            EXPECT_EQ(racer.trick, TRICKS[k]);
            EXPECT_EQ(racer.lap, 1);
            EXPECT_EQ(racer.path_index, 0);
            EXPECT_EQ(racer.speed, 2.0);
            EXPECT_EQ(racer.lean, 60);
            EXPECT_EQ(racer.pose, 120.0);
            EXPECT_NE(AI_Frames[k], nullptr);
            // On the ground under the first point, with that face's normal.
            const Block_Face* face = nullptr;
            double ground = 0;
            // Asks the ground query itself for the face and height at the racer's x and z. The
            // racer must hold the same face pointer, not an equal copy, and its height comes from
            // the ground instead of from the path point.
            ASSERT_EQ(FINDFACE2(racer.pos[0], racer.pos[2], 0, face, ground), 1);
            EXPECT_EQ(racer.pos[0], expected_path[0].x);
            EXPECT_EQ(racer.pos[1], ground);
            EXPECT_EQ(racer.face, face);
            EXPECT_EQ(racer.normal[1], face->normal.y);
            // The model faces back along the path (its nose is its -z), level with the slope.
            const double travel_x = expected_path[1].x - expected_path[0].x;
            const double travel_z = expected_path[1].z - expected_path[0].z;
            // The direction is negated because the nose is at -z. Only the horizontal part is
            // compared, since the slope tilts the model, and 5 degrees of slack are allowed
            // against the path's first step.
            EXPECT_LT(Angle_Between(-racer.dir[0], -racer.dir[2], travel_x, travel_z), 5.0);
            EXPECT_NEAR(std::hypot(racer.dir[0], racer.dir[1], racer.dir[2]), 1.0, 1e-5);
        }
    }
}

TEST_F(Builds, RacerKindOutsideTheThreeRacesAsSkier) {
    Racer_Kind = 5;
    ASSERT_EQ(BUILD_COURSE(Course_Id::slalom_1), 1);
    // The build writes the corrected kind back to the global, so code that runs after it sees 0
    // and not 5.
    EXPECT_EQ(Racer_Kind, 0);
    ASSERT_NE(AI_Animations[0], nullptr);
    EXPECT_GT(AI_Animations[0]->animation_count(), 0u);
}

// A copy of the generated data folder (links) in which a test changes files.
class Broken_Builds : public Course_Scene {
protected:
    // The course folders as links to the generated files (their "vue" folders
    // as real folders of links, so a test may replace a path file).
    void Mirror(const std::vector<std::string>& left_out = {}) {
        for (const char* f : {"stunt_1", "stunt_2", "slalom_1", "tunnel_1", "speed_1"}) {
            // Wrapping the literal in std::string compares the text; two char pointers would
            // compare addresses. The names to leave out apply to stunt_1 alone, and the other four
            // courses stay complete.
            std::vector<std::string> out = f == std::string("stunt_1") ? left_out : std::vector<std::string>{};
            out.push_back("vue");
            folder.mirror(f, out);
            folder.mirror(std::string(f) + "/vue");
        }
        // The working directory changes only after all the links exist, since the loaders open
        // their files relative to it.
        Enter(folder.path());
    }
    // Builds stunt_1, expects it to fail and returns what it wrote to standard error. The capture
    // starts right before the build, so the text belongs to this one attempt.
    std::string Build_Stunt_1() {
        testing::internal::CaptureStderr();
        EXPECT_EQ(BUILD_COURSE(Course_Id::stunt_1), 0);
        return testing::internal::GetCapturedStderr();
    }
    Test_Folder folder;
};

TEST_F(Broken_Builds, MissingGroundFileEndsTheBuildThere) {
    Mirror({"t9sa2m05.X"});
    const std::string err = Build_Stunt_1();
    EXPECT_NE(err.find("stunt_1/t9sa2m05.X"), std::string::npos) << err;
    EXPECT_NE(err.find("A failure occured while building the scene."), std::string::npos);
    EXPECT_NE(std::string(Failure_Text).find("D3DRMERR_FILENOTFOUND"), std::string::npos);
    EXPECT_EQ(Ground_Block_Count, 8);  // t9_cr1..4 and t9sa2m01..04
    // Zero collision blocks and no banner show that the build stopped at the ground files and did
    // not carry on with later steps. The eight blocks already loaded stay in their table.
    EXPECT_EQ(Collision_Block_Count, 0);
    EXPECT_EQ(Banner_Meshes[0], nullptr);
}

TEST_F(Broken_Builds, BrokenFilesOfEveryKindFailTheBuild) {
    const struct {
        const char* file;  // in stunt_1
        const char* text;  // null: removed
        const char* says;
    } cases[] = {
        {"xst1uc04.X", "xof 0302txt 0032\nMesh { 3; 1;2;", "stunt_1/xst1uc04.X"},
        {"t9_pines.spr", "100 0 100 20\n1234567890123 0 1 20\n", "stunt_1/t9_pines.spr"},
        {"t9_decid.spr", nullptr, "stunt_1/t9_decid.spr"},
        {"STRT_SET.X", nullptr, "stunt_1/STRT_SET.X"},
        {"skier_1o.X", "not a mesh", "stunt_1/skier_1o.X"},
        {"vue/t9_01.vue", nullptr, "stunt_1/vue/t9_01.vue"},
        {"vue/t9_01.vue", "0 0 0 0\n", "stunt_1/vue/t9_01.vue"},  // no points at all
        {"vue/demo.vue", nullptr, "stunt_1/vue/demo.vue"},
    };
    for (const auto& c : cases) {
        Release_Course();
        // A new folder for each case means that one broken file cannot cause the failure expected
        // of the next.
        Test_Folder copy;
        copy.mirror("stunt_1", {"vue"});
        copy.mirror("stunt_1/vue");
        // The entry is a link to the generated file. It must be removed before writing, because a
        // write through the link would change the shared data for other tests.
        std::filesystem::remove(copy.path() / "stunt_1" / c.file);
        if (c.text) copy.write(std::string("stunt_1/") + c.file, c.text);
        Enter(copy.path());
        const std::string err = Build_Stunt_1();
        EXPECT_NE(err.find(c.says), std::string::npos) << c.file << ": " << err;
    }
}

TEST_F(Broken_Builds, PathStartingOverAHoleFailsTheBuild) {
    Mirror();
    // As above, the link goes before the replacement is written, so the generated path file stays
    // as it is.
    std::filesystem::remove(folder.path() / "stunt_1/vue/t9_01.vue");
    // A path far outside the course: one point line to the east.
    folder.write("stunt_1/vue/t9_01.vue",
                 "0 0 0 0\n0 90000 11000 700 90010 11000 700 0 0 0 0\n0 90010 11000 700 90020 11000 700 0 0 0 0\n");
    const std::string err = Build_Stunt_1();
    EXPECT_NE(err.find("A failure occured while building the scene."), std::string::npos);
    EXPECT_NE(err.find("stunt_1/vue/t9_01.vue"), std::string::npos) << err;
}

TEST_F(Broken_Builds, FailingSceneCallsEndTheBuild) {
    Mirror();
    // The nth call of the operation fails. With create_light the 2 lets the first light succeed
    // and stops the build at the second one.
    const struct {
        const char* operation;
        int nth;
        const char* expect;  // in the failure record, or on standard error
    } cases[] = {
        {"frame.set_position", 1, "A failure occured while building the scene."},  // the camera
        {"root.create_frame", 1, "D3DRMERR_BADVALUE"},                             // Course_Frame
        {"root.create_light", 2, "D3DRMERR_BADVALUE"},
        {"frame.add_light", 1, "D3DRMERR_BADVALUE"},
        {"frame.add_visual", 1, "D3DRMERR_BADVALUE"},     // attaching the first ground block
        {"animation_set.load", 1, "D3DRMERR_BADVALUE"},   // the racer model
        {"animation_set.set_time", 1, "D3DRMERR_BADVALUE"},
    };
    for (const auto& c : cases) {
        Release_Course();
        // Without the reset, the text of the previous case could satisfy this case's search, since
        // most rows look for the same code.
        Reset_Failure_Record();
        scene::inject_fault(c.operation, c.nth, scene::err::bad_value);
        const std::string err = Build_Stunt_1();
        scene::clear_faults();
        // Some calls report through the failure record and others through the message on standard
        // error, so the text may be in either place.
        EXPECT_TRUE(std::string(Failure_Text).find(c.expect) != std::string::npos ||
                    err.find(c.expect) != std::string::npos)
            << c.operation << ": " << Failure_Text << " / " << err;
    }
    Release_Course();
    // Building again in the same folder shows that the failures came from the injected faults and
    // that no half-built course is in the way.
    EXPECT_EQ(BUILD_COURSE(Course_Id::stunt_1), 1);  // and the folder itself is fine
}

}  // namespace
