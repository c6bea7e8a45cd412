#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "race/race.h"
#include "shell/shell.h"
#include "shell/platform_objects.h"
#include "menu/placeholder_screen.h"

int32_t Placing = 1;
int32_t Restart_Mode = 1;

// The races are not built yet: an event shows its name and ends on Escape.
int EVENT_FRAME() {
    if (Menu_Page != 1) return 1;
    Restart_Mode = Game_Mode;
    if (Race_Over && Racer_Stopped) {
        Set_Mode(100, 1, 1);
        return 1;
    }
    if (Mode_Phase < 8) Mode_Phase += 1;
    Draw_Placeholder_Screen(Back_Buffer, "Race", "This course is not built yet.", "Escape ends the race.");
    return 1;
}
