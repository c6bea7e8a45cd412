// The race display: the race clock, the par time, the time left and the
// speed, written as text over the border strips the race frame repaints.
#include <cmath>
#include <cstdio>

#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "platform/text.h"
#include "race/race.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

constexpr platform::ColorRef YELLOW = 0xFFFF;
constexpr platform::ColorRef RED = 255;

struct Text_Place {
    int x, y;
};

// Where each item goes at 640x480 and at 512x384.
constexpr Text_Place RACE_TIME_AT[2] = {{102, 12}, {135, 16}};
constexpr Text_Place PAR_TIME_AT[2] = {{452, 11}, {565, 16}};
constexpr Text_Place TIME_LEFT_AT[2] = {{102, 38}, {135, 50}};
constexpr Text_Place SPEED_AT[2] = {{452, 38}, {565, 50}};
constexpr Text_Place SPEED_1_SPEED_AT = {565, 16};

// The display's font: the window font's cell, a little smaller at 640x480,
// where the speed at (565, y) has only the 75 pixels up to the screen's edge
// for a sled's "131.9 mph" (full throttle on the speed course at the fastest
// game speed).
constexpr int FONT_HEIGHT[2] = {16, 14};

}  // namespace

void Format_Race_Clock(const Race_Clock& clock, char* out) {
    const int32_t s = clock.milliseconds / 1000;
    const int32_t h = (clock.milliseconds % 1000) / 10;
    if (s > 9) std::snprintf(out, 32, "%d:%d.%.2d", clock.minutes, s, h);
    else std::snprintf(out, 32, "%d.0%d.%.2d", clock.minutes, s, h);
}

void Format_Race_Speed(double eff_speed, int32_t game_speed, bool with_unit, char* out) {
    // Miles an hour: 2.5 per unit a step at 13 steps a second; the factors
    // for the faster game speeds lie just below 15/13 and 18/13.
    // Going backwards the speed is written once with its sign ("-2.5 mph"),
    // from the size of the speed.
    const char* sign = eff_speed < 0 ? "-" : "";
    const double size = std::fabs(eff_speed);
    auto whole = static_cast<int32_t>(std::trunc(size * 2.5));
    if (game_speed == 1) whole = static_cast<int32_t>(std::trunc(whole * 1.1538461538461424));
    else if (game_speed == 2) whole = static_cast<int32_t>(std::trunc(whole * 1.3846153846153293));
    const auto tenths = static_cast<int32_t>(std::trunc(size * 25.0)) % 10;
    if (whole == 0 && tenths == 0) sign = "";
    std::snprintf(out, 32, with_unit ? "%s%d.%d mph" : "%s%d.%d", sign, whole, tenths);
}

int Draw_Race_Display() {
    if (!Back_Buffer) return 0;
    const int large = Game_Options.screen_size == 1 ? 1 : 0;
    char text[48];
    Format_Race_Clock(Race_Time, text);
    platform::TextContext dc(Back_Buffer);
    platform::FontSpec font = platform::default_window_font();
    font.height = FONT_HEIGHT[large];
    dc.select_font(font);
    dc.set_background_mode(platform::BackgroundMode::transparent);
    dc.set_text_color(YELLOW);
    dc.text_out(RACE_TIME_AT[large].x, RACE_TIME_AT[large].y, text);

    if (Game_Mode != MODE_SPEED_1) {
        Format_Race_Clock(Par_Time, text);
        dc.text_out(PAR_TIME_AT[large].x, PAR_TIME_AT[large].y, text);
        Format_Race_Clock(Time_Left, text);
        const bool plenty = Time_Left.milliseconds > 10999 || Time_Left.minutes != 0;
        dc.set_text_color(plenty ? YELLOW : RED);
        dc.text_out(TIME_LEFT_AT[large].x, TIME_LEFT_AT[large].y, text);
    }

    // Until GO the racer stands still, whatever the settling steps of the
    // first two frames left in its speed.
    const double speed = Mode_Phase >= 8 ? Player_Racer.eff_speed : 0.0;
    Format_Race_Speed(speed, Game_Options.game_speed, large, text);
    dc.set_text_color(YELLOW);
    const Text_Place at = Game_Mode == MODE_SPEED_1 && large ? SPEED_1_SPEED_AT : SPEED_AT[large];
    dc.text_out(at.x, at.y, text);
    return 1;
}
