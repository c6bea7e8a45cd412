// Restart_Race: the same event again from its start, with the course as built.
//
// A race after the game-over screen is raced as a skier; a demo alternates
// the sled and the snowboarder and, on the hardware device, the dark and the
// day. The player and the computer racers go back to the start with every
// per-race value cleared, the start banner is hung up again, and the event
// runs its countdown anew. Only the racers' models (when the kind changes)
// and the sky panorama (when the light changes) are read from disk again.
#include <algorithm>

#include "course/course.h"
#include "dynamics/dynamics.h"
#include "images/images.h"
#include "menu/menu.h"
#include "platform/clock.h"
#include "race/race_local.h"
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

// Where the computer racers' models wait through the countdown.
constexpr float RACER_1_WAIT_STUNT_1[3] = {741.0f, 521.0f, 4016.0f};
constexpr float RACER_1_WAIT_ELSEWHERE[3] = {28650.0f, 0.0f, 7181.0f};
constexpr float OTHER_RACERS_WAIT[3] = {741.0f, 521.0f, 4266.0f};
constexpr float RACER_WAITING_POSE = 125.0f;

// The demo orbit's start: behind racer 1, 40 units out, growing.
constexpr double ORBIT_START_ANGLE = 4.712388980385;
constexpr double ORBIT_START_RADIUS = 40.0;

int32_t Racer_Count() { return std::clamp(Game_Options.racer_count, 0, AI_RACER_CAPACITY); }

int Put_Player_At_Start() {
    for (const Start_Pose& pose : START_POSES) {
        if (pose.mode != Restart_Mode) continue;
        if (!Put_Player_At(pose.position, pose.direction, pose.heading)) {
            Show_Scene_Failure();
            return 0;
        }
        return 1;
    }
    return 1;
}

// --- lighting -----------------------------------------------------------------------

// The fog of the new lighting for the fog level, applied (level 0 keeps its fog).
int Change_Fog() {
    if (Game_Options.fog_level < 1 || Game_Options.fog_level > 3) return 1;
    Set_Fog_For_Light(Dark_Course);
    return SET_FOG(Fog_Colour, Fog_Start, Fog_End);
}

bool Checked(scene::Result r) {
    if (r == scene::ok) return true;
    REPORT_RM(r);
    return false;
}

// The course's ambient light and its main light go; two new ones come, the
// ambient light on its frame. The main light is left to the caller to hang.
int Replace_Lights(float ambient_level, scene::LightType main_type, float main_level) {
    if (!Texture_Root || !Ambient_Light_Frame || !Light_Frame) {
        REPORT_RM(scene::err::bad_object);
        return 0;
    }
    if (Ambient_Light) {
        if (!Checked(Ambient_Light_Frame->delete_light(Ambient_Light))) return 0;
        Ambient_Light->release();
        Ambient_Light = nullptr;
    }
    if (Course_Light) {
        if (!Checked(Light_Frame->delete_light(Course_Light))) return 0;
        Course_Light->release();
        Course_Light = nullptr;
    }
    if (!Checked(Texture_Root->create_light_rgb(scene::LightType::ambient, ambient_level, ambient_level,
                                                ambient_level, Ambient_Light)) ||
        !Checked(Texture_Root->create_light_rgb(main_type, main_level, main_level, main_level, Course_Light))) {
        return 0;
    }
    return Checked(Ambient_Light_Frame->add_light(Ambient_Light)) ? 1 : 0;
}

int Place_Light_Frame(const float (&at)[3], const float (&direction)[3], const float (&up)[3]) {
    if (Light_Frame->set_position(Scene_Root_Frame, at[0], at[1], at[2]) != scene::ok ||
        Light_Frame->set_orientation(Scene_Root_Frame, direction[0], direction[1], direction[2], up[0], up[1],
                                     up[2]) != scene::ok) {
        Show_Scene_Failure();
        return 0;
    }
    return Checked(Light_Frame->add_light(Course_Light)) ? 1 : 0;
}

// From the dark to day light: the sun high in the south-east.
int Switch_To_Day() {
    Dark_Course = 0;
    if (!Change_Fog()) return 0;
    if (Sky_Model_Active && Sky_Frame && Sky_Mesh && !Checked(Sky_Frame->add_visual(Sky_Mesh))) return 0;
    if (!Load_Panorama("stunt_1\\s166_3ds.tga")) return 0;
    if (!Replace_Lights(0.45f, scene::LightType::directional, 1.05f)) return 0;
    return Place_Light_Frame({3592.0f, 5000.0f, 20000.0f}, {-1.0f, -1.0f, -1.0f}, {-1.0f, 1.0f, -1.0f});
}

// From day light to the dark (demos only): a point light that follows the
// racer from its first step on.
int Switch_To_Dark() {
    Dark_Course = 1;
    if (!Change_Fog()) return 0;
    if (Sky_Model_Active && Sky_Frame && Sky_Mesh && !Checked(Sky_Frame->delete_visual(Sky_Mesh))) return 0;
    if (!Load_Panorama("stunt_1\\bgn_1.tga")) return 0;
    if (!Replace_Lights(Game_Options.fog_level != 0 ? 0.45f : 0.1f, scene::LightType::point, 1.0f)) return 0;
    return Place_Light_Frame({717.0f, 660.0f, 4316.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
}

// --- racers and clocks ------------------------------------------------------------------

// Every computer racer back at its start, its model waiting in its pose.
int Reset_Computer_Racers() {
    for (int32_t k = 0; k < Racer_Count(); ++k) {
        if (k == 0 && AI_Animations[0] && !Checked(AI_Animations[0]->set_time(RACER_WAITING_POSE))) return 0;
        if (AI_Frames[k]) {
            const float* at = k > 0                          ? OTHER_RACERS_WAIT
                              : Restart_Mode == MODE_STUNT_1 ? RACER_1_WAIT_STUNT_1
                                                             : RACER_1_WAIT_ELSEWHERE;
            AI_Frames[k]->set_position(Scene_Root_Frame, at[0], at[1], at[2]);
        }
        if (AI_Racers[k].point_count < 1) continue;  // a racer the course has no path for
        if (!Reset_AI_Racer(k, Restart_AI_Skill(Restart_Mode, k))) return 0;
    }
    return 1;
}

void Set_Start_Clocks() {
    Race_Time = {0, 0};
    if (Restart_Mode == MODE_STUNT_1) {
        const int32_t speed = Game_Options.game_speed;
        if (speed >= 0 && speed <= 2) {
            Time_Left = STUNT_1_TIME_LEFT[speed];
            Par_Time = STUNT_1_PAR[speed];
        }
    } else if (Restart_Mode == MODE_STUNT_2) {
        Time_Left = {0, 50000};
    } else {
        Time_Left = {0, 45000};
    }
}

}  // namespace

int Reload_Racer_Models() {
    Release_AI_Racer_Models();
    if (!Make_Racer_Root_Frame()) return 0;
    for (int32_t k = 0; k < Racer_Count(); ++k) {
        if (!Load_AI_Racer_Model(k, AI_Racer_Model_File("stunt_1", k + 1).c_str())) return 0;
        AI_Frames[k]->set_position(Scene_Root_Frame, OTHER_RACERS_WAIT[0], OTHER_RACERS_WAIT[1],
                                   OTHER_RACERS_WAIT[2]);
        if (!Checked(AI_Animations[k]->set_time(RACER_WAITING_POSE))) return 0;
    }
    return 1;
}

int Restart_Race() {
    // 1. The racer kind: demos alternate sled and snowboarder, a player races as a skier.
    if (Demo_Mode) {
        Racer_Kind = Racer_Kind == 2 ? 1 : 2;
        if (!Reload_Racer_Models()) return 0;
    } else if (Racer_Kind != 0) {
        Racer_Kind = 0;
        if (!Reload_Racer_Models()) return 0;
    }

    // 2. The light: a dark course comes back in day light; a demo on the
    // hardware device goes dark.
    if (Dark_Course) {
        if (!Switch_To_Day()) return 0;
    } else if (Demo_Mode && Game_Options.software_3d == 0) {
        if (!Switch_To_Dark()) return 0;
    }

    // 3, 4. The player at the start and the blocks around it in the scene.
    if (!Put_Player_At_Start()) return 0;
    Demo_Frame_Count = 0;
    if (!UPDATE_VIEW()) {
        Show_Scene_Failure();
        return 0;
    }

    // 5, 6. The demo orbit and the start banner (banner results are not looked at).
    Orbit_Angle = ORBIT_START_ANGLE;
    Orbit_Radius = ORBIT_START_RADIUS;
    Orbit_Growing = 1.0;
    if (Course_Frame && Banner_Meshes[BANNER_GO]) Course_Frame->delete_visual(Banner_Meshes[BANNER_GO]);
    if (Course_Frame && Banner_Meshes[BANNER_STR]) Course_Frame->add_visual(Banner_Meshes[BANNER_STR]);

    // 7.
    if (!Reset_Computer_Racers()) return 0;

    // 8 to 11. Clocks, per-race values, the fog wave and the background.
    Applause_On = 1;
    Phase_Clock = platform::time_get_time();
    Reset_Frame_Timing_For_Restart();
    Set_Start_Clocks();
    Clear_Race_Values();
    Reset_Fog_Wave();
    Fog_Background = (Game_Options.fog_level == 2 || Game_Options.fog_level == 3) && Dark_Course == 0 ? 1 : 0;

    // 12, 13. The event from its first phase, the racer stood on the ground.
    Set_Mode(Restart_Mode, 1, 1);
    return Move_Player_Racer(RM_Viewport, Scene_Root_Frame, Camera_Frame);
}
