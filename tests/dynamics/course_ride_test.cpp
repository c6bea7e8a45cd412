// Computer racer 1 rides each generated course, frame by frame as in a race
// at 26 frames a second, with the event's tuning set: it reaches the
// finish-time line and gets its time; on Glacier Stunts it takes all ten
// ramps and rides the par the course was made for.
#include "course/course_fixture.h"
#include "race/race.h"
#include "race/race_local.h"

namespace {

class Course_Rides : public Course_Scene {
protected:
    void TearDown() override {
        Reset_Race_State();
        Game_Mode = MODE_MENU;
        Mode_Phase = 0;
        Course_Scene::TearDown();
    }
};

TEST_F(Course_Rides, RacerOneReachesEveryFinishLineAndRidesStunt1NearItsPar) {
    constexpr uint32_t FRAME_MS = 38;
    const struct {
        Course_Id course;
        int32_t ramps;    // taken before the line; -1: not counted (courses in the making)
        double par_ms;    // 0: not checked
    } cases[] = {
        {Course_Id::stunt_1, 10, 160159}, {Course_Id::stunt_2, -1, 0}, {Course_Id::slalom_1, -1, 0},
        {Course_Id::tunnel_1, -1, 0},     {Course_Id::speed_1, -1, 0},
    };
    for (const auto& c : cases) {
        const int32_t mode = Course_Game_Mode(c.course);
        SCOPED_TRACE(mode);
        Release_Course();
        Reset_Race_State();
        Game_Mode = mode;
        Set_Mode(mode, 1, 8);
        ASSERT_EQ(BUILD_COURSE(c.course), 1);
        const Tuning_Set& t = Find_Event(mode)->tuning[0];
        AI_Gravity_Scale = t.ai_gravity_scale;
        AI_Pace_Base = t.ai_pace_base;
        AI_Pace_Floor = t.ai_pace_floor;
        AI_Pace_Rate = t.ai_pace_rate;
        AI_Steer_Gain = t.ai_steer_gain;
        AI_Steer_Damping = t.ai_steer_damping;
        Frame_Step = FRAME_MS / 76.92307692308;

        int32_t ms = 0;
        for (int frame = 0; frame < 12000 && Finish_Times[0] == 9999999; ++frame, ms += FRAME_MS) {
            Race_Time = {ms / 60000, ms % 60000};
            ASSERT_EQ(Move_AI_Racers(nullptr, scene_root, camera), 1);
        }
        ASSERT_NE(Finish_Times[0], 9999999) << "stopped at point " << AI_Racers[0].path_index << " of "
                                            << AI_Racers[0].point_count;
        if (c.ramps >= 0) {
            EXPECT_EQ(AI_Racers[0].jump_count, c.ramps);
        }
        if (c.par_ms > 0) {
            EXPECT_NEAR(Finish_Times[0], c.par_ms, 0.15 * c.par_ms);
        }
    }
}

}  // namespace
