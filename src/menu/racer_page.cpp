// The racer page: skier, snowboarder and sled side by side, the chosen one
// playing its 16-picture turn forward while the others play back to rest.
#include <algorithm>
#include <cstdio>

#include "images/images.h"
#include "menu/menu.h"
#include "menu/menu_local.h"
#include "raster/raster.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

constexpr int RACER_KINDS = 3;
constexpr int RACER_FRAMES = 16;
constexpr size_t RACER_PICTURE_BYTES = 70000;

struct Racer_Picture_Place {
    const char* stem;  // file stem in stunt_1\textures
    int32_t width, height;
    int32_t x, y;      // top-left on the 640x480 page
};
constexpr Racer_Picture_Place RACER_PLACES[RACER_KINDS] = {
    {"sk2_", 192, 154, 10, 246},
    {"sb2_", 180, 160, 232, 240},
    {"sm2_", 190, 170, 440, 230},
};

std::vector<uint8_t> Racer_Page_Picture;
std::vector<uint8_t> Racer_Pictures[RACER_KINDS][RACER_FRAMES];

int Load_Racer_Pictures() {
    for (int kind = 0; kind < RACER_KINDS; ++kind) {
        const Racer_Picture_Place& place = RACER_PLACES[kind];
        for (int frame = 0; frame < RACER_FRAMES; ++frame) {
            std::vector<uint8_t>& picture = Racer_Pictures[kind][frame];
            std::vector<uint8_t>().swap(picture);
            picture.assign(RACER_PICTURE_BYTES, 0);
            char name[64];
            std::snprintf(name, sizeof name, "stunt_1\\textures\\%s%04d.tga", place.stem, frame);
            if (!Read_Targa_Sized(picture.data(), name, place.width, place.height)) return 0;
        }
    }
    return 1;
}

// The page and the current picture of each kind. On the 512x384 screen the
// pictures shrink with the page so they stay in their panels.
void Draw_Racer_Page(int32_t width, int32_t height) {
    platform::SurfaceLock lock;
    if (!Back_Buffer || Back_Buffer->lock(lock) != platform::ok) return;
    Copy_Screen_Picture(Racer_Page_Picture.data(), width, height, lock);
    const auto screen_w = static_cast<int32_t>(lock.width), screen_h = static_cast<int32_t>(lock.height);
    for (int kind = 0; kind < RACER_KINDS; ++kind) {
        const Racer_Picture_Place& p = RACER_PLACES[kind];
        const std::vector<uint8_t>& picture = Racer_Pictures[kind][std::clamp(Racer_Picture_Frame[kind], 0, 15)];
        if (picture.empty()) continue;
        Copy_Rectangle_Scaled(picture.data(), p.width, p.height, lock.bits, lock.pitch, screen_w, screen_h,
                              p.x * screen_w / 640, p.y * screen_h / 480, p.width * screen_w / 640,
                              p.height * screen_h / 480);
    }
    Back_Buffer->unlock();
}

// The chosen kind's pictures play forward to the last, the others back to the first.
void Step_Racer_Pictures() {
    if (Racer_Kind < 0 || Racer_Kind > 2) {
        Racer_Kind = 0;
        return;
    }
    for (int kind = 0; kind < RACER_KINDS; ++kind) {
        int32_t& frame = Racer_Picture_Frame[kind];
        if (kind == Racer_Kind) frame = std::min(frame + 1, RACER_FRAMES - 1);
        else frame = std::max(frame - 1, 0);
    }
}

}  // namespace

void Release_Chooser_Pictures() {
    std::vector<uint8_t>().swap(Event_Picture);
    std::vector<uint8_t>().swap(Racer_Page_Picture);
    for (auto& kind : Racer_Pictures)
        for (std::vector<uint8_t>& picture : kind) std::vector<uint8_t>().swap(picture);
}

void Leave_Racer_Page() {
    Release_Screen_Picture();
    Release_Chooser_Pictures();
    if (Camera_Frame) Camera_Frame->set_position(Scene_Root_Frame, 0.0f, 59.71f, 15100.0f);
    Set_Mode(MODE_MENU, 2, 2);
}

int Racer_Page_Step() {
    const bool large = Game_Options.screen_size == 1;
    const int32_t width = large ? 640 : 512, height = large ? 480 : 384;
    if (Mode_Phase == 1) {
        std::vector<uint8_t>().swap(Event_Picture);
        if (!Read_Chooser_Picture(Racer_Page_Picture, "menu\\sv.tga", "menu\\sv_512.tga")) return 0;
        if (!Load_Racer_Pictures()) return 0;
        Draw_Screen_Picture(Racer_Page_Picture.data(), width, height);
        // The camera looks away from the arrow: the page shows no 3D.
        if (Camera_Frame) Camera_Frame->set_position(Scene_Root_Frame, 0.0f, 559.71f, 15100.0f);
        Racer_Kind = 0;
        for (int32_t& frame : Racer_Picture_Frame) frame = 0;
        Set_Mode(MODE_MENU, 4, 2);
        return 1;
    }
    if (Racer_Page_Picture.empty()) return 0;
    Draw_Racer_Page(width, height);
    Step_Racer_Pictures();
    return 1;
}
