// Helpers shared by the scene layer's own files (not for game code).
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/result.h"

namespace scene::detail {

// Records the text returned by last_error() and writes it to standard error.
void set_error(const std::string& text);
// printf-style set_error.
void set_errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The game names files with backslashes ("stunt_1\\t9_cr2.X"): read them as '/'.
std::string native_path(const char* path);

// The largest mesh or animation file read: the game's own are well under a
// megabyte, so anything near this is not a model of the game's.
constexpr size_t MESH_FILE_LIMIT = size_t(32) << 20;

// Reads a whole file. A missing file is file_not_found and writes no message;
// a file that cannot be opened or read otherwise, or is larger than `limit`
// bytes, is bad_file with the reason in last_error().
Result read_whole_file(const std::string& path, std::vector<uint8_t>& out, size_t limit = MESH_FILE_LIMIT);

}  // namespace scene::detail
