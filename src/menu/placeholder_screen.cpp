/*
 * Paints a background row by row under a surface lock, then unlocks and writes a title and two
 * lines over it; a null surface or failed lock draws nothing.
 */
#include "menu/placeholder_screen.h"

#include <cstring>

#include "platform/text.h"

void Draw_Placeholder_Screen(platform::Surface* surface, const char* title, const char* line1,
                             const char* line2) {
    if (!surface) return;
    platform::SurfaceLock lk;
    if (surface->lock(lk) != platform::ok) return;
    // A snow-blue gradient, darker at the top.
    for (uint32_t y = 0; y < lk.height; ++y) {
        auto* row = static_cast<uint8_t*>(lk.bits) + static_cast<size_t>(y) * lk.pitch;
        // Runs from 8 in the top row to at most 23, so blue, shade + 8, peaks at 31 and just fits
        // its five bits.
        uint32_t shade = 8 + y * 16 / lk.height;
        uint16_t px = static_cast<uint16_t>(((shade / 2) << 11) | (shade << 5) | (shade + 8));
        if (lk.bits_per_pixel == 16) {
            for (uint32_t x = 0; x < lk.width; ++x) std::memcpy(row + x * 2, &px, 2);
        } else {
            std::memset(row, 1, lk.width);
        }
    }
    surface->unlock();
    platform::TextContext dc(surface);
    dc.set_background_mode(platform::BackgroundMode::transparent);
    dc.set_text_color(platform::rgb(255, 255, 255));
    dc.select_font({48, 700, true});
    int cx = static_cast<int>(lk.width) / 2;
    // Centres by estimate, 24 pixels a character: four letters on a 640 screen start at 320 - 48 -
    // 8 = 264.
    dc.text_out(cx - 24 * static_cast<int>(std::strlen(title)) / 2 - 8, static_cast<int>(lk.height) / 3, title);
    dc.select_font({18, 400, false});
    dc.set_text_color(platform::rgb(220, 230, 255));
    dc.text_out(40, static_cast<int>(lk.height) / 2 + 20, line1);
    dc.text_out(40, static_cast<int>(lk.height) / 2 + 50, line2);
}
