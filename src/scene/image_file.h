// Readers of the texture picture files: Windows bitmaps of 8 and 24 bits
// (uncompressed, bottom-up or top-down) and binary portable pixmaps (P6).
// The format is told by the file's first bytes, not by its name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/result.h"

namespace scene {

struct Image {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top first
};

// Decodes a picture held in memory. A short, malformed or unsupported picture
// is bad_file with a message naming `name` in last_error(); nothing is read
// outside [data, data + size).
Result decode_image(const uint8_t* data, size_t size, const std::string& name, Image& out);

// Reads and decodes a picture file; a missing file is file_not_found.
Result read_image_file(const char* path, Image& out);

}  // namespace scene
