// Small hand-made courses for the racer and event tests: ground blocks with
// real slopes, walls, ramps and zones, a camera and scene frame, keys held
// through the platform's key state, and (when a test asks) a sound object
// without output so the race's sounds can be read back.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "audio/audio.h"
#include "dynamics/block_fixture.h"
#include "course/course.h"
#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "race/race.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace race_test {

// A triangle with its vertex-0 normal and tag.
struct Face {
    Block_Vertex v[3];
    Block_Vertex normal{0, 1, 0};
    uint32_t tag = 0;
};

// Fills `block` with `faces`, its box around them, in the scene.
template <int32_t Room>
void Fill(Face_Block_Of<Room>& block, std::initializer_list<Face> faces) {
    block = {};
    block.in_scene = 1;
    for (const Face& f : faces) Set_Block_Face(block, block.face_count++, f.v, f.normal, f.tag);
    Fit_Box(block);
}

// Ground y = y0 + rise * (z - z0) over [x0, x1] x [z0, z1]: rise > 0 runs
// downhill towards -z (the way stunt_1 runs). Two triangles.
inline void Slope(Face_Block& block, float x0, float x1, float z0, float z1, float y0, float rise,
                  uint32_t tag = 0) {
    const float y1 = y0 + rise * (z1 - z0);
    const float len = std::sqrt(1.0f + rise * rise);
    const Block_Vertex n{0.0f, 1.0f / len, -rise / len};
    Fill(block, {Face{{{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z1}}, n, tag},
                 Face{{{x1, y0, z0}, {x1, y1, z1}, {x0, y1, z1}}, n, tag}});
}

// A vertical wall along x = x_wall, from z0 to z1, y from y0 to y1.
inline void Wall_Across_X(Face_Block& block, float x_wall, float z0, float z1, float y0, float y1,
                          uint32_t tag = 0) {
    Fill(block, {Face{{{x_wall, y0, z0}, {x_wall, y0, z1}, {x_wall, y1, z0}}, {-1, 0, 0}, tag},
                 Face{{{x_wall, y0, z1}, {x_wall, y1, z1}, {x_wall, y1, z0}}, {-1, 0, 0}, tag}});
}

class Racer_Test : public ::testing::Test {
protected:
    void SetUp() override {
        Reset_Course_Tables();
        Reset_Racer_State();
        Reset_Race_State();
        Reset_Failure_Record();
        Reset_Menu_State();
        platform::reset_input_state();
        platform::set_fixed_clock(20, 1000);  // diagnostic pauses cost no real time
        Game_Options.detail_level = 0;
        Game_Options.game_speed = 0;
        Game_Options.screen_size = 1;
        Game_Mode = MODE_STUNT_1;
        Mode_Phase = 8;
        Menu_Page = 1;
        Racer_Kind = 0;
        Frame_Step = 1.0;
        Frame_Time = 1000;
        Player_Racer.push_sound = Player_Racer.crash_sound = 1;
        Player_Racer.tuck = 1.0;
    }

    void TearDown() override {
        platform::reset_input_state();
        platform::set_fixed_clock(0);
        for (auto& slot : Sound_Slots) slot.reset();
        DS_Sound.reset();
        Sound_Available = 0;
        Reset_Course_Tables();
        Reset_Racer_State();
        Reset_Race_State();
        Reset_Menu_State();
        Game_Mode = MODE_MENU;
        Mode_Phase = 0;
    }

    // A wide plain of ground: flat, or sloping down towards -z.
    Face_Block& Ground(float rise = 0.0f, float y0 = 100.0f, uint32_t tag = 0) {
        Face_Block& block = Ground_Blocks[Ground_Block_Count++];
        Slope(block, -5000, 5000, -5000, 5000, y0, rise, tag);
        return block;
    }

    // The player standing still at (x, z) on the ground, facing `heading`.
    void Place(double x, double z, int32_t heading = 3072) {
        Player_Racer_State& p = Player_Racer;
        p.pos_x = p.prev_x = x;
        p.pos_z = p.prev_z = z;
        p.pos_y = p.prev_y = 200.0;
        p.heading = p.prev_heading = p.travel_heading = heading;
        p.ground_known = 0;
        Player_Smoothing.initialised = 0;
    }

    int Step() { return Move_Player_Racer(nullptr, &scene_root, &camera); }
    // Steps until `done` or `limit` steps; returns the steps taken.
    template <class F>
    int Step_Until(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            EXPECT_EQ(Step(), 1);
        }
        return limit;
    }

    static void Hold(int key) { platform::inject_key(key, true); }
    static void Release(int key) { platform::inject_key(key, false); }

    // A sound object without output and a short buffer in every slot listed.
    void Sounds(std::initializer_list<int32_t> slots) {
        ASSERT_EQ(platform::create_null_sound_device(22050, 0, DS_Sound), platform::ok);
        Sound_Available = 1;
        for (int32_t s : slots) {
            platform::SoundBufferDesc desc;
            desc.flags = platform::sound_caps::ctrl_frequency | platform::sound_caps::ctrl_pan |
                         platform::sound_caps::ctrl_volume;
            desc.buffer_bytes = 4410;
            desc.format.samples_per_sec = 22050;
            desc.format.block_align = 2;
            desc.format.bits_per_sample = 16;
            desc.format.avg_bytes_per_sec = 44100;
            ASSERT_EQ(DS_Sound->create_sound_buffer(desc, Sound_Slots[s]), platform::ok);
        }
    }
    static bool Playing(int32_t slot) {
        uint32_t status = 0;
        return Sound_Slots[slot] && Sound_Slots[slot]->get_status(status) == platform::ok &&
               (status & platform::sound_status::playing);
    }

    scene::Frame scene_root;
    scene::Frame camera;
};

// Radian-free helpers for headings.
inline int32_t Heading_Distance(int32_t a, int32_t b) {
    int32_t d = ((a - b) % 4096 + 4096) % 4096;
    return d > 2048 ? 4096 - d : d;
}

}  // namespace race_test
