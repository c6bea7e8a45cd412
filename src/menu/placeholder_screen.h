// A plain text screen for the pages and screens that are not drawn yet.
#pragma once
#include "platform/display.h"

// Clears `surface` to the menu blue and writes a title and two lines on it.
void Draw_Placeholder_Screen(platform::Surface* surface, const char* title, const char* line1,
                             const char* line2);
