// The menu's sprite-bank files: read past their palette block, scanned into
// the bank, then the main and options pages' overlays drawn for a few frames
// and every image drawn by each drawer at a place taken from the file.
#include <vector>

#include "data/data.h"
#include "fuzz_support.h"
#include "menu/menu.h"
#include "raster/raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Enter_Fuzz_Folder("sprite_bank");
    Write_Fuzz_File("bank.dat", data, size);
    static std::vector<uint8_t> bank(1 << 20), surface(640 * 480);
    size_t got = 0;
    if (!Read_Data_File(bank.data(), "bank.dat", bank.size(), &got)) return 0;
    Options_Record options{};
    const uint8_t pick = size ? data[0] : 0;
    options.detail_level = pick % 3;
    options.racer_count = 1 + pick % 4;
    options.view_distance = pick % 3;
    options.fog_level = pick % 4;
    options.game_speed = (pick >> 2) % 3;
    Reset_Raster_State();
    Setup_Main_Sprites(bank.data(), got);
    for (int frame = 0; frame < 4; ++frame) Draw_Menu_Overlay(surface.data(), 1, 0, 1 + frame % 6, options);
    Reset_Raster_State();
    Setup_Options_Sprites(bank.data(), got);
    for (int frame = 0; frame < 4; ++frame) Draw_Menu_Overlay(surface.data(), 3, 0, frame % 8, options);
    Reset_Raster_State();
    Scan_Sprite_Bank(bank.data(), got);
    for (int32_t i = 0; i < Sprite_Bank_Count; ++i) {
        const uint16_t x = static_cast<uint16_t>((i * 97 + pick) % 700), y = static_cast<uint16_t>((i * 53) % 520);
        Draw_Sprite_Opaque(surface.data(), x, y, Sprite_Bank[i]);
        Draw_Sprite_Transparent(surface.data(), x, y, Sprite_Bank[i]);
        Draw_Sprite_Transparent_Signed(surface.data(), static_cast<int16_t>(x - 100), y, Sprite_Bank[i]);
    }
    return 0;
}
