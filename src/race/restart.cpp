// Restart_Race: the same event again from its start, with the course as built.
// The player goes back to the start with every per-race value cleared, the
// start banner is hung up again, and the event runs its countdown anew.
#include "course/course.h"
#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "platform/clock.h"
#include "race/race.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

struct Start_Pose {
    int32_t mode;
    double position[3];
    double direction[3];
    int32_t heading;
};

constexpr Start_Pose START_POSES[5] = {
    {1, {988.9, 635, 11395.57}, {0, 0, -1}, 3072},
    {3, {25643, 1809, -1619}, {-1, 0, 0}, 2048},
    {4, {28776, 0, 7221}, {-1, 0, 0}, 2048},
    {5, {23067, 0, 711}, {-1, 0, 0}, 2048},
    {6, {-674, 0, -845}, {-1, 0, 0}, 2048},
};

int Put_Player_At_Start() {
    for (const Start_Pose& pose : START_POSES) {
        if (pose.mode != Restart_Mode) continue;
        if (!Put_Player_At(pose.position, pose.direction, pose.heading)) {
            Show_Diagnostic_Message("A failure occured while building the scene.\n");
            return 0;
        }
        return 1;
    }
    return 1;
}

}  // namespace

int Restart_Race() {
    if (!Put_Player_At_Start()) return 0;
    if (!UPDATE_VIEW()) return 0;
    // The start banner again (the results of the banner changes are not looked at).
    if (Course_Frame && Banner_Meshes[BANNER_GO]) Course_Frame->delete_visual(Banner_Meshes[BANNER_GO]);
    if (Course_Frame && Banner_Meshes[BANNER_STR]) Course_Frame->add_visual(Banner_Meshes[BANNER_STR]);

    Applause_On = 1;
    Phase_Clock = platform::time_get_time();
    Reset_Frame_Timing_For_Restart();
    Race_Time = {0, 0};
    Clear_Race_Values();
    Set_Mode(Restart_Mode, 1, 1);
    return Move_Player_Racer(RM_Viewport, Scene_Root_Frame, Camera_Frame);
}
