// The restart on the generated courses: the racer kind and the computer
// racers' models, the day and dark lighting of demos and of the tunnel, the
// racers back at their starts with the restart's skills, and the clocks.
#include <functional>

#include "course/course_fixture.h"
#include "race/race.h"
#include "race/race_local.h"

namespace {

// Vertices of every mesh hanging in a frame's tree: tells one model from another.
uint32_t Model_Vertices(const scene::Frame* frame) {
    // Sums over the frame and, by recursion, everything below it; a visual that is not a
    // MeshBuilder adds nothing. The count tells two models apart only where their totals differ.
    uint32_t n = 0;
    for (const auto& visual : frame->visuals()) {
        if (const auto* mesh = dynamic_cast<const scene::MeshBuilder*>(visual.get())) n += mesh->vertex_count();
    }
    for (const auto& child : frame->children()) n += Model_Vertices(child.get());
    return n;
}

// The tests go the same way: Raced builds a course and puts up the game-over screen, Restart_Race
// runs from there, and the globals and the scene tree show what it changed. That state is global,
// so it is reset on both sides of a test.
class Restarts : public Course_Scene {
protected:
    void SetUp() override {
        Course_Scene::SetUp();
        Reset_Race_State();
        Demo_Mode = 0;
        Game_Options.detail_level = 0;
        Game_Options.sky_model = 0;
    }
    void TearDown() override {
        // Reset while the base class's scene still stands; Course_Scene is torn down last, the
        // reverse of SetUp.
        Reset_Race_State();
        Reset_Menu_State();
        Game_Mode = MODE_MENU;
        Mode_Phase = 0;
        Course_Scene::TearDown();
    }
    // Builds `course` and stands at its game-over screen, as after a race.
    void Raced(Course_Id course) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(BUILD_COURSE(course), 1);
        Restart_Mode = Course_Game_Mode(course);
        Set_Mode(MODE_GAME_OVER, 1, 2);
    }
    // The vertices of model `file` loaded on its own.
    uint32_t Vertices_Of(const char* file) {
        scene::Frame* frame = nullptr;
        scene::AnimationSet* set = nullptr;
        // EXPECT and not ASSERT, as a fatal check cannot stand in a function that returns a value.
        // The model hangs under a frame of its own, released below once the vertices are counted.
        EXPECT_EQ(root->create_frame(nullptr, frame), scene::ok);
        EXPECT_EQ(root->create_animation_set(set), scene::ok);
        EXPECT_EQ(set->load(file, Load_Texture_Uncached, nullptr, frame), scene::ok) << file;
        const uint32_t n = Model_Vertices(frame);
        set->release();
        frame->release();
        return n;
    }
};

TEST_F(Restarts, YAfterASnowboarderRaceRacesASkierAgainstAReloadedRival) {
    // Set before the build, so the rival starts with a model other than the skier and the restart
    // has to change both kind and model.
    Racer_Kind = 1;
    Raced(Course_Id::stunt_2);
    const uint32_t skier = Vertices_Of("stunt_1/skier_1o.X");
    // With equal vertex counts the model check after the restart would pass for the wrong model
    // too.
    ASSERT_NE(skier, Vertices_Of("stunt_2/sb1_o.X"));
    ASSERT_NE(Model_Vertices(AI_Frames[0]), skier);
    AI_Racers[0].path_index = 900;  // somewhere down the course
    Finish_Times[0] = 150000;
    // Counted while the old racers still hang in the scene: the restart must take their tree out
    // when it puts the new one in, or the number grows.
    const size_t frames_in_scene = Scene_Root_Frame->children().size();

    ASSERT_EQ(Restart_Race(), 1);
    EXPECT_EQ(Racer_Kind, 0);
    EXPECT_EQ(Game_Mode, MODE_STUNT_2);
    EXPECT_EQ(Mode_Phase, 1);
    ASSERT_NE(AI_Frames[0], nullptr);
    ASSERT_NE(AI_Animations[0], nullptr);
    EXPECT_EQ(Model_Vertices(AI_Frames[0]), skier);
    EXPECT_EQ(AI_Frames[0]->parent(), Racer_Root_Frame);
    EXPECT_EQ(Racer_Root_Frame->parent(), Scene_Root_Frame);
    EXPECT_EQ(Scene_Root_Frame->children().size(), frames_in_scene) << "the old racers' frames stayed";
    EXPECT_EQ(AI_Racers[0].path_index, 0);
    // 9999999 means no finish yet; it replaces the 2:30.00 set above.
    EXPECT_EQ(Finish_Times[0], 9999999);
}

TEST_F(Restarts, EveryRacerBackAtItsStartWithTheRestartsSkill) {
    Game_Options.racer_count = 4;
    Raced(Course_Id::stunt_2);
    // Each value differs from what the restart must leave, so a field it skipped would show.
    for (int k = 0; k < 4; ++k) {
        AI_Racers[k].path_index = 500;
        AI_Racers[k].jump_count = 3;
        AI_Racers[k].lap = 2;
    }
    ASSERT_EQ(Restart_Race(), 1);
    // Only the two middle entries differ from the builder's table, so AI_Racers[1] and
    // AI_Racers[2] show whether the restart set its own skills.
    const double skill[4] = {1.03, 0.99, 1.0, 0.97};  // the builder's table gives 1.03, 1.0, 0.99, 0.97
    // The first racer waits apart and the other three share one spot. Only x and z are compared
    // below; the heights are not.
    const scene::Vector waiting[4] = {{28650, 0, 7181}, {741, 521, 4266}, {741, 521, 4266}, {741, 521, 4266}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const AI_Racer& r = AI_Racers[k];
        EXPECT_EQ(r.skill, skill[k]);
        EXPECT_EQ(r.path_index, 0);
        EXPECT_EQ(r.jump_count, 0);
        EXPECT_EQ(r.lap, 1);
        // The racer's own position is checked against the first point of its path, its frame
        // against the waiting place.
        EXPECT_EQ(r.pos[0], AI_Paths[k][0].x);
        scene::Vector at;
        AI_Frames[k]->get_position(Scene_Root_Frame, at);
        EXPECT_EQ(at.x, waiting[k].x);
        EXPECT_EQ(at.z, waiting[k].z);
    }
}

TEST_F(Restarts, DemosAlternateSledInTheDarkAndSnowboarderByDay) {
    Game_Options.fog_level = 1;
    Raced(Course_Id::stunt_1);
    const uint32_t sled = Vertices_Of("stunt_1/sm1_o.X"), board = Vertices_Of("stunt_1/sb1_o.X");
    // The third row repeats the first, to show that the dark also comes back after a demo by day.
    const struct {
        int32_t kind, dark;
        uint32_t model;
        scene::LightType light;
        float ambient;
        uint32_t fog;
    } demos[] = {
        {2, 1, sled, scene::LightType::point, 0.45f, 0x000000},
        {1, 0, board, scene::LightType::directional, 0.45f, 0xFFFFFF},
        {2, 1, sled, scene::LightType::point, 0.45f, 0x000000},
    };
    for (const auto& d : demos) {
        SCOPED_TRACE(d.kind);
        Demo_Mode = 1;
        // The restart leaves the game in MODE_STUNT_1, so the game-over screen is set again before
        // the next one.
        Set_Mode(MODE_GAME_OVER, 1, 2);
        ASSERT_EQ(Restart_Race(), 1);
        EXPECT_EQ(Racer_Kind, d.kind);
        EXPECT_EQ(Dark_Course, d.dark);
        EXPECT_EQ(Model_Vertices(AI_Frames[0]), d.model);
        ASSERT_NE(Course_Light, nullptr);
        EXPECT_EQ(Course_Light->type(), d.light);
        EXPECT_EQ(Ambient_Light->color().r, d.ambient);
        // Were the old light left in its frame when the type changes, the second demo would count
        // two.
        EXPECT_EQ(Light_Frame->lights().size(), 1u);
        EXPECT_EQ(Ambient_Light_Frame->lights().size(), 1u);
        // The sun stands in the south-east; the night light hangs over the
        // racer from the restart's first step on.
        scene::Vector at;
        Light_Frame->get_position(Scene_Root_Frame, at);
        const Player_Racer_State& p = Player_Racer;
        const scene::Vector light_at = d.dark ? scene::Vector{float(p.pos_x), float(p.pos_y + 70), float(p.pos_z)}
                                              : scene::Vector{3592, 5000, 20000};
        EXPECT_NEAR(at.x, light_at.x, 1e-3);
        EXPECT_NEAR(at.y, light_at.y, 1e-3);
        EXPECT_NEAR(at.z, light_at.z, 1e-3);
        EXPECT_EQ(Fog_Colour, d.fog);
        EXPECT_EQ(Fog_End, d.dark ? 1300.0f : 2000.0f);
        EXPECT_EQ(Panorama_Picture.size(), 2000000u);
        EXPECT_EQ(Game_Mode, MODE_STUNT_1);
    }
    // Without the hardware device the demos stay in day light.
    Game_Options.software_3d = 1;
    Demo_Mode = 1;
    ASSERT_EQ(Restart_Race(), 1);  // from the dark: back to day
    EXPECT_EQ(Dark_Course, 0);
    // The restart above was the snowboarder's turn, which is by day anyway. Only this one, with
    // the sled, shows that software rendering keeps the dark away.
    ASSERT_EQ(Restart_Race(), 1);
    EXPECT_EQ(Racer_Kind, 2);
    EXPECT_EQ(Dark_Course, 0);
}

TEST_F(Restarts, TheTunnelRaceRestartsInDayLight) {
    Game_Options.fog_level = 2;
    // Set before the build so that the course gets its point light; the check ahead of the restart
    // then proves that the directional light is the restart's work.
    Dark_Course = 1;
    Raced(Course_Id::tunnel_1);
    ASSERT_EQ(Course_Light->type(), scene::LightType::point);
    ASSERT_EQ(Restart_Race(), 1);
    EXPECT_EQ(Dark_Course, 0);
    EXPECT_EQ(Course_Light->type(), scene::LightType::directional);
    EXPECT_EQ(Course_Light->color().r, 1.05f);
    EXPECT_EQ(Fog_Colour, 0xCED5E6u);
    EXPECT_EQ(Fog_End, 1000.0f);
    EXPECT_EQ(Fog_Background, 1);  // near fog by day: the fog colour is the sky
    EXPECT_EQ(Game_Mode, MODE_TUNNEL_1);
}

TEST_F(Restarts, StartClocksByEventAndGameSpeed) {
    // The time left depends on course and speed together: speed 0 gives 70 seconds on stunt_1 but
    // 50 on stunt_2. In these texts a dot follows the minutes when the seconds are below ten, as
    // in 2.01.48, otherwise a colon.
    const struct {
        Course_Id course;
        int32_t game_speed;
        const char* left;
        const char* par;  // what it was before: only stunt_1 sets its par
    } cases[] = {
        {Course_Id::stunt_1, 1, "0:50.00", "2:20.72"}, {Course_Id::stunt_1, 0, "1:10.00", "2:40.15"},
        {Course_Id::stunt_1, 2, "0:45.00", "2.01.48"}, {Course_Id::stunt_2, 0, "0:50.00", "9.09.09"},
        {Course_Id::slalom_1, 2, "0:45.00", "9.09.09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        Release_Course();
        Raced(c.course);
        // Set after the build, so the clocks can follow the speed only if the restart itself reads
        // it.
        Game_Options.game_speed = c.game_speed;
        // A marker: 9 minutes and 9090 ms print as 9.09.09, which must survive wherever the
        // restart leaves the par alone.
        Par_Time = {9, 9090};
        Race_Time = {1, 2345};
        ASSERT_EQ(Restart_Race(), 1);
        char text[32];
        Format_Race_Clock(Time_Left, text);
        EXPECT_STREQ(text, c.left);
        Format_Race_Clock(Par_Time, text);
        EXPECT_STREQ(text, c.par);
        EXPECT_EQ(Race_Time.minutes * 60000 + Race_Time.milliseconds, 0);
    }
}

}  // namespace
