// The after-race screens on the race display: game over (Y races again, N
// leaves, ten seconds alone start a demo race), the exit screen, and the
// placing screen with the player's final time.
#include <algorithm>
#include <cstdio>

#include "audio/audio.h"
#include "menu/menu.h"
#include "menu/menu_local.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "race/race.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

constexpr uint32_t DEMO_AFTER_MS = 10000;  // the game-over screen left alone this long starts a demo

// Screen_Picture into the back buffer (fitted to the screen when it was made
// for the other size), the placing text when there is one, then a flip.
int Show_Screen(const char* text) {
    if (!Primary_Surface || Screen_Picture.empty()) return 0;
    Draw_Screen_Picture(Screen_Picture.data(), Screen_Picture_Width, Screen_Picture_Height);
    if (text) {
        platform::TextContext dc(Back_Buffer);
        dc.select_font({50, 400, true});
        dc.set_background_mode(platform::BackgroundMode::transparent);
        dc.set_text_color(platform::rgb(255, 255, 0));
        const bool large = Game_Options.screen_size == 1;
        dc.text_out(large ? 130 : 51, large ? 400 : 300, text);
    }
    const platform::Result r = Primary_Surface->flip();
    if (r != platform::ok) {
        REPORT_DD(r);
        return 0;
    }
    return 1;
}

// Phase 1 of a screen: its picture by screen size, shown; then phase 2.
int Enter_Screen(int32_t mode, const char* picture_640, const char* picture_512) {
    if (!Load_Screen_Picture(Game_Options.screen_size == 1 ? picture_640 : picture_512)) return 0;
    if (!Show_Screen(nullptr)) return 0;
    Set_Mode(mode, 1, 2);
    return 1;
}

}  // namespace

void Format_Final_Time(int32_t ms, char* out, size_t size) {
    const int32_t minutes = ms / 60000, rest = ms % 60000;
    const int32_t seconds = rest / 1000, hundredths = rest % 1000 / 10;
    std::snprintf(out, size, seconds < 10 ? "%s %d.0%d.%.2d" : "%s %d:%d.%.2d", "Final Time: ", minutes, seconds,
                  hundredths);
}

int Game_Over_Step() {
    if (Menu_Page != 1) return 1;
    if (Mode_Phase == 1) {
        Stop_All_Sounds();
        Demo_Mode = 0;
        return Enter_Screen(MODE_GAME_OVER, "stunt_1\\govr_i87.tga", "stunt_1\\govr_512.tga");
    }
    if (Mode_Phase != 2) return 1;
    // The frame cycle does not run here: the previous frame time is still
    // the last frame of the race.
    Frame_Time = platform::time_get_time();
    Frame_Delta = Frame_Time - Previous_Frame_Time;
    if (Frame_Delta >= DEMO_AFTER_MS) {
        Release_Screen_Picture();
        Demo_Mode = 1;
        return Restart_Race() ? 1 : 0;
    }
    return Show_Screen(nullptr);
}

int Exit_Screen_Step() {
    if (Menu_Page != 1) return 1;
    if (Mode_Phase == 1) return Enter_Screen(MODE_EXIT_SCREEN, "stunt_1\\3dga_3b.tga", "stunt_1\\3dga_3c.tga");
    return Mode_Phase == 2 ? Show_Screen(nullptr) : 1;
}

int Placing_Step(const char* picture_640, const char* picture_512) {
    if (Menu_Page != 1) return 1;
    if (Mode_Phase == 1) {
        Stop_All_Sounds();
        return Enter_Screen(MODE_PLACING, picture_640, picture_512);
    }
    if (Mode_Phase != 2) return 1;
    char text[64];
    Format_Final_Time(Finish_Time, text, sizeof text);
    return Show_Screen(text);
}
