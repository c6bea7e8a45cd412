#include "dynamics/dynamics.h"
#include "race/race.h"
#include "shell/shell.h"

int Restart_Race() {
    Race_Over = 0;
    Racer_Stopped = 0;
    Reset_Frame_Timing_For_Restart();
    Set_Mode(Restart_Mode, 1, 1);
    return 1;
}
