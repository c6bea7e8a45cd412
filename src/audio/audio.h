// Sound effects: the 24 numbered sound slots, loaded once at start-up from
// short WAV files, played by number once or looped, and stopped all at once.
//
// The race code that varies a playing sound (engine pitch, carving volume,
// applause fade) calls the buffer in its slot directly: set_frequency,
// set_volume, get_volume and stop. Every loaded buffer offers those controls.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/sound.h"

constexpr int32_t SOUND_SLOT_COUNT = 24;

// --- the sound object and the slots (whole run, from start-up to release) ---
extern std::unique_ptr<platform::SoundDevice> DS_Sound;                   // the sound object; null when silent
extern std::unique_ptr<platform::SoundBuffer> Sound_Slots[SOUND_SLOT_COUNT]; // buffers by slot 0..23; null when empty
extern int32_t Sound_Available;  // 1 when the sound object was created at start-up, else 0

// Creates the sound object and loads the sound effects (start-up steps 11-13).
// Returns 1 to go on (also when there is no sound device: the game runs
// silent), 0 on failure with the failure recorded.
int Start_Sound();

// Releases the 24 sound buffers, then the sound object.
void Release_Sounds();

// Empties the 24 slots and, when the sound object exists, loads every sound
// effect in table order. At the first file that fails it records that file's
// failure text ("Couldn't load Ready_97.WAV!", ...) and returns 0.
int Load_Sound_Effects();

// Loads WAV file `name` (data-folder path, '\\' or '/') into slot `slot`.
// Returns 1, or 0 when the file cannot be read or is not a sound the buffer
// can hold (told on standard error); a failed platform call is also reported.
int Load_Sound(const char* name, int32_t slot);

// Plays slot `slot` from where its buffer stands, looped when `looped` is
// not 0. A sound that is still playing is not restarted. Returns 1 (also when
// muted, silent, or the slot is empty), or 0 for a slot number outside 0..23
// or a failed platform call (reported).
int Play_Sound(int32_t slot, int32_t looped);

// Stops every sound that is playing. Returns 1, or 0 at the first failed
// platform call (reported; the slots after it are not visited).
int Stop_All_Sounds();
