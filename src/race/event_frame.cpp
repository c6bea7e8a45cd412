// EVENT_FRAME: the per-frame state machine of the five events.
//
//   phases 1-3  the border picture into three back buffers in turn; the sky
//               panorama and the border are loaded in phase 1
//   phases 4-7  the countdown: start banners STR, RDY, SET, GO with the ready,
//               set and go calls, 3, 1 and 1 seconds of real time apart
//   phase 8     the race (race_frame.cpp)
#include <cstdio>

#include "audio/audio.h"
#include "dynamics/dynamics.h"
#include "images/images.h"
#include "menu/menu.h"
#include "platform/clock.h"
#include "race/race_local.h"
#include "raster/raster.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

constexpr size_t BORDER_640_BUFFER_BYTES = 700000;
constexpr size_t BORDER_512_BUFFER_BYTES = 400000;
constexpr int LOCK_TRIES = 100;

void Next_Phase(const Event_Entry& event, int32_t phase) { Set_Mode(event.mode, 1, phase); }

// Phase 1: the event's clocks, its sky and its border.
int Load_Event_Pictures(const Event_Entry& event) {
    const bool stunt_1 = event.mode == MODE_STUNT_1;
    if (stunt_1) {
        Race_Time = {0, 0};
        const int32_t speed = Game_Options.game_speed;
        if (speed >= 0 && speed <= 2) {
            Time_Left = STUNT_1_TIME_LEFT[speed];
            Par_Time = STUNT_1_PAR[speed];
        }
    } else {
        if (!event.time_left_at_go) Time_Left = event.time_left;
        if (event.par_set) Par_Time = event.par;
    }
    Reset_Sprite_Engine();

    if (event.panorama_always || Panorama_Condition()) {
        if (!Load_Panorama(Dark_Course == 1 ? event.panorama_dark : event.panorama)) return 0;
    }
    std::vector<uint8_t>().swap(Border_Picture);
    if (Game_Options.screen_size == 1) {
        Border_Picture.assign(BORDER_640_BUFFER_BYTES, 0);
        if (!Read_Targa_640(Border_Picture.data(), event.border_640)) return 0;
    } else {
        Border_Picture.assign(BORDER_512_BUFFER_BYTES, 0);
        if (!Read_Targa_512(Border_Picture.data(), event.border_512)) return 0;
    }
    Repaint_Border(stunt_1);
    return 1;
}

int Set_View_Distance(const Event_Entry& event) {
    switch (Game_Options.view_distance) {
        case 0: View_Distance = 800.0; break;
        case 1: View_Distance = 1100.0; break;
        case 2: View_Distance = event.mode == MODE_SPEED_1 ? 2000.0 : 1300.0; break;
        default: View_Distance = 1300.0; break;
    }
    if (RM_Viewport) {
        const scene::Result r = RM_Viewport->set_back(static_cast<float>(View_Distance));
        if (r != scene::ok) {
            REPORT_RM(r);
            return 0;
        }
    }
    return 1;
}

// A dark race shows the night panorama behind the course. The sky dome the
// course was built with stays where it was built (only a daylight race
// carries it along with the racer), so in the dark it would stand as a flat
// wall over the panorama until the racer rode out of it; it comes off here,
// as the restart takes it off when it turns a race dark, and the restart to
// daylight hangs it back.
int Hide_Sky_Dome_In_The_Dark() {
    if (Dark_Course != 1 || !Sky_Model_Active || !Sky_Frame || !Sky_Mesh) return 1;
    const scene::Result r = Sky_Frame->delete_visual(Sky_Mesh);
    if (r != scene::ok && r != scene::err::not_found) {
        REPORT_RM(r);
        return 0;
    }
    return 1;
}

// Takes banner `from` off the course and hangs `to` in its place.
int Swap_Banner(int from, int to) {
    if (!Course_Frame) return 1;
    scene::Result r;
    if (Banner_Meshes[from] && (r = Course_Frame->delete_visual(Banner_Meshes[from])) != scene::ok) {
        REPORT_RM(r);
        return 0;
    }
    if (Banner_Meshes[to] && (r = Course_Frame->add_visual(Banner_Meshes[to])) != scene::ok) {
        REPORT_RM(r);
        return 0;
    }
    return 1;
}

void Write_Tuning_Set(const Event_Entry& event) {
    int32_t kind = Racer_Kind;
    if (event.mode == MODE_STUNT_1 && kind != 1 && kind != 2) kind = 0;
    if (kind < 0 || kind > 2) return;
    const Tuning_Set& t = event.tuning[kind];
    Gravity_Scale = t.gravity_scale;
    AI_Gravity_Scale = t.ai_gravity_scale;
    Speed_Factor = t.speed_factor;
    AI_Pace_Base = t.ai_pace_base;
    AI_Pace_Floor = t.ai_pace_floor;
    AI_Pace_Rate = t.ai_pace_rate;
    AI_Steer_Gain = t.ai_steer_gain;
    AI_Steer_Damping = t.ai_steer_damping;
    if (t.throttle_max != 0.0) Throttle_Max = t.throttle_max;
    if (event.mode == MODE_TUNNEL_1 && kind == 2 && Demo_Mode) {
        AI_Pace_Base = 1.8;
        AI_Pace_Floor = 120;
    }
    AI_Speed_Scale = 10.0;
    AI_Heading_Slack = 12.0;
    Player_Racer.tuck = 1.0;
}

bool Waited(uint32_t ms) { return platform::time_get_time() - Phase_Clock >= ms; }

int Countdown(const Event_Entry& event) {
    switch (Mode_Phase) {
        case 4:
            Paint_Panorama();
            Applause_On = 1;
            if (Racer_Kind == 2 && Demo_Mode == 0) {
                if (Sound_Slots[21]) Sound_Slots[21]->set_frequency(static_cast<uint32_t>(Engine_Frequency));
                Play_Sound(21, 1);
            }
            Phase_Clock = platform::time_get_time();
            Next_Phase(event, 5);
            return 1;
        case 5:
            Paint_Panorama();
            if (Waited(3000)) {
                if (!Swap_Banner(BANNER_STR, BANNER_RDY)) return 0;
                Play_Sound(1, 0);
                Phase_Clock = platform::time_get_time();
                Next_Phase(event, 6);
            }
            return 1;
        case 6:
            Paint_Panorama();
            if (Waited(1000)) {
                if (!Swap_Banner(BANNER_RDY, BANNER_SET)) return 0;
                Play_Sound(2, 0);
                Phase_Clock = platform::time_get_time();
                Next_Phase(event, 7);
            }
            return 1;
        case 7:
            Write_Tuning_Set(event);
            Restart_Mode = event.mode;
            Paint_Panorama();
            if (Waited(1000)) {
                if (!Swap_Banner(BANNER_SET, BANNER_GO)) return 0;
                Play_Sound(3, 0);
                if (Demo_Mode == 0 && Racer_Kind != 2) {
                    if (Sound_Slots[5]) Sound_Slots[5]->set_frequency(Hiss_Frequency);
                    Play_Sound(5, 1);
                }
                Phase_Clock = platform::time_get_time();
                if (event.clocks_at_go) Race_Time = {0, 0};
                if (event.time_left_at_go) Time_Left = event.time_left;
                Next_Phase(event, 8);
            }
            return 1;
        default:
            return 1;
    }
}

}  // namespace

bool Panorama_Condition() { return Dark_Course == 1 || (Fog_Background == 0 && Sky_Model_Active == 0); }

bool Lock_Back_Buffer(void*& bits, int32_t& pitch) {
    if (!Back_Buffer) return false;
    // The lock is tried again while the surface is busy; a display that went
    // away is left to the frame cycle, which restores it.
    for (int i = 0; i < LOCK_TRIES; ++i) {
        platform::SurfaceLock lock;
        const platform::Result r = Back_Buffer->lock(lock);
        if (r == platform::ok) {
            bits = lock.bits;
            pitch = lock.pitch;
            return true;
        }
        if (r == platform::err::surface_lost) return false;
    }
    return false;
}

void Unlock_Back_Buffer() {
    if (Back_Buffer) Back_Buffer->unlock();
}

void Paint_Panorama_Locked(void* bits, int32_t pitch) {
    if (Panorama_Picture.size() < PANORAMA_BYTES) return;
    if (Game_Options.screen_size == 1) {
        if (pitch < 1280) return;
        Draw_Panorama_640(bits, Panorama_Picture.data(), Player_Racer.heading, pitch - 1280);
    } else {
        if (pitch < 1024) return;
        Draw_Panorama_512(bits, Panorama_Picture.data(), Player_Racer.heading, pitch - 1024);
    }
}

void Repaint_Border(bool with_panorama) {
    const int32_t width = Game_Options.screen_size == 1 ? 640 : 512;
    const int32_t height = Game_Options.screen_size == 1 ? 480 : 384;
    if (Border_Picture.size() < static_cast<size_t>(width) * height * 2) return;
    if (!Back_Buffer || Back_Buffer->width() < static_cast<uint32_t>(width) ||
        Back_Buffer->height() < static_cast<uint32_t>(height)) {
        return;
    }
    void* bits;
    int32_t pitch;
    if (!Lock_Back_Buffer(bits, pitch)) return;
    Copy_Rectangle(Border_Picture.data(), bits, width, height, 0, 0, pitch);
    if (with_panorama && Panorama_Condition()) Paint_Panorama_Locked(bits, pitch);
    Unlock_Back_Buffer();
}

void Paint_Panorama() {
    if (!Panorama_Condition()) return;
    void* bits;
    int32_t pitch;
    if (!Lock_Back_Buffer(bits, pitch)) return;
    Paint_Panorama_Locked(bits, pitch);
    Unlock_Back_Buffer();
}

int EVENT_FRAME() {
    if (Menu_Page != 1 || Mode_Phase < 1 || Mode_Phase > 8) return 1;
    const Event_Entry* event = Find_Event(Game_Mode);
    if (!event) return 1;
    switch (Mode_Phase) {
        case 1:
            if (!Hide_Sky_Dome_In_The_Dark()) return 0;
            if (!Load_Event_Pictures(*event)) return 0;
            Next_Phase(*event, 2);
            return 1;
        case 2:
            Repaint_Border(false);
            if (!Set_View_Distance(*event)) return 0;
            Next_Phase(*event, 3);
            return 1;
        case 3:
            Repaint_Border(false);
            Next_Phase(*event, 4);
            return 1;
        case 8:
            return Race_Frame(*event);
        default:
            return Countdown(*event);
    }
}
