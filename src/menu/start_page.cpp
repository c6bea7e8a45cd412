// The start page: the event's loading picture, then the course is built and
// the event begins. The whole page runs in one frame.
#include "course/course.h"
#include "images/images.h"
#include "menu/menu.h"
#include "menu/menu_local.h"
#include "raster/raster.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

struct Loading_Picture {
    const char* name;
    int32_t width, height;
};

// By event item 1-6 (index 0 unused); item 1 has a small variant.
constexpr Loading_Picture LOADING_PICTURES[7] = {
    {nullptr, 0, 0},
    {"stunt_1\\st1.tga", 640, 480},
    {"tunnel_1\\tn1.tga", 640, 480},
    {"speed_1\\sp1.tga", 640, 480},
    {"slalom_1\\gt1.tga", 640, 480},
    {"stunt_2\\st2.tga", 640, 480},
    {"stunt_2\\st2.tga", 640, 480},
};
constexpr Loading_Picture STUNT_1_SMALL = {"stunt_1\\st1_512.tga", 512, 384};

// The game modes of event items 1-6.
constexpr int32_t EVENT_MODES[7] = {0, MODE_STUNT_1, MODE_TUNNEL_1, MODE_SPEED_1,
                                    MODE_SLALOM_1, MODE_STUNT_2, MODE_STUNT_2};

}  // namespace

// Reads a loading picture and shows it in both buffers of the flip chain,
// fitted to the screen when it was made for the other size. Returns 1, or 0
// when it cannot be read or shown.
int Show_Loading_Picture(const char* name, int32_t width, int32_t height) {
    if (!Load_Screen_Picture(name)) return 0;
    for (int i = 0; i < 2 && Primary_Surface && Back_Buffer; ++i) {
        Draw_Screen_Picture(Screen_Picture.data(), width, height);
        if (platform::Result r = Primary_Surface->flip(); r != platform::ok) {
            REPORT_DD(r);
            Release_Screen_Picture();
            return 0;
        }
    }
    Release_Screen_Picture();
    return 1;
}

// The start page for event item `Menu_Item`: loading picture, the menu
// scene handed over to the race, the course, then the event's first frame.
// Returns 1, or 0 on failure (the program ends).
int Run_Start_Page() {
    const int32_t item = Menu_Item;
    Course_Id course;
    if (item < 1 || item > 6 || !Course_Of_Event_Item(item, course)) return 0;

    const Loading_Picture& picture =
        item == 1 && Game_Options.screen_size == 0 ? STUNT_1_SMALL : LOADING_PICTURES[item];
    if (!Show_Loading_Picture(picture.name, picture.width, picture.height)) return 0;
    Release_Chooser_Pictures();
    Release_Arrow();

    if (RM_Viewport) {
        const scene::Result r = RM_Viewport->set_field(0.75f);
        if (r != scene::ok) {
            REPORT_RM(r);
            return 0;
        }
    }
    // The menu's lights go; the course brings its own.
    for (scene::Frame* frame : {Ambient_Light_Frame, Light_Frame}) {
        if (!frame) continue;
        while (!frame->lights().empty()) {
            const scene::Result r = frame->delete_light(frame->lights().back().get());
            if (r != scene::ok) {
                REPORT_RM(r);
                return 0;
            }
        }
    }

    // Decided before the tunnel makes the course dark.
    Fog_Background = (Game_Options.fog_level == 2 || Game_Options.fog_level == 3) && Dark_Course == 0 ? 1 : 0;
    if (Fog_Background == 1 && Scene_Root_Frame &&
        Scene_Root_Frame->set_scene_background(0xFF000000u | (Fog_Colour & 0xFFFFFFu)) != scene::ok) {
        return 0;
    }
    if (course == Course_Id::tunnel_1) Dark_Course = 1;
    if (!BUILD_COURSE(course)) return 0;
    if (!Course_Frame || Course_Frame->set_sort_mode(scene::SortMode::back_to_front) != scene::ok) return 0;

    Set_Mode(EVENT_MODES[item], 1, 1);
    return 1;
}
