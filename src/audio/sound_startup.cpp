#include "audio/audio.h"

// No sound device yet: the game runs silent.
int Start_Sound() { return 1; }
void Release_Sounds() {}
