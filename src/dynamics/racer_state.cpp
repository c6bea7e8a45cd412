// The racers' state: the player's racer, the computer racers and their paths,
// and the course rules the ground queries read.
#include "dynamics/dynamics.h"

Player_Racer_State Player_Racer;
int32_t Final_Stretch;
int32_t On_Slow_Surface;

AI_Racer AI_Racers[AI_RACER_CAPACITY];
Path_Point AI_Paths[AI_RACER_CAPACITY][VIEW_PATH_POINTS];
scene::Frame* AI_Frames[AI_RACER_CAPACITY];
scene::AnimationSet* AI_Animations[AI_RACER_CAPACITY];
double AI_Animation_Times[AI_RACER_CAPACITY];

Path_Point Demo_Path[DEMO_PATH_POINTS];
int32_t Demo_Point_Count;
int32_t Demo_Point;

double AI_Spin[AI_RACER_CAPACITY];
int32_t Demo_Frame_Count;
int32_t Demo_Hold;
// Three quarters of a turn: sine -1 and cosine 0, so Fly_Demo_Camera starts 40 units from racer 1
// towards negative x.
double Orbit_Angle = 4.712388980385;
double Orbit_Radius = 40.0;
// Compared with exactly 1.0, which grows the radius; any other value shrinks it.
double Orbit_Growing = 1.0;

void Reset_Racer_State() {
    Player_Racer = {};
    Final_Stretch = 0;
    On_Slow_Surface = 0;
    for (int32_t k = 0; k < AI_RACER_CAPACITY; ++k) {
        AI_Racers[k] = {};
        // The pointers are dropped without a release, so loaded models must go through
        // Release_AI_Racer_Models first or their references are lost.
        AI_Frames[k] = nullptr;
        AI_Animations[k] = nullptr;
        AI_Animation_Times[k] = 0.0;
        AI_Spin[k] = 0.0;
    }
    Demo_Point_Count = 0;
    Demo_Point = 0;
    Demo_Frame_Count = 0;
    Demo_Hold = 0;
    Orbit_Angle = 4.712388980385;
    Orbit_Radius = 40.0;
    Orbit_Growing = 1.0;
}
