// The three 8-bit menu pages (main, options, help): their own 640x480x8
// display with a palette per page, the page pictures and the sprite overlay
// of buttons and option values. The one-time menu start-up builds all of it;
// the event page takes it down when the menu moves to the race display.
#include <cstring>
#include <memory>
#include <string>

#include "data/data.h"
#include "images/images.h"
#include "input/input.h"
#include "menu/menu.h"
#include "menu/menu_local.h"
#include "raster/raster.h"
#include "shell/failure.h"
#include "shell/shell.h"

namespace {

constexpr size_t MAIN_PICTURE_BYTES = 2000000;
constexpr size_t PAGE_PICTURE_BYTES = 400000;
constexpr size_t MAIN_SPRITE_BYTES = 400000;
constexpr size_t OPTIONS_SPRITE_BYTES = 200000;
constexpr size_t SCREEN_BYTES = MENU_SCREEN_WIDTH * MENU_SCREEN_HEIGHT;

// The display objects, device first so that the surfaces go before it.
std::unique_ptr<platform::DisplayDevice> Menu_Display;
std::unique_ptr<platform::Palette> Main_Palette, Help_Palette, Options_Palette;
std::unique_ptr<platform::Surface> Menu_Primary;
platform::Surface* Menu_Back;

std::vector<uint8_t> Main_Picture, Help_Picture, Options_Picture;
std::vector<uint8_t> Main_Sprites, Options_Sprites;
size_t Main_Sprite_Bytes, Options_Sprite_Bytes;

void Release_Display_Objects() {
    Main_Palette.reset();
    Help_Palette.reset();
    Options_Palette.reset();
    Menu_Back = nullptr;
    Menu_Primary.reset();
    Menu_Display.reset();
}

// A failed display call of the 8-bit pages: reported, and the display goes.
int Display_Failed(platform::Result r) {
    REPORT_DD(r);
    Release_Display_Objects();
    return 0;
}

// Reads an 8-bit page picture and makes a palette of its colours.
int Read_Page_Picture(const char* name, size_t bytes, std::vector<uint8_t>& picture,
                      std::unique_ptr<platform::Palette>& palette) {
    picture.assign(bytes, 0);
    if (!Read_Bitmap_8(picture.data(), name, bytes)) return 0;
    const platform::Result r = Menu_Display->create_palette(Shared_Palette, palette);
    return r == platform::ok ? 1 : Display_Failed(r);
}

int Read_Sprite_Data(const char* name, size_t bytes, std::vector<uint8_t>& data, size_t& got) {
    data.assign(bytes, 0);
    return Read_Data_File(data.data(), name, bytes, &got);
}

// Lock, draw into the 640x480 screen, unlock, flip.
template <class Draw>
int Draw_And_Flip(Draw&& draw) {
    platform::SurfaceLock lock;
    platform::Result r = Menu_Back->lock(lock);
    if (r != platform::ok) return Display_Failed(r);
    draw(static_cast<uint8_t*>(lock.bits));
    if ((r = Menu_Back->unlock()) != platform::ok) return Display_Failed(r);
    if ((r = Menu_Primary->flip()) != platform::ok) return Display_Failed(r);
    return 1;
}

int Copy_Picture_And_Flip(const std::vector<uint8_t>& picture) {
    return Draw_And_Flip([&](uint8_t* screen) { std::memcpy(screen, picture.data(), SCREEN_BYTES); });
}

// Entering a page: a black screen, the page's palette, then its picture.
int Show_Page(const std::vector<uint8_t>& picture, platform::Palette* palette) {
    if (!Draw_And_Flip([](uint8_t* screen) { Fill_Screen(screen, 0); })) return 0;
    const platform::Result r = Menu_Primary->set_palette(palette);
    if (r != platform::ok) return Display_Failed(r);
    return Copy_Picture_And_Flip(picture);
}

int Sprites_Damaged(const char* name) {
    Record_Failure(("The menu's sprite file " + Game_Path(name) + " is damaged.").c_str());
    return 0;
}

}  // namespace

void Release_Menu_Display() {
    std::vector<uint8_t>().swap(Main_Sprites);
    std::vector<uint8_t>().swap(Options_Sprites);
    Release_Screen_Picture();
    std::vector<uint8_t>().swap(Main_Picture);
    std::vector<uint8_t>().swap(Help_Picture);
    std::vector<uint8_t>().swap(Options_Picture);
    Release_Display_Objects();
}

bool Menu_Display_Open() { return Menu_Primary != nullptr; }

int Menu_Start_Up() {
    Query_Joystick();
    Joystick_Steering = 0;
    Game_Options.keyboard_control = 1;

    platform::Result r = platform::create_display_device(nullptr, Menu_Display);
    if (r != platform::ok) return Display_Failed(r);
    if ((r = Menu_Display->set_cooperative_level(platform::cooperative::exclusive |
                                                  platform::cooperative::fullscreen)) != platform::ok ||
        (r = Menu_Display->set_display_mode(640, 480, 8)) != platform::ok) {
        return Display_Failed(r);
    }
    platform::SurfaceDesc desc;
    desc.caps = platform::surface_caps::primary | platform::surface_caps::flip | platform::surface_caps::complex;
    desc.back_buffer_count = 1;
    if ((r = Menu_Display->create_surface(desc, Menu_Primary)) != platform::ok ||
        (r = Menu_Primary->get_attached_back_buffer(Menu_Back)) != platform::ok) {
        return Display_Failed(r);
    }

    // (The readers name a file that is missing or damaged on standard error.)
    if (!Read_Page_Picture("menu\\menu_1.bmp", MAIN_PICTURE_BYTES, Main_Picture, Main_Palette) ||
        !Read_Page_Picture("menu\\help.bmp", PAGE_PICTURE_BYTES, Help_Picture, Help_Palette) ||
        !Read_Page_Picture("menu\\so.bmp", PAGE_PICTURE_BYTES, Options_Picture, Options_Palette) ||
        !Read_Sprite_Data("menu\\menu_1.dpx", MAIN_SPRITE_BYTES, Main_Sprites, Main_Sprite_Bytes) ||
        !Read_Sprite_Data("menu\\so.dpx", OPTIONS_SPRITE_BYTES, Options_Sprites, Options_Sprite_Bytes)) {
        Release_Menu_Display();
        return 0;
    }
    Set_Mode(MODE_MENU, 1, 1);
    return 1;
}

namespace {

// One 8-bit page: its picture and palette, and its sprites when it has them.
struct Menu_Page_Parts {
    const std::vector<uint8_t>& picture;
    const std::unique_ptr<platform::Palette>& palette;
    int (*setup_sprites)(const uint8_t*, size_t);  // null: no overlay
    const std::vector<uint8_t>* sprites;
    const size_t* sprite_bytes;
    const char* sprite_file;
};

// Phase 1 enters the page (sprites set up, black screen, palette, picture);
// phase 2 draws the picture and the overlay every frame.
int Page_Step(const Menu_Page_Parts& page) {
    if (!Menu_Primary) return 0;
    if (Mode_Phase == 1) {
        if (page.setup_sprites && !page.setup_sprites(page.sprites->data(), *page.sprite_bytes))
            return Sprites_Damaged(page.sprite_file);
        if (!Show_Page(page.picture, page.palette.get())) return 0;
        Mode_Phase = 2;
        return 1;
    }
    if (!page.setup_sprites) return Copy_Picture_And_Flip(page.picture);
    return Draw_And_Flip([&](uint8_t* screen) {
        std::memcpy(screen, page.picture.data(), SCREEN_BYTES);
        Draw_Menu_Overlay(screen, Menu_Page, Mode_Phase, Menu_Item, Game_Options);
    });
}

}  // namespace

int Main_Page_Step() {
    return Page_Step({Main_Picture, Main_Palette, Setup_Main_Sprites, &Main_Sprites, &Main_Sprite_Bytes,
                      "menu\\menu_1.dpx"});
}

int Options_Page_Step() {
    return Page_Step({Options_Picture, Options_Palette, Setup_Options_Sprites, &Options_Sprites,
                      &Options_Sprite_Bytes, "menu\\so.dpx"});
}

int Help_Page_Step() { return Page_Step({Help_Picture, Help_Palette, nullptr, nullptr, nullptr, nullptr}); }
