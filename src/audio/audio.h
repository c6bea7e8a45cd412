// Sound effects: the 24 numbered sound slots.
#pragma once
#include <cstdint>

// Creates the sound object and loads the sound effects (start-up steps 11-13).
// Returns 1 to go on (also when there is no sound device), 0 on failure.
int Start_Sound();

// Releases the 24 sound buffers and the sound object.
void Release_Sounds();
