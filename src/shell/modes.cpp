/*
 * Keeps the game mode and its phase, and changes both together with the menu page.
 */
#include "menu/menu.h"
#include "shell/shell.h"

int32_t Game_Mode;
int32_t Mode_Phase;
int32_t App_Active;

bool Is_Event_Mode(int32_t mode) { return mode == 1 || (mode >= 3 && mode <= 6); }

void Set_Mode(int32_t mode, int32_t page, int32_t phase) {
    Game_Mode = mode;
    Menu_Page = page;
    Mode_Phase = phase;
}
