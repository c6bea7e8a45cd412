// Encoders for every file format the game reads. Each returns the file's bytes
// (or text); main and the tests write or inspect them. One .cpp per format.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bytes.h"
#include "image.h"

namespace assetgen {

// --- pictures ---------------------------------------------------------------

// 8-bit menu bitmap: 14-byte file header, 40-byte info header with a positive
// height, 256-entry colour table, then the rows with the top row first (the
// game copies the pixels in file order). The width must be a multiple of 4.
Bytes encode_menu_bitmap(const Indexed& img);

// 16-bit targa: 18-byte header (no id, no colour map, type 2, 16 bits, origin
// top-left), then X1R5G5B5 little-endian pixels, top row first. Colours are
// ordered-dithered down to five bits.
Bytes encode_targa16(const Image& img);
uint16_t to_x1r5g5b5(Color c, int x, int y);

// Texture bitmaps as ordinary viewers read them: bottom row first, rows padded
// to four bytes. 24-bit (BGR) and 8-bit (with a colour table).
Bytes encode_bmp24(const Image& img);
Bytes encode_bmp8(const Indexed& img);
// Binary portable pixmap (P6, maximum 255), top row first.
Bytes encode_ppm(const Image& img);
// PNG, 8 bits a channel: RGBA when the image carries alpha, else RGB.
Bytes encode_png(const Image& img);

// --- palettes ---------------------------------------------------------------

// The race palette file: an 8-byte head, then 256 RGB triples (776 bytes).
Bytes encode_race_palette(const Palette& pal);

// --- sounds -----------------------------------------------------------------

struct Sound {
    int rate = 22050;
    int channels = 1;
    std::vector<int16_t> samples;  // interleaved when stereo
};
// PCM WAV with the canonical 44-byte header (RIFF, fmt of 16 bytes, data).
Bytes encode_wav(const Sound& s);

// --- sprite banks -----------------------------------------------------------

// Run-length items of one image: runs (2..205 pixels), long runs (count up to
// 65535, first byte 1) and literals (1..50 pixels, first byte 206..255).
// Pixels of value 0 are always written as runs, so a transparent drawer skips
// them; literals never hold a 0.
Bytes encode_sprite_items(const std::vector<uint8_t>& px);
// A sprite bank: 768-byte palette block (6-bit components), u16 image count,
// then per image: separator 0, u16 width, u16 height, items.
Bytes encode_sprite_bank(const Palette& pal, const std::vector<Indexed>& images);

// --- course text files --------------------------------------------------------

struct PathSample {
    double x, z, ground;  // ground height under the point
};
// A racer path: first line of four tokens, then one line per point of eleven
// tokens: index, (x, z, r) of this point, (x, z, r) of the next, four spare
// tokens. r = ground + 2. The last point repeats the direction of the segment
// before it. Ends with a line break.
std::string encode_path(const std::vector<PathSample>& pts);

struct TreeEntry {
    int x, y, z, size;
};
struct GateEntry {
    int x, y, z, kind, angle;
};
// Placement files: one entry per line of integer tokens, a line break after every entry.
std::string encode_tree_placement(const std::vector<TreeEntry>& entries);
std::string encode_gate_placement(const std::vector<GateEntry>& entries);

}  // namespace assetgen
