// The fog distance swings with the racer's height at the highest fog level.
#include <gtest/gtest.h>

#include "course/course.h"
#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "shell/shell.h"

namespace {

TEST(VaryFog, TriangleWaveOverHeight) {
    Reset_Menu_State();
    Reset_Fog_Wave();
    Game_Options.software_3d = 1;  // no device to set: only the distances are computed
    Game_Mode = MODE_SPEED_1;
    Under_Water = 0;
    struct Step {
        double y;
        float fog_end;
        int32_t rising;
    };
    const Step steps[] = {
        {635.0, 1211.0f, 1},   // first call of a race: p 263, rising
        {380.0, 1976.0f, 1},   // lower, p 8: the phase did not pass 0, still rising
        {370.0, 1997.0f, 0},   // p 510 passed from 0 to 511 going down: the wave turns, w 1
        {-140.3, 467.0f, 0},   // truncated toward zero: p 0, falling, w 511 - the nearest fog
    };
    for (const Step& s : steps) {
        Player_Racer.pos_y = s.y;
        EXPECT_EQ(VARY_FOG(), 1);
        EXPECT_FLOAT_EQ(Fog_End, s.fog_end) << s.y;
        EXPECT_EQ(Fog_Wave_Up, s.rising) << s.y;
    }
}

}  // namespace
