// The menu frame: the step of the current page. The command line can skip
// the menu and start an event as the start page would.
#include "menu/menu.h"
#include "menu/menu_local.h"
#include "shell/shell.h"

namespace {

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
        if (!Menu_Start_Up()) return 0;
        if (Requested_Event) {
            const int item = Requested_Event;
            Requested_Event = 0;
            return Start_Event_Directly(item, Requested_Kind);
        }
        return 1;  // the main page shows from the next frame on
    }
    switch (Menu_Page) {
        case 1: return Main_Page_Step();
        case 2: return Event_Page_Step();
        case 3: return Options_Page_Step();
        case 4: return Racer_Page_Step();
        case 5: return Mode_Phase == 1 ? Run_Start_Page() : 1;
        case 6: return Help_Page_Step();
        default: return 1;
    }
}
