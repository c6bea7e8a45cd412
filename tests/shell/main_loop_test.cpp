// The main loop's mode dispatch, the frame cycle's failure paths and the
// window procedure's life-cycle, on the headless platform.
#include <gtest/gtest.h>
#include <unistd.h>

#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "race/race.h"
#include "platform/fault.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "shell/display_setup.h"
#include "shell/failure.h"
#include "shell/game_fixture.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

// The base fixture must finish its own start-up first: opening the race display relies on the
// window, the platform objects and an active application. Each test then begins with a display
// that can draw and flip, and sets the mode it needs itself.
class MainLoop : public game_test::Game {
protected:
    void SetUp() override {
        Game::SetUp();
        ASSERT_EQ(App_Active, 1);
        ASSERT_EQ(Open_Race_Display(), 1);
    }
};

TEST_F(MainLoop, FrameCycleRunsOnlyWhereTheModeShowsTheScene) {
    struct Case {
        int32_t mode, page, phase;
        bool cycle;
    };
    // Columns are mode, page, phase and whether the frame cycle must run. Mode 0 has both
    // outcomes: page 2 runs the cycle at phase 3 but not at phase 2, and page 4 at phase 2 but not
    // at phase 1, so page and phase count as well as the mode.
    const Case cases[] = {
        {0, 1, 1, false}, {0, 2, 2, false}, {0, 2, 3, true},   {0, 4, 1, false},
        {0, 4, 2, true},  {0, 3, 5, false}, {1, 1, 1, true},   {3, 1, 8, true},
        {6, 1, 4, true},  {2, 1, 1, true},  {100, 1, 1, false}, {104, 1, 2, false},
    };
    for (const Case& c : cases) {
        Set_Mode(c.mode, c.page, c.phase);
        // Read after Set_Mode, so that only frames counted by the single pass below enter the
        // difference.
        int32_t before = Race_Frame_Count;
        EXPECT_NE(Main_Loop_Pass(), LOOP_CYCLE_FAILED);
        EXPECT_EQ(Race_Frame_Count - before, c.cycle ? 1 : 0)
            << "mode " << c.mode << " page " << c.page << " phase " << c.phase;
    }
}

TEST_F(MainLoop, InactiveApplicationStopsTheRaceButNotTheScreens) {
    platform::inject_activation(false);
    Drain();
    ASSERT_EQ(App_Active, 0);
    Set_Mode(MODE_STUNT_1, 1, 8);
    EXPECT_EQ(Main_Loop_Pass(), LOOP_GO_ON);
    EXPECT_EQ(Race_Frame_Count, 0);
    // The same inactive state must still let a screen step run; the phase moving from 1 to 2
    // proves that it did.
    Set_Mode(MODE_GAME_OVER, 1, 1);
    EXPECT_EQ(Main_Loop_Pass(), LOOP_GO_ON);
    EXPECT_EQ(Mode_Phase, 2);  // the game-over step ran
    platform::inject_activation(true);
    Drain();
    // The game-over pass has moved the state on, so the race mode is set again before checking
    // that frames resume.
    Set_Mode(MODE_STUNT_1, 1, 8);
    Main_Loop_Pass();
    EXPECT_EQ(Race_Frame_Count, 1);
}

TEST_F(MainLoop, StepReturningZeroEndsTheProgram) {
    Set_Mode(MODE_GAME_OVER, 1, 1);
    // DirectDraw codes are 0x88760000 plus a number, and 450 is DDERR_SURFACELOST. The cast keeps
    // the bit pattern while fitting the signed result type.
    platform::inject_fault("surface.flip", 1, static_cast<int32_t>(0x88760000u + 450));
    EXPECT_EQ(Main_Loop_Pass(), LOOP_STEP_FAILED);
    EXPECT_EQ(Failure_Flag, 1);
    EXPECT_NE(std::string(Failure_Text).find("DDERR_SURFACELOST"), std::string::npos);
}

TEST_F(MainLoop, FrameCycleFailsWithoutDepthBuffer) {
    Set_Mode(MODE_STUNT_1, 1, 8);
    // The display stays open and only this object is gone, which makes the frame cycle, not a mode
    // step, the part that reports failure.
    Depth_Buffer.reset();
    EXPECT_EQ(Main_Loop_Pass(), LOOP_CYCLE_FAILED);
}

TEST_F(MainLoop, FailedFlipEndsTheFrameCycle) {
    Set_Mode(MODE_STUNT_1, 1, 8);
    platform::inject_fault("surface.flip", 1, static_cast<int32_t>(0x80004005u));
    EXPECT_EQ(Main_Loop_Pass(), LOOP_CYCLE_FAILED);
    EXPECT_NE(std::string(Failure_Text).find("DirectDraw Error DDERR_GENERIC"), std::string::npos);
}

TEST_F(MainLoop, LostDisplayIsRetriedNotAFailure) {
    Set_Mode(MODE_STUNT_1, 1, 8);
    Primary_Surface->mark_lost();
    // The restore is made to fail with the surface-lost code, so the first pass is skipped and the
    // second one gets the surface back.
    platform::inject_fault("surface.restore", 1, static_cast<int32_t>(0x88760000u + 450));
    EXPECT_EQ(Main_Loop_Pass(), LOOP_GO_ON);
    EXPECT_EQ(Race_Frame_Count, 0);  // the pass was skipped before the flip
    EXPECT_EQ(Main_Loop_Pass(), LOOP_GO_ON);
    EXPECT_EQ(Race_Frame_Count, 1);  // restored on the next pass
    // The pass that restores the surface leaves the viewport marked dirty; the next pass clears
    // the mark.
    EXPECT_EQ(Viewport_Dirty, 1);
    Main_Loop_Pass();
    EXPECT_EQ(Viewport_Dirty, 0);
    EXPECT_EQ(Failure_Flag, 0);
}

TEST_F(MainLoop, EscapeWalksFromTheRaceToTheEnd) {
    Set_Mode(MODE_STUNT_1, 1, 8);
    Key(platform::vk::escape);
    // The key handler just raises the two flags. The mode changes in the following pass, so the
    // checks before and after Main_Loop_Pass() cover separate stages.
    EXPECT_EQ(Race_Over, 1);
    EXPECT_EQ(Racer_Stopped, 1);
    Main_Loop_Pass();  // the event sees the race-end pair
    EXPECT_EQ(Game_Mode, MODE_GAME_OVER);
    Key('N');
    EXPECT_EQ(Game_Mode, MODE_EXIT_SCREEN);
    EXPECT_EQ(Mode_Phase, 1);
    // Escape on the exit screen: quitting first, so no step runs during the close.
    platform::inject_key(platform::vk::escape, true);
    // One message is dispatched by hand because Key() drains the whole queue: the close would then
    // be handled too, and the quitting mode could not be seen while the window still exists.
    platform::Message m;
    ASSERT_TRUE(platform::peek_message(m));
    platform::dispatch_message(m);
    EXPECT_EQ(Game_Mode, MODE_QUITTING);
    EXPECT_EQ(Main_Loop_Pass(), LOOP_GO_ON);
    EXPECT_TRUE(Drain());  // close -> destroy -> quit
    EXPECT_FALSE(platform::window_exists());
    EXPECT_EQ(Primary_Surface, nullptr);  // released on destroy
}

TEST_F(MainLoop, YRestartsTheLastEvent) {
    Restart_Mode = MODE_SPEED_1;
    Set_Mode(MODE_GAME_OVER, 1, 2);
    Key('Y');
    EXPECT_EQ(Game_Mode, MODE_SPEED_1);
    EXPECT_EQ(Mode_Phase, 1);
    EXPECT_EQ(Race_Frame_Count, 0);
    // A base time of 0 makes the first frame after the restart look huge, so its step is clamped
    // instead of using time spent on the game-over screen.
    EXPECT_EQ(Step_Base_Time, 0u);
}

TEST_F(MainLoop, EscapeOnMainMenuClosesTheWindow) {
    Set_Mode(MODE_MENU, 1, 1);
    Key(platform::vk::escape);
    EXPECT_FALSE(platform::window_exists());
}

TEST_F(MainLoop, ActivationHidesTheCursorUntilItsCountIsZeroOrLess) {
    platform::show_cursor(true);
    platform::show_cursor(true);  // count 2
    platform::inject_activation(true);
    Drain();
    // show_cursor returns the count after its own change, so each check also moves it. The count
    // runs 2, 0, 1, 2, 1 through this test.
    EXPECT_EQ(platform::show_cursor(true), 1);  // hidden down to 0, now back to 1
    platform::inject_activation(false);
    Drain();
    EXPECT_EQ(App_Active, 0);
    EXPECT_EQ(platform::show_cursor(false), 1);  // deactivation showed it once (2), minus one
}

TEST_F(MainLoop, SystemMenuKeyIsSwallowed) {
    EXPECT_EQ(platform::send_message(platform::msg::syscommand, platform::sc_keymenu), 0);
    EXPECT_TRUE(platform::window_exists());
}

}  // namespace

namespace {

TEST_F(MainLoop, ControlSMutesAndUnmutesInAnyMode) {
    for (int32_t mode : {0, 1, 100}) {
        Set_Mode(mode, 1, 1);
        Sounds_Muted = 0;
        Key('S');
        EXPECT_EQ(Sounds_Muted, 0) << "S alone does nothing";
        // Control is pressed without a release, so it stays down across both S presses; Key()
        // releases just the key it was given.
        platform::inject_key(platform::vk::control, true);
        Key('S');
        EXPECT_EQ(Sounds_Muted, 1);
        Key('S');
        EXPECT_EQ(Sounds_Muted, 0);
        platform::inject_key(platform::vk::control, false);
        // The release must be handled before the next mode starts, or its first check, S alone,
        // would still see Control held.
        Drain();
    }
}

}  // namespace
