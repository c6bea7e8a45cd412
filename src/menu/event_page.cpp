// The event page's entry (phase 1): from the menu's own display to the race
// display, and the small menu scene (camera and two lights) the 3D pages and
// the race start from. The start page takes the scene over from here.
#include "course/course.h"
#include "menu/menu.h"
#include "platform/window.h"
#include "shell/display_setup.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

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

}  // namespace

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
        Show_Diagnostic_Message("A failure occured while building the scene.\n");
        return 0;
    }
    if (!Add_Menu_Light(Ambient_Light_Frame, scene::LightType::ambient, 0.2f)) return 0;
    if (!Add_Menu_Light(Light_Frame, scene::LightType::directional, 1.05f)) return 0;
    if (Light_Frame->set_position(Scene_Root_Frame, 3592.0f, 5000.0f, 20000.0f) != scene::ok ||
        Light_Frame->set_orientation(Scene_Root_Frame, -1.0f, -1.0f, -1.0f, -1.0f, 1.0f, -1.0f) != scene::ok) {
        Show_Diagnostic_Message("A failure occured while building the scene.\n");
        return 0;
    }
    return 1;
}

// Event page, phase 1. Returns 1 to go on (also when the display could not
// be set up: the window is then closed and the program ends through its
// destruction), 0 on failure.
int Enter_Event_Page() {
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
