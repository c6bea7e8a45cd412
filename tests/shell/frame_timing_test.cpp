// The motion step: warm-up, the first five-frame window, the 200 ms clamp and
// the game-speed scaling.
#include <gtest/gtest.h>

#include "menu/menu.h"
#include "shell/shell.h"

namespace {

class FrameStep : public ::testing::Test {
protected:
    void SetUp() override {
        Reset_Shell_State();
        Reset_Menu_State();
    }
    // One pass of the frame cycle's timing that took `ms` since the last one.
    double Pass(uint32_t ms) {
        now += ms;
        Frame_Time = now;
        Measure_Frame_Step();
        Race_Frame_Count += 1;
        return Frame_Step;
    }
    uint32_t now = 100000;
};

TEST_F(FrameStep, FirstFrameIsClampedTo200Milliseconds) {
    // The base time starts at 0, so the first frame looks enormous.
    EXPECT_DOUBLE_EQ(Pass(16), 200 / 76.92307692308);
    EXPECT_NEAR(Frame_Step, 2.6, 1e-9);
}

TEST_F(FrameStep, SlowFrameGivesSameStepAsTheClamp) {
    Pass(16);
    EXPECT_DOUBLE_EQ(Pass(500), Pass(200));
}

TEST_F(FrameStep, WarmUpThenOneFiveFrameWindowThenSingleFrames) {
    Pass(10);                                  // pass 1: clamped
    for (int pass = 2; pass <= 31; ++pass) {   // warm-up: each frame on its own
        EXPECT_DOUBLE_EQ(Pass(20 + pass), (20 + pass) / 76.92307692308) << "pass " << pass;
    }
    const double step31 = Frame_Step;
    // Passes 32 to 35 keep the step of pass 31.
    for (uint32_t ms : {40u, 41u, 42u, 43u}) EXPECT_DOUBLE_EQ(Pass(ms), step31);
    // Pass 36 measures its own and the four previous frames together: 40+41+42+43+30.
    EXPECT_DOUBLE_EQ(Pass(30), 196 / 76.92307692308);
    // From then on every frame is measured singly.
    EXPECT_DOUBLE_EQ(Pass(25), 25 / 76.92307692308);
    EXPECT_DOUBLE_EQ(Pass(35), 35 / 76.92307692308);
    EXPECT_EQ(Step_Countdown, 1);
}

TEST_F(FrameStep, FiveFrameWindowIsClampedToo) {
    for (int pass = 1; pass <= 31; ++pass) Pass(20);
    for (int i = 0; i < 4; ++i) Pass(50);
    EXPECT_DOUBLE_EQ(Pass(50), 200 / 76.92307692308);  // 250 ms summed, clamped
}

TEST_F(FrameStep, RestartMeasuresFramesSinglyAgain) {
    for (int pass = 1; pass <= 40; ++pass) Pass(20);
    Reset_Frame_Timing_For_Restart();
    EXPECT_NEAR(Pass(20), 2.6, 1e-9);  // base time 0 again: clamped
    for (int pass = 2; pass <= 31; ++pass) Pass(20);
    // The countdown is never reset: after the second warm-up each frame counts alone.
    EXPECT_DOUBLE_EQ(Pass(33), 33 / 76.92307692308);
}

TEST_F(FrameStep, GameSpeedScaling) {
    struct Case {
        int32_t speed;
        double expected;  // for a 100 ms frame
    };
    const Case cases[] = {
        {0, 100 / 76.92307692308},  // 13 steps a second
        {1, 100 / 66.66666666667},  // 15
        {2, 100 / 55.55555555556},  // 18
        {3, 100.0},                 // outside the range: unscaled milliseconds
        {-1, 100.0},
    };
    for (const Case& c : cases) {
        Reset_Shell_State();
        Game_Options.game_speed = c.speed;
        Pass(100);
        EXPECT_DOUBLE_EQ(Pass(100), c.expected) << "game_speed " << c.speed;
    }
}

}  // namespace
