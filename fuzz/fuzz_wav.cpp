// The WAV loader with the mixer: a loaded sound is played (looped or not, at
// a rate and pan taken from the file) and mixed for a while.
#include <vector>

#include "audio/audio.h"
#include "fuzz_support.h"
#include "platform/sound.h"
#include "shell/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Enter_Fuzz_Folder("wav");
    if (!DS_Sound) {
        if (platform::create_null_sound_device(22050, 64, DS_Sound) != platform::ok) __builtin_trap();
        Sound_Available = 1;
    }
    Write_Fuzz_File("sound.wav", data, size);
    Reset_Failure_Record();
    constexpr int32_t slot = 5;
    if (Load_Sound("sound.wav", slot)) {
        const uint8_t pick = data[size - 1];
        if (Sound_Slots[slot]) {
            Sound_Slots[slot]->set_frequency(4000 + 400u * pick);
            Sound_Slots[slot]->set_pan((pick - 128) * 78);
        }
        Play_Sound(slot, pick & 1);
        static std::vector<int16_t> out(2 * 4096);
        for (int k = 0; k < 3; ++k) DS_Sound->mix(out.data(), 4096);
        Stop_All_Sounds();
    }
    return 0;
}
