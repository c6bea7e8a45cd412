// Images and textures: the 8-bit bitmap reader of the menu pages, the 16-bit
// targa readers of the race display with their conversion to the display's
// pixel format, and the shared palette table the bitmap reader fills.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/display.h"

// --- program-wide image state (whole run) ----------------------------------------
extern platform::PaletteEntry Shared_Palette[256];  // colours of the last bitmap read; flags untouched

// Pixel format of the race display's primary surface; the display set-up sets
// them, the targa readers convert to them. Default 5-6-5.
extern uint32_t Red_Mask;    // bit mask of red in a 16-bit display pixel
extern uint32_t Green_Mask;  // bit mask of green
extern uint32_t Blue_Mask;   // bit mask of blue

// Start values of everything above (program start, tests).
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
