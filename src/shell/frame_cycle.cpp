// The frame cycle, in its fixed order: time, step, the event, scene motion,
// lost surfaces, clear, render, device update, the race calls, flip.
// The race calls run after the render, so what they change shows next frame.
#include "course/course.h"
#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "platform/clock.h"
#include "race/race.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

void Force_Whole_Viewport() {
    if (RM_Viewport) {
        scene::Result r = RM_Viewport->force_update(0, 0, Screen_Width, Screen_Height);
        if (r != scene::ok) REPORT_RM(r);
    }
}

}  // namespace

int Frame_Cycle() {
    if (!Primary_Surface || !Depth_Buffer) return 0;

    Frame_Time = platform::time_get_time();
    Frame_Delta = Frame_Time - Previous_Frame_Time;
    Previous_Frame_Time = Frame_Time;

    Measure_Frame_Step();

    if (Is_Event_Mode(Game_Mode) && !EVENT_FRAME()) return 0;

    if (Scene_Root_Frame) {
        scene::Result r = Scene_Root_Frame->move(static_cast<float>(Frame_Delta));
        if (r != scene::ok) {
            REPORT_RM(r);
            return 0;
        }
    }

    if (Viewport_Dirty) {
        Viewport_Dirty = 0;
        Force_Whole_Viewport();
    }

    // A display that went away: try again next pass until it is back.
    if (Primary_Surface->is_lost()) {
        if (Primary_Surface->restore() != platform::ok) return 1;
        Force_Whole_Viewport();
        Viewport_Dirty = 1;
    }
    if (Depth_Buffer->is_lost()) {
        if (Depth_Buffer->restore() != platform::ok) return 1;
        Force_Whole_Viewport();
    }

    if (RM_Viewport) {
        scene::Result r;
        if (Fog_Background == 1 && Sky_Model_Active == 0 && Game_Mode > 0) {
            r = RM_Viewport->clear();
        } else {
            // The event step already drew the border and sky into the back buffer.
            r = RM_Viewport->clear_depth(0, 0, Screen_Width, Screen_Height);
        }
        if (r != scene::ok) {
            REPORT_D3D(r);
            return 0;
        }
        if ((r = RM_Viewport->render(Scene_Root_Frame)) != scene::ok) {
            REPORT_RM(r);
            return 0;
        }
    }
    if (RM_Device) {
        scene::Result r = RM_Device->update();
        if (r != scene::ok) {
            REPORT_RM(r);
            return 0;
        }
    }

    if (Game_Mode > 0) {
        if (Mode_Phase >= 8 || (Demo_Mode && (Mode_Phase == 1 || Mode_Phase == 2))) {
            if (!Move_AI_Racers(RM_Viewport, Scene_Root_Frame, Camera_Frame)) return 0;
        }
        if (Mode_Phase > 1) {
            if (!UPDATE_VIEW()) return 0;
            if ((Game_Options.detail_level == 1 || Game_Options.detail_level == 2) && !FACE_TREES()) return 0;
            if (Game_Mode == MODE_SLALOM_1 && !FACE_GATES()) return 0;
            if (!Update_Applause()) return 0;
            if (!Demo_Mode && !Draw_Race_Display()) return 0;
        }
        if ((Mode_Phase == 1 || Mode_Phase == 2 || Mode_Phase >= 8) && !Demo_Mode) {
            if (!Move_Player_Racer(RM_Viewport, Scene_Root_Frame, Camera_Frame)) return 0;
        }
    }

    platform::Result r = Primary_Surface->flip();
    if (r != platform::ok) {
        REPORT_DD(r);
        return 0;
    }
    Race_Frame_Count += 1;
    return 1;
}
