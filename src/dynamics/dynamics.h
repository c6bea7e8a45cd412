// Racer dynamics: ground queries, the player's racer, the computer racers.
#pragma once
#include <cstdint>

#include "scene/scene.h"

// --- race-end pair (per race) ------------------------------------------------
extern int32_t Race_Over;      // the race has ended (time out, Escape)
extern int32_t Racer_Stopped;  // the player's racer is stopped for good

// Per race frame, after the render: 1 go on, 0 end.
int Move_AI_Racers(scene::Viewport* viewport, scene::Frame* scene_root, scene::Frame* camera);
int Move_Player_Racer(scene::Viewport* viewport, scene::Frame* scene_root, scene::Frame* camera);
