// Stands the player's racer on a point of racer path 1 of the running race,
// facing along the path, with time left and the race not over, so the next
// frames draw the course from there.
#pragma once
#include <cstdint>

#include "dynamics/dynamics.h"
#include "race/race.h"

namespace bench {

inline void stand_racer_on_path(int32_t index) {
    const Path_Point& at = AI_Paths[0][index];
    Player_Racer_State& p = Player_Racer;
    p.pos_x = p.prev_x = at.x;
    p.pos_z = p.prev_z = at.z;
    p.heading = p.prev_heading = p.travel_heading = at.heading;
    Time_Left = {5, 0};
    Race_Over = Racer_Stopped = 0;
}

}  // namespace bench
