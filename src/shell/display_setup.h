// Display and 3D device set-up: start-up of the platform objects and the
// switch into the race display.
#pragma once

// Platform start-up (once, before the main loop): 1 go on, 0 failed (recorded).
int Platform_Startup();

// Switches the screen into the race display of `screen_size` with a flipping
// primary, its back buffer and a depth buffer. 1 or 0 (recorded).
int Open_Race_Display();
