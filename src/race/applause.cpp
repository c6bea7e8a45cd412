// The crowd applause (sound 4): faded in when the racer comes past a crowd or
// lands a spin, faded out when it has left the crowd or the bonus is over.
#include "audio/audio.h"
#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "race/race.h"
#include "shell/failure.h"
#include "shell/shell.h"

namespace {

constexpr int32_t SILENT_VOLUME = -3000;  // hundredths of a decibel: where a fade starts and ends

// Where the crowds stand, by event: the applause fades out once the racer is there.
void Crowd_Zones() {
    const Player_Racer_State& p = Player_Racer;
    const double x = p.pos_x, z = p.pos_z;
    switch (Game_Mode) {
        case MODE_STUNT_1:
            if (p.airborne && ((-500 < z && z < 500) || z < -8000)) {
                Applause_On = 1;
            } else if (-8200 < x && x < -7200 && !Applause_On) {
                Applause_On = 1;
            } else if (Applause_On) {
                if ((10070 < z && z < 10570) || (x < -8000 && z > -7500) || (x > 300 && z < -200)) {
                    Applause_Fade = 1;
                }
            }
            break;
        case MODE_SPEED_1:
            if (Applause_On && 22800 < x && x < 24256) Applause_Fade = 1;
            break;
        case MODE_STUNT_2:
            if (Applause_On && 26300 < x && x < 27352) Applause_Fade = 1;
            break;
        case MODE_SLALOM_1:
            if (Applause_On && 21800 < x && x < 22321 && z < 4000) Applause_Fade = 1;
            break;
        case MODE_TUNNEL_1:
            if (Applause_On && -2300 < x && x < -1449) Applause_Fade = 1;
            break;
        default:
            break;
    }
}

}  // namespace

int Update_Applause() {
    if (Sounds_Muted || !Sound_Available) return 1;
    Crowd_Zones();
    if (Bonus_Applause && Frame_Time - Bonus_Time > 3000) {
        Bonus_Applause = 0;
        Applause_Fade = 1;
    }
    if (!Applause_On) return 1;
    platform::SoundBuffer* sound = Sound_Slots[4].get();
    if (!sound) {
        Applause_On = Applause_Rising = Applause_Fade = 0;
        return 1;
    }
    int32_t volume = 0;
    if (Applause_Fade) {
        sound->get_volume(volume);
        volume -= 50;
        if (volume < SILENT_VOLUME) {
            Applause_On = Applause_Rising = Applause_Fade = 0;
            if (platform::Result r = sound->stop(); r != platform::ok) {
                REPORT_DS(r);
                return 0;
            }
        } else {
            sound->set_volume(volume);
        }
    } else if (Applause_Rising) {
        sound->get_volume(volume);
        volume += 100;
        if (volume > 0) volume = 0;
        sound->set_volume(volume);
    } else {
        sound->set_volume(SILENT_VOLUME);
        Play_Sound(4, 1);
        Applause_Rising = 1;
    }
    return 1;
}
