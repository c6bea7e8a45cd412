// The race frame (phase 8 of an event): the display strips under the clocks,
// the course rules, the lines, the clocks, the rings, the ways to lose, and
// the end of the race with a placing or the game-over screen.
#include <cmath>
#include <utility>

#include "audio/audio.h"
#include "course/course.h"
#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "race/race_local.h"
#include "raster/raster.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

constexpr double FULL_TURN = 6.28318530718;
constexpr int32_t STRIP_ROWS = 20;

// The border rows under the clocks go back over last frame's text.
void Repaint_Strips() {
    const bool large = Game_Options.screen_size == 1;
    const int32_t width = large ? 640 : 512;
    const int32_t height = large ? 480 : 384;
    const int32_t rows[2] = {large ? 16 : 11, large ? 50 : 38};
    void* bits;
    int32_t pitch;
    if (!Lock_Back_Buffer(bits, pitch)) return;
    const bool fits = Back_Buffer->width() >= static_cast<uint32_t>(width) &&
                      Back_Buffer->height() >= static_cast<uint32_t>(height);
    if (fits && Border_Picture.size() >= static_cast<size_t>(width) * height * 2) {
        for (int32_t row : rows) {
            Copy_Rectangle(Border_Picture.data() + static_cast<size_t>(row) * width * 2, bits, width, STRIP_ROWS, 0,
                           row, pitch);
        }
    }
    if (fits && Panorama_Condition()) Paint_Panorama_Locked(bits, pitch);
    Unlock_Back_Buffer();
}

// Step 2: the rules that come before the lines.
int Course_Rules(const Event_Entry& event) {
    const Player_Racer_State& p = Player_Racer;
    int32_t kind = Racer_Kind;
    if (event.mode == MODE_STUNT_1 && kind != 1 && kind != 2) kind = 0;
    if (kind >= 0 && kind <= 2) {
        for (const Zone_Rule& rule : event.gravity[kind]) {
            if (rule.where.Holds(p.pos_x, p.pos_y, p.pos_z)) Gravity_Scale = rule.value;
        }
    }
    if (event.mode == MODE_SPEED_1) {
        if (Racer_Kind == 2 && p.pos_y < -2515) AI_Pace_Base = 2.3;
        if ((Racer_Kind == 0 || Racer_Kind == 1) && Boost_Pending > 0.0) {
            // A boost pad's push is fed in over several steps.
            const double step = Frame_Step * 0.01;
            if (Boost_Pending > step) {
                Speed_Factor += step;
                Boost_Pending -= step;
            } else {
                Speed_Factor += Boost_Pending;
                Boost_Pending = 0.0;
            }
        }
    }
    if (event.mode == MODE_STUNT_2) {
        Spin_Angle += Frame_Step * 0.05;
        if (Spin_Angle >= FULL_TURN) Spin_Angle -= FULL_TURN;
        if (Spin_Frame && Spin_Frame->set_orientation(Scene_Root_Frame, 0.0f, 0.0f, 1.0f,
                                                      static_cast<float>(std::sin(Spin_Angle)),
                                                      static_cast<float>(std::cos(Spin_Angle)),
                                                      0.0f) != scene::ok) {
            return 0;
        }
    }
    return 1;
}

// Step 5.1 to 5.3: the clocks move on by the time since the last frame.
void Run_Clocks(const Event_Entry& event) {
    const auto elapsed = static_cast<int32_t>(Frame_Time - Phase_Clock);
    Race_Time.milliseconds += elapsed;
    if (Race_Time.milliseconds > 60000) {
        Race_Time.milliseconds -= 60000;
        Race_Time.minutes += 1;
    }
    Time_Left.milliseconds -= elapsed;
    if (Time_Left.milliseconds < 0) {
        if (Time_Left.minutes > 0) {
            Time_Left.milliseconds += 60000;
            Time_Left.minutes -= 1;
        } else {
            Time_Left.milliseconds = 0;
            if (!event.time_left_at_go) Race_Over = 1;
        }
    }
    Phase_Clock = Frame_Time;
}

void Pass_Ring(const Event_Entry& event, int k) {
    Ring_Passed[k] = 1;
    Play_Sound(13, 0);
    int32_t bonus = 0;
    const int32_t speed = Game_Options.game_speed;
    if (event.ring_bonus_by_speed) {
        if (speed >= 0 && speed <= 2) bonus = event.ring_bonus[k][speed];
    } else {
        bonus = event.ring_bonus[k][0];
    }
    Time_Left.milliseconds += bonus;
    if (event.ring_bonus_carries && Time_Left.milliseconds > 59999) {
        Time_Left.milliseconds -= 60000;
        Time_Left.minutes += 1;
    }
    // A ring passed after the time ran out saves the race.
    Race_Over = 0;
    Racer_Stopped = 0;
}

void Test_Rings(const Event_Entry& event) {
    if (!event.rings) return;
    const Player_Racer_State& p = Player_Racer;
    const int k = Ring_Passed_Now(event.rings, Ring_Passed, p.pos_x, p.pos_y, p.pos_z);
    if (k >= 0) Pass_Ring(event, k);
}

void Loss_Rules(const Event_Entry& event) {
    const Player_Racer_State& p = Player_Racer;
    const bool stalled = event.stop_in_stretch_loses && Final_Stretch == 1 && !(p.speed > 4.0);
    if (stalled || event.pit.Holds(p.pos_x, p.pos_y, p.pos_z)) {
        Race_Over = 1;
        Racer_Stopped = 1;
    }
}

// The frame that ends the race leaves the event, and the frame cycle draws
// the race display only while the event runs; yet this frame's strips were
// repainted like any other's. The clocks go back on now, in their final
// state, so that the last picture of the race still shows them. Like the
// strips, they are left out when there is no back buffer.
void Draw_Last_Display() {
    if (!Demo_Mode && Back_Buffer) Draw_Race_Display();
}

void Finish(const Event_Entry&) {
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (Finish_Times[j] < Finish_Times[i]) std::swap(Finish_Times[i], Finish_Times[j]);
    Placing = 5;
    for (int i = 0; i < 4; ++i) {
        if (Finish_Time < Finish_Times[i]) {
            Placing = i + 1;
            break;
        }
    }
    Set_Mode(MODE_PLACING, 1, 1);
}

}  // namespace

int Ring_Passed_Now(const Ring* rings, const int32_t* passed, double x, double y, double z) {
    const double at[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        if (passed[k]) continue;
        const Ring& ring = rings[k];
        const double across = at[ring.slab_axis];
        if (!(ring.slab_low < across && across < ring.slab_high)) continue;
        const Ring_Band* band = nullptr;
        for (const Ring_Band& b : ring.bands) {
            if (b.low <= y && y < b.high) {
                band = &b;
                break;
            }
        }
        if (!band) return -1;
        const double w = at[ring.window_axis];
        if (band->window_low < w && w < band->window_high) return k;
    }
    return -1;
}

int Race_Frame(const Event_Entry& event) {
    Repaint_Strips();
    if (!Course_Rules(event)) return 0;

    const Player_Racer_State& p = Player_Racer;
    if (Final_Stretch == 0 && event.final_stretch.Holds(p.pos_x, p.pos_y, p.pos_z)) {
        Final_Stretch = 1;
        View_Distance = 2000.0;
        if (RM_Viewport) {
            const scene::Result r = RM_Viewport->set_back(2000.0f);
            if (r != scene::ok) {
                REPORT_RM(r);
                return 0;
            }
        }
    }
    if (Finish_Time == 0 && event.finish_line.Holds(p.pos_x, p.pos_y, p.pos_z)) {
        Finish_Time = Race_Time.minutes * 60000 + Race_Time.milliseconds;
    }
    if (event.end_line.Holds(p.pos_x, p.pos_y, p.pos_z)) {
        // A demo has no placing: it goes back to the game-over screen.
        if (Demo_Mode) {
            Set_Mode(MODE_GAME_OVER, 1, 1);
            return 1;
        }
        Draw_Last_Display();
        Finish(event);
        return 1;
    }
    Run_Clocks(event);
    Test_Rings(event);
    Loss_Rules(event);
    // In a demo nothing brings the player's racer to a stop (it does not
    // move): the demo ends when its time runs out (or Escape), or when the
    // rival it follows has finished.
    const bool demo_over = Demo_Mode && (Race_Over == 1 || Finish_Times[0] != 9999999);
    if ((Race_Over == 1 && Racer_Stopped == 1) || demo_over) {
        Draw_Last_Display();
        Set_Mode(MODE_GAME_OVER, 1, 1);
    }
    return 1;
}
