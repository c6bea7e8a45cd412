// Shared between the sprite engine's files; not for other folders.
#pragma once

// Overlay state 0 and every object inactive with its frame list stopped; the
// recorded page and item stay.
void Stop_All_Objects();

// Default lists of the menu overlay (the option pictures for all values 0).
void Reset_Overlay_Lists();
