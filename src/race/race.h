// Race play: the event frames, the race display and applause, the restart.
#pragma once
#include <cstdint>

extern int32_t Placing;       // finishing place 1-5, set before the placing screen
extern int32_t Restart_Mode;  // Game_Mode of the last event, for the restart

// The step of the current event, called by the frame cycle: 1 go on, 0 end.
int EVENT_FRAME();

int Update_Applause();
int Draw_Race_Display();

// Restarts the last event (the "Y" key on the game-over screen).
int Restart_Race();
