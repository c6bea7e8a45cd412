// The event page: the menu leaves its 8-bit display for the race display and
// the small menu scene (camera, two lights, the turning arrow) the 3D pages
// and the race start from. The arrow points at the highlighted event; the
// start page takes the scene over from here.
#include <algorithm>
#include <cstdio>

#include "course/course.h"
#include "data/data.h"
#include "images/images.h"
#include "menu/menu.h"
#include "menu/menu_local.h"
#include "platform/window.h"
#include "raster/raster.h"
#include "scene/animation.h"
#include "shell/display_setup.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

std::vector<uint8_t> Event_Picture;

namespace {

constexpr float ARROW_TIME_PER_ITEM = 10.0f;  // the arrow model holds one pose per event item
constexpr float ARROW_TURN_RATE = 3.0f;       // animation time per frame step while it turns

scene::Frame* Arrow_Frame;
scene::AnimationSet* Arrow_Animation;

// A frame under the scene root, made once and kept for the run.
int Make_Scene_Frame(scene::Frame*& frame) {
    if (frame) return 1;
    const scene::Result r = scene::Frame::create(Scene_Root_Frame, frame);
    if (r != scene::ok) {
        REPORT_RM(r);
        return 0;
    }
    return 1;
}

// Hangs a new light on `frame`; the frame keeps it until the start page takes it off.
int Add_Menu_Light(scene::Frame* frame, scene::LightType type, float level) {
    scene::Light* light = nullptr;
    scene::Result r = scene::Light::create_rgb(type, level, level, level, light);
    if (r != scene::ok) {
        REPORT_RM(r);
        return 0;
    }
    r = frame->add_light(light);
    light->release();
    if (r != scene::ok) {
        REPORT_RM(r);
        return 0;
    }
    return 1;
}

int Load_Arrow() {
    Release_Arrow();
    scene::Result r = scene::Frame::create(Scene_Root_Frame, Arrow_Frame);
    if (r == scene::ok) r = RM_Root->create_animation_set(Arrow_Animation);
    if (r == scene::ok) r = Arrow_Animation->load(Game_Path("menu\\arrow.X").c_str(), Load_Texture_Cached, nullptr, Arrow_Frame);
    if (r != scene::ok) {
        REPORT_RM_FILE(r, "the menu arrow", "menu/arrow.X");
        return 0;
    }
    Arrow_Time = 0.0f;
    if ((r = Arrow_Frame->set_position(Scene_Root_Frame, 0.0f, 0.0f, 0.0f)) != scene::ok) {
        REPORT_RM(r);
        return 0;
    }
    Arrow_Animation->set_time(Arrow_Time);
    return 1;
}

// The arrow turns towards the pose of the highlighted item.
void Turn_Arrow() {
    const float target = ARROW_TIME_PER_ITEM * static_cast<float>(std::clamp(Menu_Item, 1, 6) - 1);
    const float step = ARROW_TURN_RATE * static_cast<float>(Frame_Step);
    if (Arrow_Time < target) Arrow_Time = std::min(target, Arrow_Time + step);
    else if (Arrow_Time > target) Arrow_Time = std::max(target, Arrow_Time - step);
    if (Arrow_Animation) Arrow_Animation->set_time(Arrow_Time);
}

}  // namespace

void Release_Arrow() {
    if (Arrow_Animation) Arrow_Animation->release();
    Arrow_Animation = nullptr;
    if (Arrow_Frame) {
        if (Arrow_Frame->parent()) Arrow_Frame->parent()->delete_child(Arrow_Frame);
        Arrow_Frame->release();
    }
    Arrow_Frame = nullptr;
}

int Read_Chooser_Picture(std::vector<uint8_t>& picture, const char* large_name, const char* small_name) {
    std::vector<uint8_t>().swap(picture);
    picture.assign(SCREEN_PICTURE_BYTES, 0);
    return Game_Options.screen_size == 1 ? Read_Targa_640(picture.data(), large_name)
                                         : Read_Targa_512(picture.data(), small_name);
}

void Copy_Screen_Picture(const uint8_t* picture, int32_t width, int32_t height, const platform::SurfaceLock& lock) {
    const auto screen_w = static_cast<int32_t>(lock.width), screen_h = static_cast<int32_t>(lock.height);
    if (width == screen_w && height == screen_h && width % 2 == 0) {
        Copy_Rectangle(picture, lock.bits, width, height, 0, 0, lock.pitch);
    } else {
        // A picture made for the other screen size is fitted to this one.
        Copy_Rectangle_Scaled(picture, width, height, lock.bits, lock.pitch, screen_w, screen_h, 0, 0, screen_w,
                              screen_h);
    }
}

bool Draw_Screen_Picture(const uint8_t* picture, int32_t width, int32_t height) {
    if (!Back_Buffer) return false;
    platform::SurfaceLock lock;
    if (Back_Buffer->lock(lock) != platform::ok) return false;
    Copy_Screen_Picture(picture, width, height, lock);
    Back_Buffer->unlock();
    return true;
}

// The menu scene: the arrow's camera and the two lights that show it.
int Setup_Menu_Scene() {
    if (RM_Viewport) {
        const scene::Result r = RM_Viewport->set_field(0.425f);
        if (r != scene::ok) {
            REPORT_RM(r);
            return 0;
        }
    }
    if (Camera_Frame->set_position(Scene_Root_Frame, 0.0f, 59.71f, 15100.0f) != scene::ok ||
        Camera_Frame->set_orientation(Scene_Root_Frame, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f) != scene::ok) {
        Show_Scene_Failure();
        return 0;
    }
    if (!Add_Menu_Light(Ambient_Light_Frame, scene::LightType::ambient, 0.2f)) return 0;
    if (!Add_Menu_Light(Light_Frame, scene::LightType::directional, 1.05f)) return 0;
    if (Light_Frame->set_position(Scene_Root_Frame, 3592.0f, 5000.0f, 20000.0f) != scene::ok ||
        Light_Frame->set_orientation(Scene_Root_Frame, -1.0f, -1.0f, -1.0f, -1.0f, 1.0f, -1.0f) != scene::ok) {
        Show_Scene_Failure();
        return 0;
    }
    return 1;
}

// Event page, phase 1. Returns 1 to go on (also when the display could not
// be set up: the window is then closed and the program ends through its
// destruction), 0 on failure.
int Enter_Event_Page() {
    Release_Menu_Display();
    // The race display in the mode of `screen_size`, with the scene root and
    // the camera.
    if (!Open_Race_Display()) {
        if (!Primary_Surface) {
            platform::destroy_window();
            return 1;
        }
        return 0;
    }
    platform::show_cursor(false);
    if (!Make_Scene_Frame(Ambient_Light_Frame) || !Make_Scene_Frame(Light_Frame)) return 0;
    if (!Setup_Menu_Scene()) return 0;
    Set_Mode(MODE_MENU, 2, 2);
    return 1;
}

int Event_Page_Step() {
    if (Mode_Phase == 1) return Enter_Event_Page();
    const bool large = Game_Options.screen_size == 1;
    const int32_t width = large ? 640 : 512, height = large ? 480 : 384;
    if (Mode_Phase == 2) {
        if (!Read_Chooser_Picture(Event_Picture, "menu\\sc.tga", "menu\\sc_512.tga")) return 0;
        if (!Load_Arrow()) return 0;
        Draw_Screen_Picture(Event_Picture.data(), width, height);
        Menu_Item = 1;
        Set_Mode(MODE_MENU, 2, 3);
        return 1;
    }
    if (Event_Picture.empty()) return 0;
    Draw_Screen_Picture(Event_Picture.data(), width, height);
    Turn_Arrow();
    return 1;
}
