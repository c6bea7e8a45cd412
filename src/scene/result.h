// Result codes of the 3D scene layer.
//
// Every scene operation returns a 32-bit result: 0 for success, otherwise one
// of the retained-mode codes below (0x88760000 + n), so the game's scene
// failure reporter names them the way it always has.
#pragma once
#include <cstdint>

namespace scene {

using Result = int32_t;

constexpr Result ok = 0;

constexpr Result make_result(uint32_t n) { return static_cast<Result>(0x88760000u + n); }

namespace err {
constexpr Result bad_object = make_result(781);       // null or wrong object handed in
constexpr Result bad_type = make_result(782);
constexpr Result bad_alloc = make_result(783);        // out of memory
constexpr Result face_used = make_result(784);
constexpr Result not_found = make_result(785);        // not attached / no such element
constexpr Result not_done_yet = make_result(786);
constexpr Result file_not_found = make_result(787);   // a mesh or texture file is missing
constexpr Result bad_file = make_result(788);         // a file is malformed or unsupported
constexpr Result bad_device = make_result(789);       // the render target is unusable
constexpr Result bad_value = make_result(790);        // an argument is out of range
constexpr Result bad_major_version = make_result(791);
constexpr Result bad_minor_version = make_result(792);
constexpr Result unable_to_execute = make_result(793);

// The table-fog set-up of the device goes through the immediate-mode codes.
constexpr Result execute_create_failed = make_result(710);
constexpr Result execute_lock_failed = make_result(712);
constexpr Result execute_failed = make_result(716);
}  // namespace err

// A short lower-case name for messages ("bad file"); "unknown" for other codes.
const char* result_text(Result r);

}  // namespace scene

#include <string>

namespace scene {

// The text of the last failure a scene operation explained (a malformed file
// with its name and line, a missing texture, ...); also written to standard
// error when it happens. Empty until the first such failure.
const std::string& last_error();
void clear_last_error();

}  // namespace scene
