// Course construction and the ground and wall queries, on the generated data
// folder: the time to build each course (as the first race of a run builds
// it, textures included), and the queries of one racer step on stunt_1.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "course/course.h"
#include "course/course_workshop.h"
#include "dynamics/dynamics.h"
#include "images/images.h"
#include "menu/menu.h"
#include "platform/clock.h"
#include "shell/display_setup.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

// The course workshop and the data folder, for as long as a benchmark runs.
struct Course_Scene {
    Course_Scene() {
        if (chdir(KELVARA_BINARY_DIR "/data") != 0) {
            std::fprintf(stderr, "no data folder at %s\n", KELVARA_BINARY_DIR "/data");
            std::exit(1);
        }
        Reset_Menu_State();
        Game_Options.detail_level = 2;
        Game_Options.racer_count = 1;
        Game_Options.view_distance = 2;
        Sky_Model_Active = 1;
        Alpha_Blend = 1;
    }
    Course_Workshop workshop;
};

void Build_Course(benchmark::State& state) {
    Course_Scene scene;
    const auto course = static_cast<Course_Id>(state.range(0));
    for (auto _ : state) {
        if (!BUILD_COURSE(course)) {
            state.SkipWithError("the course did not build");
            break;
        }
        state.PauseTiming();
        Release_Course();
        Release_Texture_Cache();
        state.ResumeTiming();
    }
}
BENCHMARK(Build_Course)
    ->ArgName("course")  // 0 stunt_1, 1 stunt_2, 2 slalom_1, 3 tunnel_1, 4 speed_1
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond);

// One step of a racer along the first computer racer's path: the collision
// path of the step, the ground and ramp searches at the new position, and the
// wall, zone, gate and tree tests along the path. Every block is in the scene
// (as right after the build, before the view culls anything).
void Racer_Step_Queries(benchmark::State& state) {
    Course_Scene scene;
    Game_Mode = MODE_STUNT_1;
    if (!BUILD_COURSE(Course_Id::stunt_1)) {
        state.SkipWithError("stunt_1 did not build");
        return;
    }
    const int32_t points = AI_Racers[0].point_count;
    const int32_t stride = static_cast<int32_t>(state.range(0));  // path points per step
    int32_t i = 0;
    int64_t found = 0;
    for (auto _ : state) {
        const Path_Point& from = AI_Paths[0][i];
        i = (i + stride) % (points - stride);
        const Path_Point& to = AI_Paths[0][i];
        const double eye = to.y + 7.0;
        Build_Collision_Path(from.x, from.z, to.x, to.z);
        const Path_Box box = Collision_Path_Box(from.x, from.z, to.x, to.z);
        const Block_Face* face;
        double height;
        int32_t block, bounce = 1, restart;
        Wall_Hit hit;
        found += FINDFACE2_NEAREST(Ground_Blocks, Ground_Block_Count, to.x, eye, to.z, 1, 0, face,
                                   height, block);
        found += FINDFACE2_NEAREST(Jump_Blocks, Jump_Block_Count, to.x, eye, to.z, 0, 1, face, height,
                                   block);
        found += FINDFACE2_WALL(Collision_Blocks, Collision_Block_Count, to.x, eye, to.z, 1, box,
                                Collision_Path, Collision_Path_Total, bounce, 1, hit);
        found += FINDFACE2_WALL(Zone_Blocks, Zone_Block_Count, to.x, eye, to.z, 0, box, Collision_Path,
                                Collision_Path_Total, bounce, 0, hit);
        found += FINDFACE2_GATE(Gate_Blocks, Gate_Block_Count, to.x, eye, to.z, 0, box, Collision_Path,
                                Collision_Path_Total, bounce, 1, hit);
        found += FIND_TREE(Tree_Table, Tree_Count, eye, box, Collision_Path, Collision_Path_Total, restart);
    }
    benchmark::DoNotOptimize(found);
    state.counters["answers_per_step"] = benchmark::Counter(
        static_cast<double>(found) / static_cast<double>(state.iterations()));
}
// 1 point (about 11 units, a fast step) and 3 points per step.
BENCHMARK(Racer_Step_Queries)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
