// The event frames: start clocks, the countdown with its banners and sounds,
// the race clocks, rings, lines, placings, the ways to lose and the course
// rules of the five events.
#include <unistd.h>

#include <filesystem>

#include "race/race_fixture.h"
#include "race/race_local.h"

namespace race_test {
namespace {

// Runs single event frames from inside the built data folder, because the first frame of an event
// loads its pictures by relative path. Phase numbers pick the part under test: 1 sets clocks and
// pictures, 2 the view distance, 4 to 7 the countdown and 8 the race.
class Event_Test : public Racer_Test {
protected:
    void SetUp() override {
        Racer_Test::SetUp();
        // Saved before the chdir so that TearDown can go back; the working folder belongs to the
        // whole process and would otherwise leak into later tests.
        previous_folder = std::filesystem::current_path();
        ASSERT_EQ(chdir(KELVARA_BINARY_DIR "/data"), 0) << "build the data_folder target first";
        Place(0, 0, 3072);
        Player_Racer.speed = 10.0;
        // A race frame moves the clocks by Frame_Time minus Phase_Clock. Equal values mean no time
        // passes, so a test sees a clock move only when it advances Frame_Time itself.
        Phase_Clock = Frame_Time = 5000;
    }
    void TearDown() override {
        // Some tests point this at a viewport on their own stack, which is gone by now. It is
        // cleared before the base teardown runs.
        RM_Viewport = nullptr;
        std::filesystem::current_path(previous_folder);
        Racer_Test::TearDown();
    }
    // One race frame of `mode` with the racer at (x, y, z).
    void Race_At(int32_t mode, double x, double y, double z) {
        // Phase 8 is the race itself. The phase is set again on each call, so a test can run
        // another race frame even after the last one moved on to the game over or placing mode.
        Set_Mode(mode, 1, 8);
        Player_Racer.pos_x = x;
        Player_Racer.pos_y = y;
        Player_Racer.pos_z = z;
        // A failed ASSERT here leaves this helper but not the calling test, which carries on with
        // its next line.
        ASSERT_EQ(EVENT_FRAME(), 1);
    }
    std::filesystem::path previous_folder;
};

TEST_F(Event_Test, TheFirstFrameSetsTheEventsClocks) {
    struct Case {
        int32_t mode, game_speed;
        // Clocks are pairs of minutes and milliseconds within the minute, so {1, 10000} is 70
        // seconds. The time left depends on both the event and the game speed.
        Race_Clock time_left, par;
    } cases[] = {
        {MODE_STUNT_1, 0, {1, 10000}, {2, 40159}},  {MODE_STUNT_1, 1, {0, 50000}, {2, 20725}},
        {MODE_STUNT_1, 2, {0, 45000}, {2, 1482}},   {MODE_STUNT_1, 7, {9, 9}, {9, 9}},  // left alone
        {MODE_STUNT_2, 0, {0, 50000}, {2, 40824}},  {MODE_SLALOM_1, 2, {0, 40000}, {2, 1658}},
        {MODE_TUNNEL_1, 1, {0, 59000}, {2, 55724}}, {MODE_SPEED_1, 0, {9, 9}, {9, 9}},  // set at GO, no par
    };
    for (const Case& c : cases) {
        Game_Options.game_speed = c.game_speed;
        // {9, 9} is no real starting time, so finding it afterwards proves that the frame did not
        // write the clock. Race_Time gets {3, 3} for the same reason.
        Time_Left = Par_Time = {9, 9};
        Race_Time = {3, 3};
        Set_Mode(c.mode, 1, 1);
        ASSERT_EQ(EVENT_FRAME(), 1) << c.mode;
        EXPECT_EQ(Mode_Phase, 2);
        EXPECT_EQ(Time_Left.minutes, c.time_left.minutes) << c.mode << " " << c.game_speed;
        EXPECT_EQ(Time_Left.milliseconds, c.time_left.milliseconds) << c.mode << " " << c.game_speed;
        EXPECT_EQ(Par_Time.minutes, c.par.minutes) << c.mode;
        EXPECT_EQ(Par_Time.milliseconds, c.par.milliseconds) << c.mode;
        EXPECT_EQ(Race_Time.minutes, c.mode == MODE_STUNT_1 ? 0 : 3);  // only stunt_1 clears it here
        // The same frame fills the border picture, which is why this test needs the data folder.
        EXPECT_EQ(Border_Picture.size(), 700000u);
    }
}

TEST_F(Event_Test, ADarkRaceTakesTheSkyDomeDown) {
    struct Case {
        int32_t mode, dark, sky_model;
        // The dome comes down when the course is dark and a sky model is active. Either flag at 0
        // leaves it hanging, as the last three rows show.
        bool dome_after;
    } cases[] = {
        {MODE_TUNNEL_1, 1, 1, false},  // the tunnel, raced in the dark: the night panorama only
        {MODE_STUNT_1, 1, 1, false},   // a dark demo course
        {MODE_TUNNEL_1, 0, 1, true},   // the tunnel by day keeps its dome
        {MODE_SLALOM_1, 0, 1, true},
        {MODE_TUNNEL_1, 1, 0, true},   // no sky model: the dome is left alone
    };
    for (const Case& c : cases) {
        scene::Frame sky;
        scene::MeshBuilder* dome = nullptr;
        // The test holds its own reference to the dome until the release at the end of the loop.
        // The pointer therefore stays good for the comparison and for the second race start, after
        // the frame has dropped it.
        ASSERT_EQ(scene::MeshBuilder::create(dome), scene::ok);
        ASSERT_EQ(sky.add_visual(dome), scene::ok);
        Sky_Frame = &sky;
        Sky_Mesh = dome;
        Dark_Course = c.dark;
        Sky_Model_Active = c.sky_model;
        Set_Mode(c.mode, 1, 1);
        ASSERT_EQ(EVENT_FRAME(), 1) << c.mode;
        // The dome is looked for by address among the frame's visuals, so another visual hanging
        // there would not count as the dome.
        bool hangs = false;
        for (const auto& v : sky.visuals()) hangs = hangs || v.get() == dome;
        EXPECT_EQ(hangs, c.dome_after) << c.mode << " dark " << c.dark << " sky model " << c.sky_model;
        // a second race start on a dome already taken down goes on
        Set_Mode(c.mode, 1, 1);
        EXPECT_EQ(EVENT_FRAME(), 1);
        // Both globals refer to objects of this loop pass and are cleared before those go away.
        Sky_Frame = nullptr;
        Sky_Mesh = nullptr;
        dome->release();
    }
}

TEST_F(Event_Test, AMissingPictureStopsTheEvent) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "kelvara_race_empty";
    std::filesystem::create_directories(empty);
    // In an empty folder the first picture load fails and the frame returns 0, the value that
    // stops the event. TearDown brings the old working folder back.
    ASSERT_EQ(chdir(empty.c_str()), 0);
    Set_Mode(MODE_SLALOM_1, 1, 1);
    EXPECT_EQ(EVENT_FRAME(), 0);
}

TEST_F(Event_Test, ViewDistanceByOptionAndEvent) {
    scene::Viewport viewport;
    RM_Viewport = &viewport;
    struct Case {
        int32_t mode, option;
        // Options 0, 1 and 2 give 800, 1100 and 1300 on stunt_1, while speed_1 gets 2000 for
        // option 2. The viewport is shared by all rows, so the last row also proves that 1300 is
        // written for the unknown option 7: the row before it left 2000 behind.
        float back;
    } cases[] = {{MODE_STUNT_1, 0, 800}, {MODE_STUNT_1, 1, 1100}, {MODE_STUNT_1, 2, 1300},
                 {MODE_SPEED_1, 2, 2000}, {MODE_SLALOM_1, 7, 1300}};
    for (const Case& c : cases) {
        Game_Options.view_distance = c.option;
        Set_Mode(c.mode, 1, 2);
        ASSERT_EQ(EVENT_FRAME(), 1);
        EXPECT_EQ(Mode_Phase, 3);
        EXPECT_FLOAT_EQ(viewport.back(), c.back) << c.mode << " " << c.option;
    }
}

// Adds what the countdown swaps and plays: four banner meshes, a course frame with the STR banner
// already hanging, as at a race's start, and the sounds. Each later phase takes one banner down
// and hangs the next, so a test that enters midway must hang the right banner first.
class Countdown_Test : public Event_Test {
protected:
    void SetUp() override {
        Event_Test::SetUp();
        ASSERT_EQ(scene::create_root(root), scene::ok);
        Course_Frame = &course_frame;
        for (int b = 0; b < 4; ++b) ASSERT_EQ(root->create_mesh_builder(Banner_Meshes[b]), scene::ok);
        ASSERT_EQ(Course_Frame->add_visual(Banner_Meshes[BANNER_STR]), scene::ok);
        Sounds({1, 2, 3, 5, 21});
    }
    void TearDown() override {
        while (!course_frame.visuals().empty()) course_frame.delete_visual(course_frame.visuals().back().get());
        // The course frame has been emptied by now, so these releases give up the test's own
        // references. The root that created the meshes is released after them.
        for (auto*& banner : Banner_Meshes) {
            banner->release();
            banner = nullptr;
        }
        Course_Frame = nullptr;
        root->release();
        Event_Test::TearDown();
    }
    // Compares addresses in the course frame's visuals. A banner that exists but has been taken
    // down gives false.
    bool Hanging(int banner) const {
        for (const auto& v : course_frame.visuals())
            if (v.get() == Banner_Meshes[banner]) return true;
        return false;
    }
    // Frames of the countdown until the phase changes, with `ms` between frames.
    int Frames_Until_Next_Phase(uint32_t ms) {
        // Counts the frames up to and including the one that changes the phase. Frame_Time is read
        // from the platform clock after each sleep, since the countdown waits for real
        // milliseconds and not for a number of frames. After 999 frames without a change the
        // result is -1, so a stuck countdown fails the test instead of hanging it.
        const int32_t phase = Mode_Phase;
        for (int frame = 1; frame < 1000; ++frame) {
            platform::sleep_ms(ms);
            Frame_Time = platform::time_get_time();
            EXPECT_EQ(EVENT_FRAME(), 1);
            if (Mode_Phase != phase) return frame;
        }
        return -1;
    }
    scene::Root* root = nullptr;
    scene::Frame course_frame;
};

TEST_F(Countdown_Test, BannersAndCallsThreeSecondsThenOneThenOne) {
    Game_Mode = MODE_SLALOM_1;
    // A clock that is not zero, so that the check after GO can tell that it was cleared.
    Race_Time = {0, 4321};
    Set_Mode(MODE_SLALOM_1, 1, 1);
    // Phases 1, 2 and 3 do their work in one frame each and do not wait, so no sleep is needed
    // here.
    for (int32_t phase = 2; phase <= 4; ++phase) {
        ASSERT_EQ(EVENT_FRAME(), 1);
        EXPECT_EQ(Mode_Phase, phase);  // one frame each
    }
    EXPECT_EQ(Frames_Until_Next_Phase(20), 1);  // phase 4 starts the wait
    EXPECT_EQ(Applause_On, 1);
    EXPECT_EQ(Frames_Until_Next_Phase(100), 30);  // 3000 ms
    EXPECT_TRUE(Hanging(BANNER_RDY));
    EXPECT_FALSE(Hanging(BANNER_STR));
    EXPECT_TRUE(Playing(1));
    // 1000 ms at 100 ms a frame makes 10 frames, both for this wait and for the one that ends in
    // GO.
    EXPECT_EQ(Frames_Until_Next_Phase(100), 10);
    EXPECT_TRUE(Hanging(BANNER_SET));
    EXPECT_TRUE(Playing(2));
    EXPECT_EQ(Frames_Until_Next_Phase(100), 10);
    EXPECT_EQ(Mode_Phase, 8);
    EXPECT_TRUE(Hanging(BANNER_GO));
    EXPECT_FALSE(Hanging(BANNER_SET));
    EXPECT_TRUE(Playing(3));
    EXPECT_TRUE(Playing(5));   // the skis' hiss
    EXPECT_FALSE(Playing(21));  // no engine for a skier
    EXPECT_EQ(Race_Time.milliseconds, 0);  // the clock starts at GO
    EXPECT_EQ(Restart_Mode, MODE_SLALOM_1);
    EXPECT_DOUBLE_EQ(AI_Pace_Base, 1.22);
}

TEST_F(Countdown_Test, TheSledStartsItsEngineAtTheCountdownAndWritesItsTuningSet) {
    Racer_Kind = 2;
    Engine_Frequency = 22050;
    // Enters at phase 4, the frame that starts the waiting. For a sled that frame also starts the
    // engine sound, at the pitch held in Engine_Frequency.
    Set_Mode(MODE_SPEED_1, 1, 4);
    Time_Left = {0, 0};
    ASSERT_EQ(EVENT_FRAME(), 1);
    EXPECT_TRUE(Playing(21));
    uint32_t hz = 0;
    ASSERT_EQ(Sound_Slots[21]->get_frequency(hz), platform::ok);
    EXPECT_EQ(hz, 22050u);
    // Phases 5 and 6 are skipped, so the banners are swapped by hand. Phase 7 takes SET down and
    // hangs GO, and it should find SET hanging.
    course_frame.delete_visual(Banner_Meshes[BANNER_STR]);
    course_frame.add_visual(Banner_Meshes[BANNER_SET]);
    Set_Mode(MODE_SPEED_1, 1, 7);
    platform::sleep_ms(1000);
    ASSERT_EQ(EVENT_FRAME(), 1);
    EXPECT_EQ(Mode_Phase, 8);
    EXPECT_FALSE(Playing(5));  // no hiss under a sled
    // From here on the values are the sled's set for speed_1, written in the countdown's last
    // phase. A skier on another event gets different numbers.
    EXPECT_DOUBLE_EQ(Gravity_Scale, 14.0);
    EXPECT_DOUBLE_EQ(AI_Gravity_Scale, 24.0);
    EXPECT_DOUBLE_EQ(Speed_Factor, 1.1);
    EXPECT_DOUBLE_EQ(Throttle_Max, 33.0);
    EXPECT_DOUBLE_EQ(AI_Speed_Scale, 10.0);
    EXPECT_EQ(Time_Left.milliseconds, 45000);  // speed_1's time, set at GO
}

TEST_F(Countdown_Test, ARestartPutsTheRacerBackAtTheStartForANewCountdown) {
    // The restart runs one racer step, and a step with no ground below it fails. This level patch
    // at height 1500 covers the start point near (989, 11396).
    Slope(Ground_Blocks[Ground_Block_Count++], 500, 1500, 10900, 11900, 1500.0f, 0.0f);
    // The GO banner hangs as it would during a race, so the restart has something to swap back to
    // STR.
    course_frame.delete_visual(Banner_Meshes[BANNER_STR]);
    course_frame.add_visual(Banner_Meshes[BANNER_GO]);
    Restart_Mode = MODE_STUNT_1;
    Set_Mode(MODE_GAME_OVER, 1, 2);
    // From here to the frame counter the test fills in the leftovers of a finished race: a far
    // position, a passed ring, finish times and the end flags. Each gets a value that the restart
    // must replace, so a forgotten reset shows up below.
    Player_Racer.pos_x = -9000;
    Player_Racer.pos_z = -10700;
    Player_Racer.speed = 3.0;
    Player_Racer.heading = 100;
    Ring_Passed[1] = 1;
    Finish_Time = 150000;
    Finish_Times[0] = 140000;
    Final_Stretch = 1;
    Race_Over = Racer_Stopped = 1;
    Race_Time = {2, 3000};
    Race_Frame_Count = 99;

    ASSERT_EQ(Restart_Race(), 1);
    EXPECT_EQ(Game_Mode, MODE_STUNT_1);
    EXPECT_EQ(Mode_Phase, 1);
    EXPECT_NEAR(Player_Racer.pos_x, 988.9, 1e-6);
    // Heading 3072 faces -z, so the one step at speed 0.2 lowers z by 0.2. The height checked next
    // is the ground's 1500 plus the racer's standing height of 7.
    EXPECT_NEAR(Player_Racer.pos_z, 11395.57 - 0.2, 1e-5);  // the first step's move
    EXPECT_DOUBLE_EQ(Player_Racer.pos_y, 1507.0);  // stood on the ground by the first step
    EXPECT_EQ(Player_Racer.heading, 3072);
    EXPECT_DOUBLE_EQ(Player_Racer.speed, 0.2);   // that step's slope speed from standing
    EXPECT_EQ(Ring_Passed[1], 0);
    EXPECT_EQ(Finish_Time, 0);
    // 9999999 is the entry for a computer racer that has no finish time. It sorts behind real
    // times, so the racer does not count against the player's placing.
    EXPECT_EQ(Finish_Times[0], 9999999);
    EXPECT_EQ(Final_Stretch, 0);
    EXPECT_EQ(Race_Over, 0);
    EXPECT_EQ(Racer_Stopped, 0);
    EXPECT_EQ(Race_Time.minutes, 0);
    EXPECT_EQ(Race_Frame_Count, 0);
    EXPECT_TRUE(Hanging(BANNER_STR));
    EXPECT_FALSE(Hanging(BANNER_GO));
    // And the countdown can swap the banners again.
    for (int32_t phase = 1; phase < 5; ++phase) ASSERT_EQ(EVENT_FRAME(), 1);
    // The four frames above end in phase 5, whose wait is again the full 3000 ms. That shows the
    // restart left no half-spent countdown behind.
    EXPECT_EQ(Frames_Until_Next_Phase(100), 30);
    EXPECT_TRUE(Hanging(BANNER_RDY));
}

TEST_F(Event_Test, TuningSetsByEventAndKind) {
    struct Case {
        int32_t mode, kind, demo;
        // Tuning depends on event, racer kind and, in the tunnel sled rows, demo mode: the demo
        // raises the pace base from 1.6 to 1.8 and lowers the floor from 125 to 120.
        double gravity, ai_gravity, speed_factor, pace_base, pace_floor, throttle_max;
    } cases[] = {
        {MODE_STUNT_1, 0, 0, 2.0, 3.0, 1.0, 1.2, 125, 25.0},
        {MODE_STUNT_1, 1, 0, 4.75, 3.0, 1.0, 1.2, 125, 25.0},
        {MODE_STUNT_1, 7, 0, 2.0, 3.0, 1.0, 1.2, 125, 25.0},  // stunt_1 races any other kind as a skier
        {MODE_STUNT_2, 2, 0, 9.5, 9.5, 1.0, 2.0, 123, 27.0},
        {MODE_TUNNEL_1, 0, 0, 7.0, 8.2, 1.3, 1.2, 125, 25.0},
        {MODE_TUNNEL_1, 2, 0, 13.0, 13.0, 1.0, 1.6, 125, 30.0},
        {MODE_TUNNEL_1, 2, 1, 13.0, 13.0, 1.0, 1.8, 120, 30.0},
        {MODE_SLALOM_1, 7, 0, 99, 99, 99, 99, 99, 25.0},  // nothing written
    };
    for (const Case& c : cases) {
        Reset_Race_State();
        // 99 marks a value the frame did not write. Throttle_Max is not marked, so the 25.0 in the
        // last row is what it held before the frame.
        Gravity_Scale = AI_Gravity_Scale = Speed_Factor = AI_Pace_Base = AI_Pace_Floor = 99;
        Racer_Kind = c.kind;
        Demo_Mode = c.demo;
        Set_Mode(c.mode, 1, 7);
        // Phase_Clock is set to the present and nothing sleeps before the frame, unlike in the
        // sled's countdown test. The checks below look at the values written, not at the phase
        // reached.
        Phase_Clock = platform::time_get_time();
        ASSERT_EQ(EVENT_FRAME(), 1);
        EXPECT_DOUBLE_EQ(Gravity_Scale, c.gravity) << c.mode << " " << c.kind;
        EXPECT_DOUBLE_EQ(AI_Gravity_Scale, c.ai_gravity) << c.mode << " " << c.kind;
        EXPECT_DOUBLE_EQ(Speed_Factor, c.speed_factor) << c.mode << " " << c.kind;
        EXPECT_DOUBLE_EQ(AI_Pace_Base, c.pace_base) << c.mode << " " << c.kind;
        EXPECT_DOUBLE_EQ(AI_Pace_Floor, c.pace_floor) << c.mode << " " << c.kind;
        EXPECT_DOUBLE_EQ(Throttle_Max, c.throttle_max) << c.mode << " " << c.kind;
        EXPECT_EQ(Restart_Mode, c.mode);
    }
    Demo_Mode = 0;
}

TEST_F(Event_Test, TheClocksRunOnTheFrameTimeAndTheTimeRunsOut) {
    Race_Time = {0, 59800};
    Time_Left = {1, 200};
    // 500 ms pass. The race clock goes from 59800 to 60300, which carries into {1, 300}. The time
    // left goes from 60200 to 59700, which borrows the minute and gives {0, 59700}.
    Frame_Time = Phase_Clock + 500;
    Race_At(MODE_STUNT_1, 0, 0, 0);
    EXPECT_EQ(Race_Time.minutes, 1);
    EXPECT_EQ(Race_Time.milliseconds, 300);
    EXPECT_EQ(Time_Left.minutes, 0);
    EXPECT_EQ(Time_Left.milliseconds, 59700);
    // Phase_Clock catches up with Frame_Time in each race frame. Otherwise the same 500 ms would
    // be counted again in the next one.
    EXPECT_EQ(Phase_Clock, Frame_Time);

    Time_Left = {0, 300};
    Frame_Time += 500;
    Race_At(MODE_STUNT_1, 0, 0, 0);
    // 300 less 500 stops at zero and does not go negative. Running out sets Race_Over; the mode
    // changes later, once Racer_Stopped is set too.
    EXPECT_EQ(Time_Left.milliseconds, 0);
    EXPECT_EQ(Race_Over, 1);
    EXPECT_EQ(Game_Mode, MODE_STUNT_1);  // coasting to a stop first
    Racer_Stopped = 1;
    Race_At(MODE_STUNT_1, 0, 0, 0);
    EXPECT_EQ(Game_Mode, MODE_GAME_OVER);
    EXPECT_EQ(Mode_Phase, 1);

    // speed_1 never runs out of time.
    Race_Over = Racer_Stopped = 0;
    Time_Left = {0, 300};
    Frame_Time += 500;
    Race_At(MODE_SPEED_1, 0, 0, 0);
    EXPECT_EQ(Time_Left.milliseconds, 0);
    EXPECT_EQ(Race_Over, 0);
}

TEST_F(Event_Test, RingsAddTheirBonusOnceAndRescueATimedOutRace) {
    Sounds({13});
    struct Case {
        int32_t mode, game_speed;
        double x, y, z;
        int ring;
        // The bonus is the difference between the two clocks. At game speed 0 the first ring gives
        // 40 seconds: 50000 + 40000 = 90000, which carries into {1, 30000}. At speeds 2 and 1 the
        // stunt_1 rows give 25 and 30 seconds.
        Race_Clock before, after;
    } cases[] = {
        {MODE_STUNT_1, 0, 108.245, 439.445, 2063, 0, {0, 50000}, {1, 30000}},
        {MODE_STUNT_1, 2, -3947, -696.7, -1113.31, 1, {0, 10000}, {0, 35000}},
        {MODE_STUNT_1, 1, -8964.465, -1705.26, -3245, 2, {0, 0}, {0, 30000}},
        {MODE_STUNT_1, 5, 108.245, 439.445, 2063, 0, {0, 10000}, {0, 10000}},  // other speeds add nothing
        {MODE_STUNT_2, 0, 14730, 4640, 12071, 1, {0, 30000}, {0, 80000}},    // no carry into minutes
        {MODE_TUNNEL_1, 0, -16280.5, -3170, -250, 0, {0, 20000}, {0, 79000}},
    };
    for (const Case& c : cases) {
        Clear_Race_Values();
        Game_Options.game_speed = c.game_speed;
        Time_Left = c.before;
        // Passing a ring must clear both flags within the same frame. The third row starts with no
        // time at all, and the race still goes on.
        Race_Over = Racer_Stopped = 1;  // the time had run out and the racer was stopping
        Race_At(c.mode, c.x, c.y, c.z);
        EXPECT_EQ(Ring_Passed[c.ring], 1) << c.mode << " ring " << c.ring;
        EXPECT_EQ(Time_Left.minutes, c.after.minutes) << c.mode << " ring " << c.ring;
        EXPECT_EQ(Time_Left.milliseconds, c.after.milliseconds) << c.mode << " ring " << c.ring;
        EXPECT_EQ(Race_Over, 0);
        EXPECT_EQ(Racer_Stopped, 0);
        EXPECT_EQ(Game_Mode, c.mode);  // the race goes on
        EXPECT_TRUE(Playing(13));
        // Once only.
        const Race_Clock after = Time_Left;
        // The racer stands in the same ring for a second frame. Ring_Passed keeps the bonus from
        // being paid again, as it would be on each frame the racer spends inside.
        Race_At(c.mode, c.x, c.y, c.z);
        EXPECT_EQ(Time_Left.milliseconds, after.milliseconds);
    }
    // Outside the window, or above the bands: nothing.
    Clear_Race_Values();
    Time_Left = {0, 10000};
    // x 140 lies beside the ring at the right height, and the next call is at the right x but too
    // high. Neither may mark the ring or add time.
    Race_At(MODE_STUNT_1, 140, 439.445, 2063);
    Race_At(MODE_STUNT_1, 108.245, 470, 2063);
    EXPECT_EQ(Ring_Passed[0], 0);
    EXPECT_EQ(Time_Left.milliseconds, 10000);
}

TEST(Ring_Order, ASlabWithoutItsBandHidesTheLaterRingsForThatFrame) {
    // Ring 0 across z 0..10 (window on x), ring 1 across x 100..110 (window on z).
    const Ring_Band low_band{0, 10, 0, 10};
    const Ring_Band mid_band{40, 60, 0, 10};
    Ring rings[3] = {{AXIS_Z, 0, 10, AXIS_X, {low_band, low_band, low_band, low_band, low_band}},
                     {AXIS_X, 100, 110, AXIS_Z, {mid_band, mid_band, mid_band, mid_band, mid_band}},
                     {AXIS_X, -10, -5, AXIS_Z, {low_band, low_band, low_band, low_band, low_band}}};
    // The third ring fills x -10 to -5, which no point below reaches, so the results depend on the
    // first two rings.
    int32_t passed[3] = {0, 0, 0};
    // In ring 0's slab above its bands: ring 1 is not looked at.
    EXPECT_EQ(Ring_Passed_Now(rings, passed, 105, 50, 5), -1);
    // Once ring 0 is passed it no longer hides ring 1.
    passed[0] = 1;
    EXPECT_EQ(Ring_Passed_Now(rings, passed, 105, 50, 5), 1);
    // In ring 0's band but outside its window the later rings are tested.
    Ring wide[3] = {rings[0], rings[1], rings[2]};
    // Height 50 now falls within ring 0's band while x 105 is outside its window of 500 to 510.
    // That is a plain miss, so the search goes on and finds ring 1.
    for (Ring_Band& b : wide[0].bands) b = {40, 60, 500, 510};
    passed[0] = 0;
    EXPECT_EQ(Ring_Passed_Now(wide, passed, 105, 50, 5), 1);
    // Bands are half-open in height, windows open.
    passed[0] = passed[1] = 0;
    // Height 0 counts as inside and height 10 as outside, so two bands that meet at a height do
    // not both claim it. In the last call x 0 sits exactly on the window's edge and misses.
    EXPECT_EQ(Ring_Passed_Now(rings, passed, 5, 0, 5), 0);
    EXPECT_EQ(Ring_Passed_Now(rings, passed, 5, 10, 5), -1);
    EXPECT_EQ(Ring_Passed_Now(rings, passed, 0, 5, 5), -1);
}

TEST_F(Event_Test, EveryEventsLines) {
    scene::Viewport viewport;
    RM_Viewport = &viewport;
    struct Point {
        double x, z;
    };
    struct Case {
        int32_t mode;
        // The first two points lie one unit to either side of the final stretch line. The end
        // point is 300 units past the finish point. The courses run along different axes, and the
        // slalom crosses its stretch line in z but its finish in x.
        Point before, final_stretch, finish, end;
    } cases[] = {
        {MODE_STUNT_1, {0, -8099}, {0, -8101}, {0, -10344}, {0, -10644}},
        {MODE_SPEED_1, {-13199, 0}, {-13201, 0}, {-14768, 0}, {-15068, 0}},
        {MODE_STUNT_2, {12499, 7201}, {12499, 7199}, {12000, 4445}, {12000, 4145}},
        {MODE_SLALOM_1, {16701, 3999}, {16701, 4001}, {18736, 4001}, {19036, 4001}},
        {MODE_TUNNEL_1, {-46492, 0}, {-46494, 0}, {-48315, 0}, {-48615, 0}},
    };
    for (const Case& c : cases) {
        Clear_Race_Values();
        // The speed is well above the limit under which a racer in the final stretch has lost;
        // otherwise stunt_1 and stunt_2 could end in game over before the finish.
        Player_Racer.speed = 10.0;
        Race_Time = {1, 2345};
        Race_At(c.mode, c.before.x, 0, c.before.z);
        EXPECT_EQ(Final_Stretch, 0) << c.mode;
        Race_At(c.mode, c.final_stretch.x, 0, c.final_stretch.z);
        EXPECT_EQ(Final_Stretch, 1) << c.mode;
        // Entering the final stretch also moves the back of the view out to 2000, whatever the
        // view option was.
        EXPECT_FLOAT_EQ(viewport.back(), 2000.0f);
        EXPECT_EQ(Finish_Time, 0);
        Race_At(c.mode, c.finish.x, 0, c.finish.z);
        EXPECT_EQ(Finish_Time, 60000 + 2345) << c.mode;
        EXPECT_EQ(Game_Mode, c.mode);
        // The clock is moved on after the finish, so the last check proves that Finish_Time keeps
        // the 62345 ms of the first crossing and is not taken again at the end line.
        Race_Time = {1, 9000};
        Race_At(c.mode, c.end.x, 0, c.end.z);
        EXPECT_EQ(Game_Mode, MODE_PLACING) << c.mode;
        EXPECT_EQ(Mode_Phase, 1);
        EXPECT_EQ(Race_Time.milliseconds, 9000);  // the clock stops at the end line
        EXPECT_EQ(Finish_Time, 62345);
    }
}

TEST_F(Event_Test, PlacingsAgainstTheComputerRacersTimes) {
    struct Case {
        int32_t finish;
        int32_t ai[4];
        // The placing is one plus the number of computer times at or below the player's. For
        // 100000 against 50000, 80000 and 120000, two are ahead, so the player is third.
        int32_t placing;
    } cases[] = {
        {100000, {9999999, 9999999, 9999999, 9999999}, 1},  // racing alone
        {100000, {90000, 9999999, 9999999, 9999999}, 2},
        {90000, {90000, 9999999, 9999999, 9999999}, 2},  // a tie places the player behind
        {100000, {9999999, 50000, 120000, 80000}, 3},    // sorted first
        {100000, {1, 2, 3, 4}, 5},
        {10000000, {9999999, 9999999, 9999999, 9999999}, 5},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) Finish_Times[i] = c.ai[i];
        Finish_Time = c.finish;
        // This point is past the finish and the end line alike. Finish_Time is already set, so the
        // crossing does not replace it before the placing is worked out.
        Race_At(MODE_STUNT_1, 0, 0, -10644);
        EXPECT_EQ(Placing, c.placing) << c.finish;
        EXPECT_EQ(Game_Mode, MODE_PLACING);
        EXPECT_TRUE(std::is_sorted(Finish_Times, Finish_Times + 4));
    }
}

TEST_F(Event_Test, WaysToLose) {
    struct Case {
        int32_t mode;
        double x, y, z, speed;
        int32_t final_stretch;
        // Most limits have a row on each side: speed 4.0 loses and 4.1 does not, and height 546
        // loses where 548 does not.
        bool lost;
    } cases[] = {
        {MODE_STUNT_1, 0, -3000, -9000, 4.0, 1, true},  // stopped in the final stretch
        {MODE_STUNT_1, 0, -3000, -9000, 4.1, 1, false},
        {MODE_STUNT_1, 800, 546, 5000, 20, 0, true},  // down in the chasm
        {MODE_STUNT_1, 800, 548, 5000, 20, 0, false},
        {MODE_STUNT_2, 27000, 7264, 7000, 20, 0, true},  // the gap by the start
        {MODE_STUNT_2, 27000, 7266, 7000, 20, 0, false},
        {MODE_STUNT_2, 12000, 0, 5000, 3.0, 1, true},
        {MODE_TUNNEL_1, -30000, -7401, 0, 20, 0, true},
        {MODE_TUNNEL_1, -30000, -7399, 0, 20, 0, false},
        {MODE_SPEED_1, -14000, -3000, 0, 0.0, 1, false},  // no way to lose but the time
        {MODE_SLALOM_1, 17000, 0, 4001, 0.0, 1, false},
    };
    for (const Case& c : cases) {
        Clear_Race_Values();
        Final_Stretch = c.final_stretch;
        Player_Racer.speed = c.speed;
        // A full minute is left, so a lost race in these rows comes from the position or speed and
        // not from the clock.
        Time_Left = {1, 0};
        Race_At(c.mode, c.x, c.y, c.z);
        EXPECT_EQ(Game_Mode == MODE_GAME_OVER, c.lost) << c.mode << " " << c.x << " " << c.y << " " << c.z;
    }
}

TEST_F(Event_Test, TakeOffGravityZones) {
    struct Case {
        int32_t mode, kind;
        double x, y, z;
        // The zone is chosen by event, racer kind and position. On stunt_1 a skier passes from
        // zone to zone by z and later by x; in the tunnel height counts too, as -9000 gets 14.5
        // and -9100 leaves the value alone.
        double gravity;  // 99: left as it was
    } cases[] = {
        {MODE_STUNT_1, 0, 0, 0, 8000, 99},   {MODE_STUNT_1, 0, 0, 0, 7000, 2.0},
        {MODE_STUNT_1, 0, 0, 0, 5000, 3.0},  {MODE_STUNT_1, 0, 0, 0, 3000, 2.5},
        {MODE_STUNT_1, 0, 0, 0, 500, 2.0},   {MODE_STUNT_1, 0, -2000, 0, 0, 3.5},
        {MODE_STUNT_1, 0, -4000, 0, 0, 2.0}, {MODE_STUNT_1, 1, 0, 0, 500, 3.75},
        {MODE_STUNT_1, 2, -8000, 0, 0, 10.0}, {MODE_SPEED_1, 0, 0, 3000, 0, 10.0},
        {MODE_SPEED_1, 1, 0, 200, 0, 12.0},  {MODE_SPEED_1, 2, 0, 200, 0, 99},
        {MODE_TUNNEL_1, 0, -35000, 0, 0, 7.7}, {MODE_TUNNEL_1, 0, -31900, 0, 0, 6.0},
        {MODE_TUNNEL_1, 2, -43000, -9000, 0, 14.5}, {MODE_TUNNEL_1, 2, -43000, -9100, 0, 99},
        {MODE_TUNNEL_1, 2, -44000, 0, 0, 99},  // no rule between -46000 and -43100
        {MODE_TUNNEL_1, 2, -42500, 0, 0, 14.8}, {MODE_SLALOM_1, 0, 0, 0, 0, 99},
    };
    for (const Case& c : cases) {
        Clear_Race_Values();
        Racer_Kind = c.kind;
        // The marker tells a zone without a rule, where the old gravity stays, from one that sets
        // a value.
        Gravity_Scale = 99;
        Time_Left = {1, 0};
        Race_At(c.mode, c.x, c.y, c.z);
        EXPECT_DOUBLE_EQ(Gravity_Scale, c.gravity) << c.mode << " " << c.kind << " " << c.x << " " << c.z;
    }
}

TEST_F(Event_Test, Speed1FeedsABoostInAHundredthAStepAndPacesTheSled) {
    Time_Left = {1, 0};
    Boost_Pending = 0.2;
    Speed_Factor = 1.0;
    Frame_Step = 1.5;
    // Each frame moves 0.01 times Frame_Step, here 0.015, from the pending boost to the speed
    // factor. Thirteen frames move 0.195, and the fourteenth may take no more than the 0.005 that
    // remains, so the factor ends at 1.2 and not at 1.21.
    for (int i = 0; i < 13; ++i) Race_At(MODE_SPEED_1, 0, 5000, 0);
    EXPECT_NEAR(Speed_Factor, 1.195, 1e-9);
    Race_At(MODE_SPEED_1, 0, 5000, 0);
    EXPECT_NEAR(Speed_Factor, 1.2, 1e-9);  // the last of it
    EXPECT_DOUBLE_EQ(Boost_Pending, 0.0);

    Racer_Kind = 2;
    AI_Pace_Base = 2.9;
    Race_At(MODE_SPEED_1, 0, -2514, 0);
    EXPECT_DOUBLE_EQ(AI_Pace_Base, 2.9);
    // The computer racers' pace base drops to 2.3 once a sled player is below a height between
    // -2514 and -2516. Above it the value stays as it was.
    Race_At(MODE_SPEED_1, 0, -2516, 0);
    EXPECT_DOUBLE_EQ(AI_Pace_Base, 2.3);
}

TEST_F(Event_Test, Stunt2SpinsItsTunnel) {
    scene::Frame spin;
    Spin_Frame = &spin;
    Time_Left = {1, 0};
    // The frame adds 0.05 and makes 6.3, which is past a full turn of about 6.2832. One turn is
    // taken off, leaving about 0.0168.
    Spin_Angle = 6.25;
    Race_At(MODE_STUNT_2, 0, 0, 0);
    EXPECT_NEAR(Spin_Angle, 6.3 - 6.28318530718, 1e-9);
    scene::Vector dir, up;
    ASSERT_EQ(spin.get_orientation(nullptr, dir, up), scene::ok);
    // The frame's up vector is turned about z by the angle, so it must match the wrapped
    // Spin_Angle and not the sum before wrapping.
    EXPECT_NEAR(up.x, std::sin(Spin_Angle), 1e-5);
    EXPECT_NEAR(up.y, std::cos(Spin_Angle), 1e-5);
    // The global points at a frame on this test's stack and is cleared before that goes.
    Spin_Frame = nullptr;
}

}  // namespace
}  // namespace race_test
