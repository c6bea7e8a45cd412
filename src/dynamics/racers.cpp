#include "dynamics/dynamics.h"

int32_t Race_Over;
int32_t Racer_Stopped;

int Move_AI_Racers(scene::Viewport*, scene::Frame*, scene::Frame*) { return 1; }
