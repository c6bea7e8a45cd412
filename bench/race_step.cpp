// One step of the player's racer on the generated stunt_1 course: steering,
// speed, move, ramp and ground searches and the wall tests, with the camera
// placed, as the frame cycle runs it once a frame. The racer tucks and holds
// the computer racer's line; at the end of the course it starts again.
//
// And one frame's step of the computer racers (one racer, a skier) on the
// same course: its ride along the path with the ramp and ground searches and
// the look ahead, its model posed and placed; at the end of its path it
// starts again.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "course/course.h"
#include "course/course_workshop.h"
#include "dynamics/dynamics.h"
#include "images/images.h"
#include "menu/menu.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "race/race.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

void Start_Position() {
    Player_Racer_State& p = Player_Racer;
    p.pos_x = p.prev_x = 988.9;
    p.pos_y = p.prev_y = 635.0;
    p.pos_z = p.prev_z = 11395.57;
    p.heading = p.prev_heading = p.travel_heading = 3072;
    Clear_Race_Values();
}

// Left or right toward the path point about 70 units ahead.
void Steer(int32_t& index) {
    const Player_Racer_State& p = Player_Racer;
    const int32_t count = AI_Racers[0].point_count;
    while (index + 1 < count && std::hypot(AI_Paths[0][index].x - p.pos_x, AI_Paths[0][index].z - p.pos_z) < 70.0)
        ++index;
    const Path_Point& target = AI_Paths[0][index];
    const double wanted = std::atan2(target.z - p.pos_z, target.x - p.pos_x) * 4096.0 / 6.283185307179586;
    const int32_t turn = ((static_cast<int32_t>(wanted) - p.heading) % 4096 + 4096 + 2048) % 4096 - 2048;
    platform::inject_key(platform::vk::left, turn > 12);
    platform::inject_key(platform::vk::right, turn < -12);
    platform::inject_key(platform::vk::control, std::abs(turn) < 60);
}

// stunt_1 built in the workshop for a skier race in its racing phase.
// False (the benchmark told why) when it cannot be.
bool Build_Stunt_1(benchmark::State& state) {
    if (chdir(KELVARA_BINARY_DIR "/data") != 0) {
        state.SkipWithError("no data folder: build the data_folder target first");
        return false;
    }
    Reset_Menu_State();
    Reset_Race_State();
    Game_Options.detail_level = 2;
    Game_Options.racer_count = 1;
    Racer_Kind = 0;
    Game_Mode = MODE_STUNT_1;
    Mode_Phase = 8;
    if (!BUILD_COURSE(Course_Id::stunt_1)) {
        state.SkipWithError("stunt_1 did not build");
        return false;
    }
    return true;
}

void Player_Racer_Step(benchmark::State& state) {
    Course_Workshop workshop;
    if (!Build_Stunt_1(state)) return;
    Start_Position();
    Frame_Step = 1.0;
    int32_t index = 0;
    int64_t laps = 0;
    for (auto _ : state) {
        Steer(index);
        if (!Move_Player_Racer(nullptr, workshop.Scene_Root(), workshop.Camera())) {
            state.SkipWithError("the racer step failed");
            break;
        }
        if (Player_Racer.pos_z < -10643) {
            state.PauseTiming();
            Start_Position();
            index = 0;
            ++laps;
            state.ResumeTiming();
        }
    }
    state.counters["courses_run"] = static_cast<double>(laps);
    platform::reset_input_state();
}
BENCHMARK(Player_Racer_Step)->Unit(benchmark::kMicrosecond);

void AI_Racers_Step(benchmark::State& state) {
    Course_Workshop workshop;
    if (!Build_Stunt_1(state)) return;
    // stunt_1's tuning set for a skier race, at 26 frames a second.
    AI_Gravity_Scale = 3.0;
    AI_Pace_Base = 1.2;
    AI_Pace_Floor = 125.0;
    AI_Pace_Rate = 1.0;
    AI_Steer_Gain = 4.0;
    AI_Steer_Damping = 4.0;
    Frame_Step = 38.0 / 76.92307692308;
    int64_t rides = 0;
    for (auto _ : state) {
        if (!Move_AI_Racers(nullptr, workshop.Scene_Root(), workshop.Camera())) {
            state.SkipWithError("the computer racers' step failed");
            break;
        }
        if (AI_Racers[0].path_index + 1 >= AI_Racers[0].point_count) {
            state.PauseTiming();
            Reset_AI_Racer(0, 1.0);
            Clear_Race_Values();
            ++rides;
            state.ResumeTiming();
        }
    }
    state.counters["paths_ridden"] = static_cast<double>(rides);
}
BENCHMARK(AI_Racers_Step)->Unit(benchmark::kMicrosecond);

}  // namespace
