// The menu's pages, each a step of the menu frame for its page: 1 to go on,
// 0 to end the program.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/display.h"

// Phase 0 of the main page, once per run: joystick query, the 8-bit display,
// the page pictures with their palettes and the sprite data.
int Menu_Start_Up();
// Whether the 8-bit display is up (from start-up until the event page).
bool Menu_Display_Open();

int Main_Page_Step();
int Options_Page_Step();
int Help_Page_Step();
int Event_Page_Step();
int Racer_Page_Step();

// The event page's picture, held from its phase 2 until the racer page or the start page.
extern std::vector<uint8_t> Event_Picture;

// Reads the event or racer page's picture for the screen size into a fresh
// buffer: 1, or 0 when it cannot be read (the reader says why).
int Read_Chooser_Picture(std::vector<uint8_t>& picture, const char* large_name, const char* small_name);

// Copies a packed 16-bit picture to the top-left of the race display's back
// buffer, fitted to the screen when it was made for the other screen size.
// False when the back buffer could not be locked (nothing drawn).
bool Draw_Screen_Picture(const uint8_t* picture, int32_t width, int32_t height);
// The same into a back buffer already locked.
void Copy_Screen_Picture(const uint8_t* picture, int32_t width, int32_t height, const platform::SurfaceLock& lock);
