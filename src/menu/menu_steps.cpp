// The menu and the after-race screens as plain text pages, until their
// pictures and sprites are drawn.
#include "input/input.h"
#include "menu/menu.h"
#include "menu/placeholder_screen.h"
#include "race/race.h"
#include "shell/display_setup.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

int Show(const char* title, const char* line1, const char* line2) {
    if (!Primary_Surface) return 1;
    Draw_Placeholder_Screen(Back_Buffer, title, line1, line2);
    platform::Result r = Primary_Surface->flip();
    if (r != platform::ok) {
        REPORT_DD(r);
        return 0;
    }
    return 1;
}

// The event asked for on the command line, started once the menu is up.
int Requested_Event = 0;
int Requested_Kind = 0;

}  // namespace

void Set_Command_Line_Event(int item, int kind) {
    Requested_Event = item;
    Requested_Kind = kind;
}

int Start_Event_Directly(int item, int kind) {
    if (item < 1 || item > 6) return 0;
    // As on the menu: the event page with the item chosen, the racer page's
    // kind (event item 1 always races a skier), then the start page.
    if (!Enter_Event_Page()) return 0;
    if (Menu_Page != 2) return 1;  // the display could not be set up: the program is ending
    Menu_Item = item;
    Racer_Kind = item == 1 ? 0 : kind;
    Set_Mode(MODE_MENU, 5, 1);
    return Run_Start_Page();
}

int Menu_Step() {
    if (Mode_Phase == 0) {
        // Menu start-up: the keyboard steers until the options page says otherwise.
        Query_Joystick();
        Game_Options.keyboard_control = 1;
        Joystick_Steering = 0;
        if (!Open_Race_Display()) return 0;
        Mode_Phase = 1;
        if (Requested_Event) {
            int item = Requested_Event;
            Requested_Event = 0;
            return Start_Event_Directly(item, Requested_Kind);
        }
    }
    if (Menu_Page == 2 || Menu_Page == 5) return Start_Event_Directly(Menu_Item, Racer_Kind);
    return Show("Kelvara", "Enter: race on stunt_1", "Escape: leave the game");
}

int Game_Over_Step() {
    if (Mode_Phase == 1) Mode_Phase = 2;
    return Show("Game over", "Y: race again", "N: leave");
}

int Exit_Screen_Step() {
    if (Mode_Phase == 1) Mode_Phase = 2;
    return Show("Thanks for playing", "Escape: quit", "");
}

int Placing_Step(const char*, const char*) {
    if (Mode_Phase == 1) Mode_Phase = 2;
    return Show("Finished", "Escape: continue", "");
}
