// The sound object and the slot table: creation at start-up, the load order
// with its failure texts, and the release at shutdown.
#include "audio/audio.h"
#include "shell/failure.h"

std::unique_ptr<platform::SoundDevice> DS_Sound;
std::unique_ptr<platform::SoundBuffer> Sound_Slots[SOUND_SLOT_COUNT];
int32_t Sound_Available;

namespace {

struct Sound_Effect {
    int32_t slot;
    const char* file;
    const char* failure_text;
};

// Loaded in this order; slots 0, 19, 20, 22 and 23 stay empty.
const Sound_Effect Sound_Table[] = {
    {1, "stunt_1\\ready_97.WAV", "Couldn't load Ready_97.WAV!"},  // countdown: ready
    {2, "stunt_1\\set_97.WAV", "Couldn't load Set_97.WAV!"},      // countdown: set
    {3, "stunt_1\\go_97.WAV", "Couldn't load Go_97.WAV!"},        // countdown: go
    {4, "audio\\ap53232e.WAV", "Couldn't load ap53232e.WAV!"},    // crowd applause, looped
    {5, "audio\\sk_hsnt1.WAV", "Couldn't load sk_hsnt1.WAV!"},    // running on snow, looped
    {6, "audio\\sk_hst1.WAV", "Couldn't load sk_hst1.WAV!"},      // carving, looped
    {7, "audio\\jmp_1137.WAV", "Couldn't load jmp_1137.WAV!"},    // jump ramp
    {8, "audio\\20017_1.WAV", "Couldn't load 20017_1.WAV!"},      // landing
    {9, "audio\\breath.WAV", "Couldn't load breath.WAV!"},        // airborne, looped
    {10, "audio\\ouch1c.WAV", "Couldn't load ouch1c.WAV!"},       // collisions
    {11, "audio\\ouch3.WAV", "Couldn't load ouch3.WAV!"},
    {12, "audio\\ouch4c.WAV", "Couldn't load ouch4c.WAV!"},
    {13, "audio\\timext2.WAV", "Couldn't load timext2.WAV!"},     // time bonus
    {14, "audio\\Pole_af.WAV", "Couldn't load pole_af.WAV!"},     // pole pushes
    {15, "audio\\Pole_ef.WAV", "Couldn't load pole_ef.WAV!"},
    {16, "audio\\Pole_ff.WAV", "Couldn't load pole_ff.WAV!"},
    {17, "audio\\gr2.WAV", "Couldn't load gr2.WAV!"},             // zones, slow snow, unmute; looped
    {18, "audio\\wx.WAV", "Couldn't load wx.WAV!"},               // speed boost
    {21, "audio\\sm_e.WAV", "Couldn't load sm_e.WAV!"},           // sled engine, looped
};

void Empty_Sound_Slots() {
    for (auto& slot : Sound_Slots) slot.reset();
}

}  // namespace

int Start_Sound() {
    Empty_Sound_Slots();
    DS_Sound.reset();
    Sound_Available = 0;
    // No sound device is no failure: the game runs silent.
    if (platform::create_sound_device(DS_Sound) != platform::ok) {
        DS_Sound.reset();
        return 1;
    }
    Sound_Available = 1;
    if (platform::Result r = DS_Sound->set_cooperative_level(platform::sound_cooperative::normal);
        r != platform::ok) {
        REPORT_DS(r);
        return 0;
    }
    return Load_Sound_Effects();
}

int Load_Sound_Effects() {
    Empty_Sound_Slots();
    if (Sound_Available == 0 || !DS_Sound) return 1;
    for (const Sound_Effect& effect : Sound_Table) {
        if (!Load_Sound(effect.file, effect.slot)) {
            Record_Failure(effect.failure_text);
            return 0;
        }
    }
    return 1;
}

void Release_Sounds() {
    Empty_Sound_Slots();
    DS_Sound.reset();
    Sound_Available = 0;
}
