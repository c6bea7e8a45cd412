// Playing a slot and stopping them all.
#include "audio/audio.h"
#include "menu/menu.h"
#include "shell/failure.h"

int Play_Sound(int32_t slot, int32_t looped) {
    if (Sounds_Muted == 1 || Sound_Available == 0) return 1;
    // Slot numbers are unsigned to the table: a negative one is as far out as 24.
    if (slot < 0 || slot > SOUND_SLOT_COUNT - 1) return 0;
    platform::SoundBuffer* buffer = Sound_Slots[slot].get();
    if (!buffer) return 1;
    uint32_t status = 0;
    if (platform::Result r = buffer->get_status(status); r != platform::ok) {
        REPORT_DS(r);
        return 0;
    }
    // A sound that is still playing goes on where it is.
    if (status & platform::sound_status::playing) return 1;
    if (platform::Result r = buffer->play(looped ? platform::sound_play::looping : 0); r != platform::ok) {
        REPORT_DS(r);
        return 0;
    }
    return 1;
}

int Stop_All_Sounds() {
    for (auto& slot : Sound_Slots) {
        if (!slot) continue;
        uint32_t status = 0;
        if (platform::Result r = slot->get_status(status); r != platform::ok) {
            REPORT_DS(r);
            return 0;
        }
        if (!(status & platform::sound_status::playing)) continue;
        if (platform::Result r = slot->stop(); r != platform::ok) {
            REPORT_DS(r);
            return 0;
        }
    }
    return 1;
}
