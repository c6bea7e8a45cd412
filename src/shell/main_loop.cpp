/*
 * Opens the window, starts the platform, then alternates between emptying the message queue and
 * running one pass of the game. A pass runs the frame cycle when the mode and menu phase call for
 * it, then the step belonging to the mode. Its result tells Run_Game whether to go on or which way
 * to end.
 */
#include "menu/menu.h"
#include "platform/window.h"
#include "race/race.h"
#include "shell/display_setup.h"
#include "shell/shell.h"

namespace {

// The placing screen's picture pair (640x480 first, 512x384 second) by place.
struct Placing_Pictures {
    const char* picture_640;
    const char* picture_512;
};
const Placing_Pictures Placing_Table[5] = {
    {"stunt_1\\1st.tga", "stunt_1\\1st_512.tga"},
    {"stunt_1\\2nd.tga", "stunt_1\\2nd_512.tga"},
    {"stunt_1\\3rd.tga", "stunt_1\\3rd.tga"},
    {"stunt_1\\4th.tga", "stunt_1\\4th.tga"},
    {"stunt_1\\5th.tga", "stunt_1\\5th.tga"},
};

bool Frame_Cycle_Due() {
    if (!App_Active || Game_Mode >= 100) return false;
    if (Game_Mode != MODE_MENU) return true;
    return (Menu_Page == 2 && Mode_Phase >= 3) || (Menu_Page == 4 && Mode_Phase >= 2);
}

}  // namespace

Loop_Result Main_Loop_Pass() {
    if (Frame_Cycle_Due() && !Frame_Cycle()) return LOOP_CYCLE_FAILED;

    // Modes without a step of their own keep this 1 and go on.
    int go_on = 1;
    switch (Game_Mode) {
        case MODE_MENU: go_on = Menu_Step(); break;
        case MODE_GAME_OVER: go_on = Game_Over_Step(); break;
        case MODE_EXIT_SCREEN: go_on = Exit_Screen_Step(); break;
        case MODE_PLACING: {
            // A place outside 1 to 5 shows the fifth-place picture: 0 becomes 5, which is table
            // index 4.
            int place = Placing >= 1 && Placing <= 5 ? Placing : 5;
            go_on = Placing_Step(Placing_Table[place - 1].picture_640, Placing_Table[place - 1].picture_512);
            break;
        }
        default: break;
    }
    return go_on ? LOOP_GO_ON : LOOP_STEP_FAILED;
}

int Run_Game() {
    if (!platform::register_window_class({"Veskari_Class", Window_Proc})) return 1;
    if (!platform::create_window("Veskari_Class", "Kelvara")) return 1;
    if (!Platform_Startup()) {
        platform::destroy_window();
        return 1;
    }

    for (;;) {
        platform::Message m;
        // The queue is emptied before each pass, so the game step sees the input that has arrived.
        while (platform::peek_message(m)) {
            // The quit message comes after the window was destroyed: a normal end.
            if (m.id == platform::msg::quit) return 0;
            platform::translate_message(m);
            platform::dispatch_message(m);
        }
        switch (Main_Loop_Pass()) {
            case LOOP_GO_ON: break;
            case LOOP_CYCLE_FAILED: platform::destroy_window(); return 1;
            case LOOP_STEP_FAILED: return 1;
        }
    }
}
