// The computer racer's finishing time at each event's finish-time line, the
// placing it gives the player, and how a demo race ends.
#include "race/race_fixture.h"
#include "race/race_local.h"

namespace race_test {
namespace {

class Rival_Test : public Racer_Test {
protected:
    void SetUp() override {
        Racer_Test::SetUp();
        Game_Options.racer_count = 1;
        Phase_Clock = Frame_Time = 5000;
    }
    // Racer 1 on flat ground at (x, z), riding a straight path with `heading`.
    static void Rival_At(double x, double z, int32_t heading) {
        Slope(Ground_Blocks[Ground_Block_Count++], static_cast<float>(x - 500), static_cast<float>(x + 500),
              static_cast<float>(z - 500), static_cast<float>(z + 500), 0.0f, 0.0f);
        const double dx = std::cos(heading * 6.283185307179586 / 4096.0) * 10.0;
        const double dz = std::sin(heading * 6.283185307179586 / 4096.0) * 10.0;
        for (int32_t i = 0; i < 40; ++i) AI_Paths[0][i] = {x + dx * i, 0.0, z + dz * i, heading, 0};
        AI_Racers[0].point_count = 40;
        ASSERT_EQ(Reset_AI_Racer(0, 1.0), 1);
    }
    int Ride() { return Move_AI_Racers(nullptr, &scene_root, &camera); }
};

TEST_F(Rival_Test, EachEventsLineTakesTheRivalsTimeOnce) {
    const struct {
        int32_t mode;
        double x, z;
        int32_t heading;
        bool finishes;
    } cases[] = {
        {MODE_STUNT_1, 0, -10330, 3072, true},        // z < -10343
        {MODE_SPEED_1, -14755, 0, 2048, true},        // x < -14767
        {MODE_STUNT_2, 10000, 4460, 3072, true},      // z < 4446
        {MODE_SLALOM_1, 18720, 4100, 0, true},        // x > 18735 with z > 4000
        {MODE_SLALOM_1, 18720, 3900, 0, false},       // beside the line's end
        {MODE_TUNNEL_1, -48300, -400, 2048, true},    // x < -48314
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.x << ", " << c.z);
        Reset_Course_Tables();
        Clear_Race_Values();
        Game_Mode = c.mode;
        Rival_At(c.x, c.z, c.heading);
        Race_Time = {2, 5000};
        int32_t crossed_at = 9999999;
        for (int i = 0; i < 30; ++i) {
            ASSERT_EQ(Ride(), 1);
            const double* p = AI_Racers[0].pos;
            const bool past = c.mode == MODE_STUNT_1    ? p[2] < -10343
                              : c.mode == MODE_SPEED_1  ? p[0] < -14767
                              : c.mode == MODE_STUNT_2  ? p[2] < 4446
                              : c.mode == MODE_SLALOM_1 ? p[0] > 18735 && p[2] > 4000
                                                        : p[0] < -48314;
            if (past && crossed_at == 9999999) crossed_at = Race_Time.minutes * 60000 + Race_Time.milliseconds;
            Race_Time.milliseconds += 100;
        }
        EXPECT_EQ(crossed_at != 9999999, c.finishes);
        EXPECT_EQ(Finish_Times[0], crossed_at);  // taken at the crossing and kept
        for (int k = 1; k < 4; ++k) EXPECT_EQ(Finish_Times[k], 9999999);  // no racers 2 to 4
    }
}

TEST_F(Rival_Test, TheRivalsTimeDecidesThePlacing) {
    Game_Mode = MODE_STUNT_1;
    Rival_At(0, -10330, 3072);
    Race_Time = {2, 30000};
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Ride(), 1);
    const int32_t rival = Finish_Times[0];
    ASSERT_EQ(rival, 150000);

    // The player over the end line, as fast, a hundredth faster, slower.
    const struct {
        int32_t finish, placing;
    } cases[] = {{rival, 2}, {rival - 10, 1}, {rival + 5000, 2}};
    for (const auto& c : cases) {
        Finish_Times[0] = rival;
        Finish_Time = c.finish;
        Set_Mode(MODE_STUNT_1, 1, 8);
        Player_Racer.pos_z = -10700;
        ASSERT_EQ(EVENT_FRAME(), 1);
        EXPECT_EQ(Game_Mode, MODE_PLACING);
        EXPECT_EQ(Placing, c.placing) << c.finish;
    }
}

TEST_F(Rival_Test, ADemoEndsOnTheGameOverScreenWhenItsTimeRunsOutOrItsRivalHasFinished) {
    const struct {
        int32_t demo;
        int32_t time_left_ms;
        int32_t rival_time;
        double z;  // the player's racer (the demo camera)
        int32_t mode_after;
    } cases[] = {
        {1, 50, 9999999, 0, MODE_GAME_OVER},        // the time runs out
        {1, 30000, 140000, 0, MODE_GAME_OVER},      // the rival it follows has finished
        {1, 30000, 9999999, -10700, MODE_GAME_OVER},  // over the end line: no placing in a demo
        {1, 30000, 9999999, 0, MODE_STUNT_1},       // still racing
        {0, 30000, 140000, 0, MODE_STUNT_1},        // a player races on after the rival's finish
        {0, 50, 9999999, 0, MODE_STUNT_1},          // ... and coasts to a stop after the time-out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "demo " << c.demo << " left " << c.time_left_ms << " rival "
                                        << c.rival_time << " z " << c.z);
        Clear_Race_Values();
        Demo_Mode = c.demo;
        Placing = 3;
        Time_Left = {0, c.time_left_ms};
        Finish_Times[0] = c.rival_time;
        Phase_Clock = 5000;
        Frame_Time = 5100;
        Set_Mode(MODE_STUNT_1, 1, 8);
        Player_Racer.pos_x = 0;
        Player_Racer.pos_y = 0;
        Player_Racer.pos_z = c.z;
        Player_Racer.speed = 10.0;
        ASSERT_EQ(EVENT_FRAME(), 1);
        EXPECT_EQ(Game_Mode, c.mode_after);
        EXPECT_EQ(Placing, 3);
    }
    Demo_Mode = 0;
}

}  // namespace
}  // namespace race_test
