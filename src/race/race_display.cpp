#include "race/race.h"

int Update_Applause() { return 1; }
int Draw_Race_Display() { return 1; }
