// The window procedure: the only place keys arrive as messages. It changes
// shared state only; the steps of the current mode react on their next pass.
#include "audio/audio.h"
#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "race/race.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

void Escape_Key() {
    if (Game_Mode == MODE_EXIT_SCREEN) {
        Release_Screen_Picture();
        Game_Mode = MODE_QUITTING;  // no step runs while the close is processed
        platform::post_message(platform::msg::close);
    } else if (Game_Mode == MODE_PLACING) {
        Release_Screen_Picture();
        Set_Mode(MODE_GAME_OVER, 1, 1);
    } else if (Game_Mode != MODE_MENU) {
        Race_Over = 1;
        Racer_Stopped = 1;
    } else if (Menu_Page == 1) {
        platform::post_message(platform::msg::close);
    } else if (Menu_Page == 2) {
        Release_Screen_Picture();
        Release_Arrow();
        platform::post_message(platform::msg::close);
    } else if (Menu_Page == 3 || Menu_Page == 6) {
        Set_Mode(MODE_MENU, 1, 1);
        Menu_Item = 1;
    } else if (Menu_Page == 4) {
        Leave_Racer_Page();
    }
}

// Options rows 3 and 9 cannot be changed, so the highlight steps over them.
void Options_Row_Down() {
    ++Menu_Item;
    if (Menu_Item == 3) Menu_Item = 4;
    else if (Menu_Item == 9) Menu_Item = 10;
    else if (Menu_Item == 11) Menu_Item = 1;
}

void Options_Row_Up() {
    --Menu_Item;
    if (Menu_Item == 3) Menu_Item = 2;
    else if (Menu_Item == 9) Menu_Item = 8;
    else if (Menu_Item == 0) Menu_Item = 10;
}

void Enter_Key() {
    if (Game_Mode != MODE_MENU) return;
    if (Menu_Page == 1) {
        static const int32_t Pages[4] = {0, 2, 3, 6};
        if (Menu_Item >= 1 && Menu_Item <= 3) {
            Set_Mode(MODE_MENU, Pages[Menu_Item], 1);
            Menu_Item = 1;
        }
    } else if (Menu_Page == 2) {
        // Item 1 is raced as a skier; the others choose their racer first.
        if (Menu_Item == 1) Racer_Kind = 0;
        Set_Mode(MODE_MENU, Menu_Item == 1 ? 5 : 4, 1);
    } else if (Menu_Page == 3) {
        Options_Row_Down();
    } else if (Menu_Page == 4) {
        Set_Mode(MODE_MENU, 5, 1);
    }
}

// Left and Right: the main page's items, or the racer page's kinds.
void Side_Key(int step) {
    if (Game_Mode != MODE_MENU) return;
    if (Menu_Page == 1) {
        Menu_Item += step;
        if (Menu_Item == 0) Menu_Item = 3;
        else if (Menu_Item == 4) Menu_Item = 1;
    } else if (Menu_Page == 4) {
        Racer_Kind += step;
        if (Racer_Kind == -1) Racer_Kind = 2;
        else if (Racer_Kind == 3) Racer_Kind = 0;
    }
}

// Up and Down: the options rows, or the event page's six events (round and round).
void Row_Key(int step) {
    if (Game_Mode != MODE_MENU) return;
    if (Menu_Page == 3) {
        if (step > 0) Options_Row_Down();
        else Options_Row_Up();
    } else if (Menu_Page == 2) {
        Menu_Item += step;
        if (Menu_Item < 1) Menu_Item = 6;
        else if (Menu_Item > 6) Menu_Item = 1;
    }
}

void Key_Down(int key) {
    using namespace platform;
    switch (key) {
        case vk::return_: Enter_Key(); break;
        case vk::escape: Escape_Key(); break;
        case vk::space:
            if (Game_Mode == MODE_MENU && Menu_Page == 3) Change_Option(Menu_Item);
            break;
        case vk::left: Side_Key(-1); break;
        case vk::right: Side_Key(+1); break;
        case vk::up: Row_Key(-1); break;
        case vk::down: Row_Key(+1); break;
        case 'N':
            if (Game_Mode == MODE_GAME_OVER) {
                Release_Screen_Picture();
                Set_Mode(MODE_EXIT_SCREEN, 1, 1);
            }
            break;
        case 'Y':
            if (Game_Mode == MODE_GAME_OVER) {
                Release_Screen_Picture();
                // A restart that failed (it told why) leaves the screen without
                // its picture: the screen's next step ends the game.
                if (!Restart_Race()) Set_Mode(MODE_GAME_OVER, 1, 2);
            }
            break;
        case 'S':
            // Ctrl+S mutes and unmutes the sound effects in any mode.
            if (get_async_key_state(vk::control) & 0x8000) {
                Sounds_Muted = !Sounds_Muted;
                if (Sounds_Muted) Stop_All_Sounds();
                else Play_Sound(17, 1);
            }
            break;
        default:
            break;
    }
}

}  // namespace

intptr_t Window_Proc(uint32_t id, uintptr_t wparam, intptr_t lparam) {
    using namespace platform;
    switch (id) {
        case msg::destroy:
            Release_All();
            show_cursor(true);
            post_quit_message(0);
            break;
        case msg::close:
            destroy_window();
            return 0;
        case msg::activate_app:
            App_Active = wparam != 0;
            if (App_Active) {
                while (show_cursor(false) > 0) {
                }
            } else {
                show_cursor(true);
            }
            break;
        case msg::syscommand:
            if ((wparam & 0xFFF0) == sc_keymenu) return 0;
            break;
        case msg::keydown:
            Key_Down(static_cast<int>(wparam));
            break;
        default:
            break;
    }
    return default_window_proc(id, wparam, lparam);
}
