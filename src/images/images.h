// Images and textures: the 8-bit bitmap reader of the menu pages, the 16-bit
// targa readers of the race display with their conversion to the display's
// pixel format, and the shared palette table the bitmap reader fills.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/display.h"

namespace scene {
class Root;
class Texture;
}  // namespace scene

// --- program-wide image state (whole run) ----------------------------------------
extern platform::PaletteEntry Shared_Palette[256];  // colours of the last bitmap read; flags untouched

// Pixel format of the race display's primary surface; the display set-up sets
// them, the targa readers convert to them. Default 5-6-5.
extern uint32_t Red_Mask;    // bit mask of red in a 16-bit display pixel
extern uint32_t Green_Mask;  // bit mask of green
extern uint32_t Blue_Mask;   // bit mask of blue

// The scene root the texture callbacks load with; the 3D set-up sets it when
// it creates the root and clears it when it releases the root.
extern scene::Root* Texture_Root;

// Start values of everything above (program start, tests). Does not touch
// the texture cache (see Release_Texture_Cache).
void Reset_Image_State();

// --- 8-bit bitmaps -------------------------------------------------------------------
// Reads an 8-bit bitmap: its pixels, rows in file order without padding, into
// `buffer`, and its 256 colours into Shared_Palette (only on success). Returns
// 1, or 0 when the file cannot be opened, is cut short, is not 8 bits per
// pixel, or holds more pixels than `buffer_bytes`.
int Read_Bitmap_8(void* buffer, const char* name, size_t buffer_bytes);

// --- 16-bit targa pictures -------------------------------------------------------------
constexpr size_t TARGA_HEADER_BYTES = 18;
constexpr size_t PANORAMA_BYTES = 2560 * 350 * 2;   // 1,792,000: one full turn of sky
constexpr size_t SCREEN_640_BYTES = 640 * 480 * 2;  // 614,400
constexpr size_t SCREEN_512_BYTES = 512 * 384 * 2;  // 393,216

// The targa readers skip the 18-byte header and read the variant's pixel
// bytes straight into `buffer` (which must hold that many bytes), then convert
// every 16-bit value of that count in place to the display's pixel format. A
// file shorter than the count fills less; the rest of the buffer is converted
// from what it held. Return 1, or 0 when the file cannot be opened, a read
// fails, or the file is shorter than its header.
int Read_Targa_Panorama(void* buffer, const char* name);  // PANORAMA_BYTES
int Read_Targa_640(void* buffer, const char* name);       // SCREEN_640_BYTES
int Read_Targa_512(void* buffer, const char* name);       // SCREEN_512_BYTES
int Read_Targa_Sized(void* buffer, const char* name, int32_t width, int32_t height);

// A file pixel (x-5-5-5: red 10-14, green 5-9, blue 0-4) in the display's
// format given by the three masks; each component lands in the top bits of
// its field. Masks other than 5-6-5, 5-5-6 and 6-5-5 keep the value as it is.
uint16_t Convert_Targa_Pixel(uint16_t value, uint32_t red_mask, uint32_t green_mask,
                             uint32_t blue_mask);

// Converts `count` little-endian 16-bit values at `pixels` in place with the
// display masks Red_Mask, Green_Mask, Blue_Mask.
void Convert_Targa_Pixels(void* pixels, size_t count);

// --- mesh textures ---------------------------------------------------------------------
// The texture-load callbacks handed to the scene's mesh and animation loaders:
// (texture name from the mesh file, argument (unused), out texture) -> 0, or
// -1 when the texture cannot be had, which fails the mesh load. Textures come
// from "stunt_1\\textures\\" with the name's extension (from its first ".")
// replaced; a name without "." gets the extension added.

// Surface tags kept in a texture's application data; the ground and wall
// queries read them back from the faces they touch.
constexpr uint32_t TAG_GATE_ENTRY = 11111;
constexpr uint32_t TAG_GATE_SIDE = 22222;
constexpr uint32_t TAG_SLOW_SURFACE = 51877;
constexpr uint32_t TAG_STOPPING_WALL = 30269;
constexpr uint32_t TAG_FULL_HEIGHT_WALL = 100965;

constexpr int TEXTURE_CACHE_SIZE = 400;  // distinct texture names kept for the run
constexpr int TEXTURE_NAME_BYTES = 72;   // room for a name with its terminating 0

struct Texture_Cache_Entry {
    char name[TEXTURE_NAME_BYTES];  // file name inside the texture folder, as the mesh named it
    scene::Texture* texture;        // holds one reference for the run
};
extern Texture_Cache_Entry Texture_Cache[TEXTURE_CACHE_SIZE];
extern int32_t Texture_Cache_Count;  // 0..TEXTURE_CACHE_SIZE entries in use

// ".bmp" textures of the courses, scenery, trees, gates and the menu arrow:
// each name loads once and is shared; surface tags and decal transparency are
// set on the first load. With Alpha_Blend 0, "opocean2.bmp" and "sandwave.bmp"
// are swapped for "opocean3.bmp" and "sandwavb.bmp". A name too long for the
// cache is refused; past the cache's 400 names a texture loads uncached.
int32_t Load_Texture_Cached(const char* name, void* arg, scene::Texture*& out);

// ".bmp" textures of the racer models: loaded afresh every time, no tags.
int32_t Load_Texture_Uncached(const char* name, void* arg, scene::Texture*& out);

// ".ppm" textures of the sky meshes: loaded afresh every time, no tags.
int32_t Load_Texture_PPM(const char* name, void* arg, scene::Texture*& out);

// Gives back every texture reference the callbacks hold and empties the cache
// (program end, tests). Meshes that use the textures keep them alive.
void Release_Texture_Cache();
