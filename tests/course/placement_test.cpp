// Trees and gates from placement files: the token rules, model choice, boxes
// on the ground, facing, and the table limits.
#include <cmath>
#include <string>

#include "course/test_folder.h"
#include "dynamics/block_fixture.h"

namespace {

// Writes small placement files into a throw-away folder, runs PLACE_TREES and PLACE_GATES on them,
// and checks the return value, the count, the global tables and the text on standard error. The
// fixture must set Course_Frame and fill a ground block before anything is placed, because entries
// take their height from the ground and tree frames hang under the course frame. Each model has
// its own width and height, so a test can read the chosen model back from a placed box. The tables
// are global, so TearDown releases them after every test.
class Placement : public Course_Scene {
protected:
    void SetUp() override {
        Course_Scene::SetUp();
        for (int k = 1; k <= 9; ++k) folder.write("m" + std::to_string(k) + ".x", Row_Of_Triangles(k));
        folder.write("gl.x", Row_Of_Triangles(1));
        folder.write("gr.x", Row_Of_Triangles(2));
        Enter(folder.path());
        ASSERT_EQ(root->create_frame(scene_root, course_frame), scene::ok);
        Course_Frame = course_frame;
        // Flat ground at height 10 over x, z -100 .. 2000.
        Fill_Block(Ground_Blocks[0], {Square_Low(-100, 2000, -100, 2000, 10),
                                      Square_High(-100, 2000, -100, 2000, 10)});
        Ground_Block_Count = 1;
        for (int k = 0; k < 9; ++k) {
            model_names[k] = "m" + std::to_string(k + 1) + ".x";
            trees.model[k] = model_names[k].c_str();
            trees.width[k] = k + 1;          // model k+1 is k+1 wide
            trees.height[k] = 10.0 * (k + 1);  // and 10 (k+1) high
        }
    }
    // Release_Course runs while the fixture still holds its own reference to course_frame; that
    // reference is given up next, and the base scene goes last.
    void TearDown() override {
        Release_Course();
        course_frame->release();
        Course_Scene::TearDown();
    }
    // Overwrites trees.spr on every call, while count passes through in both directions: it gives
    // the first free slot and comes back as the new total.
    int Place_Trees(const std::string& text, int32_t& count) {
        folder.write("trees.spr", text);
        return PLACE_TREES("trees.spr", trees, count);
    }
    // The model (1..9) a placed tree wears, from its box height.
    static int Model_Of(const Sprite& s) { return static_cast<int>(std::lround((s.box.max_y - s.box.min_y) / 10)); }

    Test_Folder folder;
    scene::Frame* course_frame = nullptr;
    // Owns the characters that trees.model points to, so these strings must stay unchanged for as
    // long as trees is in use.
    std::string model_names[9];
    Tree_Model_Set trees{};
    const Gate_Model_Set gates{{"gl.x", "gr.x"}, {6.0, 4.0}, {10.0, 12.0}};
};

// Sizes 100 down to 20 in steps of ten pick models 1 to 9: 80 gives model 3, index 2. The other
// values tried, between steps, too large, too small or negative, all fall to model 9.
TEST_F(Placement, SizeValuePicksTheModel) {
    const struct {
        int32_t size;
        int model;
    } cases[] = {{100, 1}, {90, 2}, {80, 3}, {70, 4}, {60, 5}, {50, 6}, {40, 7}, {30, 8}, {20, 9},
                 {25, 9},  {110, 9}, {0, 9},  {-30, 9}, {10, 9}};
    std::string text;
    for (const auto& c : cases) text += "100 0 100 " + std::to_string(c.size) + "\n";
    int32_t count = 0;
    ASSERT_EQ(Place_Trees(text, count), 1);
    ASSERT_EQ(count, static_cast<int32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Model_Of(Tree_Table[i]), cases[i].model) << "size " << cases[i].size;
        EXPECT_EQ(Tree_Model_Index(cases[i].size), cases[i].model - 1);
    }
    // Trees of one size share one model.
    EXPECT_EQ(Tree_Table[8].visual, Tree_Table[9].visual);
    // Sizes 100 and 90 wear models 1 and 2, so their visuals must differ.
    EXPECT_NE(Tree_Table[0].visual, Tree_Table[1].visual);
}

TEST_F(Placement, TreeStandsOnTheGroundInItsBox) {
    int32_t count = 0;
    ASSERT_EQ(Place_Trees("45.9 999 -30.2 80\n+12 -5 abc 100\n", count), 1);
    ASSERT_EQ(count, 2);
    const Sprite& tree = Tree_Table[0];
    EXPECT_EQ(tree.x, 45);  // tokens read up to the first non-digit
    EXPECT_EQ(tree.z, -30);
    EXPECT_EQ(tree.y, 10);  // the ground, whatever the file's height says
    EXPECT_EQ(tree.in_scene, 0);
    // The box is centred on the whole number kept from the token, not on 45.9: 45 - 1.5 = 43.5.
    // These halves are exact in a float, so plain equality works.
    EXPECT_EQ(tree.box.min_x, 43.5f);  // model 3: 3 wide, 30 high
    EXPECT_EQ(tree.box.max_x, 46.5f);
    EXPECT_EQ(tree.box.min_z, -31.5f);
    EXPECT_EQ(tree.box.max_z, -28.5f);
    EXPECT_EQ(tree.box.min_y, 10);
    EXPECT_EQ(tree.box.max_y, 40);
    ASSERT_NE(tree.frame, nullptr);
    EXPECT_EQ(tree.frame->parent(), course_frame);
    EXPECT_TRUE(tree.frame->visuals().empty());  // the builder attaches them
    scene::Vector at, direction, up;
    ASSERT_EQ(tree.frame->get_position(nullptr, at), scene::ok);
    EXPECT_EQ(at.x, 45);
    EXPECT_EQ(at.y, 10);
    EXPECT_EQ(at.z, -30);
    ASSERT_EQ(tree.frame->get_orientation(nullptr, direction, up), scene::ok);
    EXPECT_NEAR(direction.z, 1, 1e-6);
    EXPECT_NEAR(up.y, 1, 1e-6);
    EXPECT_EQ(Tree_Table[1].x, 12);
    EXPECT_EQ(Tree_Table[1].z, 0);  // no digits: 0
}

// A token counts only once white space follows it, so a final 20 at the very end of the file is
// lost, while one trailing space saves it. A cut entry is dropped with a message, but the call
// still returns 1.
TEST_F(Placement, EntryEndingTheFileWithoutALineEndIsNotPlaced) {
    const struct {
        const char* text;
        int32_t placed;
        bool told;  // a line on standard error says the last entry was cut
    } cases[] = {
        {"1 0 1 20\n2 0 2 20\n", 2, false},
        {"1 0 1 20\n2 0 2 20", 1, true},
        {"1 0 1 20\n2 0 2 20 ", 2, false},
        {"1 0 1 20\n2 0 2\n", 1, true},  // a short last entry
        {"", 0, false},
        {"\n\n", 0, false},
        {"1\t0\t1\t20\r\n2 0\n2 20\n", 2, false},  // any white space separates tokens
    };
    for (const auto& c : cases) {
        // All cases share one fixture, so each starts from a released course, with the frame and
        // the ground put back as SetUp left them.
        Release_Course();
        Course_Frame = course_frame;
        Fill_Block(Ground_Blocks[0], {Square_Low(-100, 2000, -100, 2000, 10),
                                      Square_High(-100, 2000, -100, 2000, 10)});
        Ground_Block_Count = 1;
        int32_t count = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Place_Trees(c.text, count), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count, c.placed) << '"' << c.text << '"';
        EXPECT_EQ(said.find("cut short") != std::string::npos, c.told) << '"' << c.text << "\": " << said;
    }
}

TEST_F(Placement, CountCarriesOnFromTheCaller) {
    int32_t count = 0;
    ASSERT_EQ(Place_Trees("1 0 1 20\n2 0 2 20\n", count), 1);
    ASSERT_EQ(Place_Trees("3 0 3 100\n", count), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Tree_Table[2].x, 3);
    EXPECT_EQ(Model_Of(Tree_Table[2]), 1);
}

TEST_F(Placement, TreeTableHoldsAtMost599) {
    std::string text;
    // Lays the trees on a grid 30 wide and 10 apart: entry 598 lands at x 280, z 190, so every
    // entry is over the ground block.
    for (int i = 0; i < 599; ++i) text += std::to_string(i % 30 * 10) + " 0 " + std::to_string(i / 30 * 10) + " 50\n";
    int32_t count = 0;
    ASSERT_EQ(Place_Trees(text, count), 1);
    EXPECT_EQ(count, 599);

    // Starting again from 0 makes the second run refill the table from its first slot instead of
    // adding to the 599 already there.
    count = 0;
    text += "5 0 5 50\n";
    const uint32_t clock = platform::time_get_time();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Place_Trees(text, count), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Tree past max capacity"), std::string::npos);
    EXPECT_EQ(count, 600);  // the entry that filled the table was stored
    // No grid entry has x 5, so this value proves that slot 599 holds the 600th entry.
    EXPECT_EQ(Tree_Table[599].x, 5);
    // The exact match relies on the clock moving by the pause alone, not by the time the test
    // takes to run.
    EXPECT_EQ(platform::time_get_time() - clock, 5000u);
}

TEST_F(Placement, BadPlacementFilesFail) {
    const struct {
        const char* text;  // null: no file
        const char* message;
        uint32_t pause;
    } cases[] = {
        {nullptr, "trees.spr", 5000},
        {"5000 0 5000 20\n", "A failure occured while building the scene.", 5000},  // over no ground
        {"1 0 1 20\n123456789012 0 1 20\n", "longer than 11 characters", 5000},
    };
    for (const auto& c : cases) {
        // Clears any file an earlier case left, so a null text really means no file wherever it
        // stands in the list.
        std::filesystem::remove(folder.path() / "trees.spr");
        if (c.text) folder.write("trees.spr", c.text);
        int32_t count = 0;
        const uint32_t clock = platform::time_get_time();
        testing::internal::CaptureStderr();
        // Called directly because Place_Trees would write the file and spoil the case without one.
        EXPECT_EQ(PLACE_TREES("trees.spr", trees, count), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // The file and the fault, then the scene failure shown once (the builder adds none).
        EXPECT_NE(err.find("trees.spr"), std::string::npos) << err;
        const size_t shown = err.find("A failure occured while building the scene.");
        EXPECT_NE(shown, std::string::npos) << err;
        // Searching on from just past the first hit proves there is no second. If there were no
        // first hit, shown + 1 would wrap to 0 and this check would pass, so the one before it is
        // needed.
        EXPECT_EQ(err.find("A failure occured while building the scene.", shown + 1), std::string::npos) << err;
        EXPECT_EQ(platform::time_get_time() - clock, c.pause);
    }
    // An 11-character token is fine.
    int32_t count = 0;
    EXPECT_EQ(Place_Trees("00000000001 0 1 20\n", count), 1);
    EXPECT_EQ(Tree_Table[0].x, 1);
}

// A gate entry has five tokens, the last two being kind and angle in degrees. Kind 1 takes the
// first model; 2 and 7 take the second. Angle 0 faces -x, 90 faces +z and 180 faces +x.
TEST_F(Placement, GatesTakeTheirKindsModelAndFacing) {
    folder.write("gates.spr", "100 0 100 1 0\n200 0 100 2 90\n300 0 100 7 180\n");
    int32_t count = 0;
    ASSERT_EQ(PLACE_GATES("gates.spr", gates, count), 1);
    ASSERT_EQ(count, 3);
    const struct {
        float width, height;
        scene::Vector facing;
    } expected[] = {{6, 10, {-1, 0, 0}}, {4, 12, {0, 0, 1}}, {4, 12, {1, 0, 0}}};
    for (int i = 0; i < 3; ++i) {
        const Sprite& gate = Gate_Table[i];
        // The box is not turned with the gate: at 90 and at 180 degrees it keeps the same width of
        // 4 along x.
        EXPECT_EQ(gate.box.max_x - gate.box.min_x, expected[i].width) << i;
        EXPECT_EQ(gate.box.max_y - gate.box.min_y, expected[i].height) << i;
        EXPECT_EQ(gate.box.min_y, 10);
        // Unlike trees, gates hang directly under the scene root, not under the course frame.
        EXPECT_EQ(gate.frame->parent(), scene_root);
        scene::Vector direction, up;
        ASSERT_EQ(gate.frame->get_orientation(nullptr, direction, up), scene::ok);
        EXPECT_NEAR(direction.x, expected[i].facing.x, 1e-5) << i;
        EXPECT_NEAR(direction.z, expected[i].facing.z, 1e-5) << i;
    }
    EXPECT_EQ(Gate_Table[1].visual, Gate_Table[2].visual);  // kinds 2 and 7: the right gate
    EXPECT_NE(Gate_Table[0].visual, Gate_Table[1].visual);
}

// The 200th entry is stored and counted before the call fails, as with the 600th tree. The gates
// run from x 0 to 995, all over the ground, so only the limit can stop them.
TEST_F(Placement, GateTableHoldsAtMost199) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += std::to_string(i * 5) + " 0 50 1 0\n";
    folder.write("gates.spr", text);
    int32_t count = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLACE_GATES("gates.spr", gates, count), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Gate past max capacity"), std::string::npos);
    EXPECT_EQ(count, 200);
}

}  // namespace
