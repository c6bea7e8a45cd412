/*
 * Holds the shared palette and display masks; the reset empties the palette, restores 5-6-5 and
 * leaves Texture_Root alone.
 */
#include "images/images.h"

platform::PaletteEntry Shared_Palette[256];
uint32_t Red_Mask = 0xF800;
uint32_t Green_Mask = 0x07E0;
uint32_t Blue_Mask = 0x001F;
scene::Root* Texture_Root;

void Reset_Image_State() {
    for (platform::PaletteEntry& entry : Shared_Palette) entry = {};
    Red_Mask = 0xF800;
    Green_Mask = 0x07E0;
    Blue_Mask = 0x001F;
}
