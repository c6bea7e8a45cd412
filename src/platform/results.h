// Result codes of the platform stand-ins.
//
// Every stand-in operation returns a 32-bit result: 0 for success, otherwise a
// code with the same value the game's failure reporters know by name, so a
// failed call reads the same in a failure text as it always has.
#pragma once
#include <cstdint>

namespace platform {

using Result = int32_t;

constexpr Result ok = 0;

// Display-family codes are 0x88760000 + n, sound-family codes 0x88780000 + n.
constexpr Result make_display_result(uint32_t n) { return static_cast<Result>(0x88760000u + n); }
constexpr Result make_sound_result(uint32_t n) { return static_cast<Result>(0x88780000u + n); }

namespace err {
// Generic codes shared by every family.
constexpr Result generic = static_cast<Result>(0x80004005u);
constexpr Result unsupported = static_cast<Result>(0x80004001u);
constexpr Result out_of_memory = static_cast<Result>(0x8007000Eu);
constexpr Result invalid_params = static_cast<Result>(0x80070057u);
constexpr Result not_initialized = static_cast<Result>(0x800401F0u);

// Display family.
constexpr Result invalid_mode = make_display_result(120);
constexpr Result invalid_object = make_display_result(130);
constexpr Result no_exclusive_mode = make_display_result(225);
constexpr Result not_found = make_display_result(255);
constexpr Result surface_already_attached = make_display_result(410);
constexpr Result surface_busy = make_display_result(430);
constexpr Result surface_lost = make_display_result(450);
constexpr Result unsupported_mode = make_display_result(590);
constexpr Result not_flippable = make_display_result(582);
constexpr Result not_locked = make_display_result(584);
constexpr Result no_palette_attached = make_display_result(572);

// Sound family.
constexpr Result sound_invalid_call = make_sound_result(50);
constexpr Result sound_bad_format = make_sound_result(100);
constexpr Result sound_no_driver = make_sound_result(120);
}  // namespace err

}  // namespace platform
