// The computer racers' models: an animation set per racer on its own frame
// under Racer_Root_Frame. The course builder loads them; the restart gives
// them back and loads the models of another racer kind. The racer tables
// (AI_Frames, AI_Animations) and Racer_Root_Frame hold the references.
#include <cstdio>
#include <string>

#include "data/data.h"
#include "dynamics/dynamics.h"
#include "images/images.h"
#include "menu/menu.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"

namespace {

void Take_Out(scene::Frame*& frame) {
    if (!frame) return;
    if (frame->parent()) frame->parent()->delete_child(frame);
    frame->release();
    frame = nullptr;
}

}  // namespace

int Make_Racer_Root_Frame() {
    if (!Texture_Root || !Scene_Root_Frame) {
        REPORT_RM(scene::err::bad_object);
        return 0;
    }
    const scene::Result r = Texture_Root->create_frame(Scene_Root_Frame, Racer_Root_Frame);
    if (r != scene::ok) {
        Racer_Root_Frame = nullptr;
        REPORT_RM(r);
        return 0;
    }
    return 1;
}

int Load_AI_Racer_Model(int32_t k, const char* file) {
    if (!Texture_Root || !Racer_Root_Frame || k < 0 || k >= AI_RACER_CAPACITY) {
        REPORT_RM(scene::err::bad_object);
        return 0;
    }
    scene::Result r = Texture_Root->create_frame(Racer_Root_Frame, AI_Frames[k]);
    if (r != scene::ok) {
        AI_Frames[k] = nullptr;
        REPORT_RM(r);
        return 0;
    }
    r = Texture_Root->create_animation_set(AI_Animations[k]);
    if (r != scene::ok) {
        AI_Animations[k] = nullptr;
        REPORT_RM(r);
        return 0;
    }
    r = AI_Animations[k]->load(Game_Path(file).c_str(), Load_Texture_Uncached, nullptr, AI_Frames[k]);
    if (r != scene::ok) {
        REPORT_RM_FILE(r, "racer model", Game_Path(file).c_str());
        return 0;
    }
    return 1;
}

std::string AI_Racer_Model_File(const char* folder, int32_t k) {
    if (Racer_Kind < 0 || Racer_Kind > 2) Racer_Kind = 0;
    static const char* const PATTERNS[3] = {"%s\\skier_%do.X", "%s\\sb%d_o.X", "%s\\sm%d_o.X"};
    char file[96];
    std::snprintf(file, sizeof file, PATTERNS[Racer_Kind], folder, k);
    return file;
}

void Release_AI_Racer_Models() {
    for (int32_t k = 0; k < AI_RACER_CAPACITY; ++k) {
        if (AI_Animations[k]) AI_Animations[k]->release();
        AI_Animations[k] = nullptr;
        Take_Out(AI_Frames[k]);
    }
    Take_Out(Racer_Root_Frame);
}
