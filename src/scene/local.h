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

// Reads a whole file. A missing file is file_not_found, a file larger than
// `limit` bytes bad_file; neither writes a message.
Result read_whole_file(const std::string& path, std::vector<uint8_t>& out,
                       size_t limit = size_t(256) << 20);

}  // namespace scene::detail
