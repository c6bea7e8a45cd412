// The software renderer: pixel routines that draw into locked surfaces. The
// sky panorama band of the race display, the rectangle copy and screen fill,
// and the sprite engine that animates the buttons and option values of the
// 8-bit menu pages.
#pragma once
#include <cstddef>
#include <cstdint>

struct Options_Record;

// --- sky panorama ------------------------------------------------------------------------
constexpr int PANORAMA_WIDTH = 2560;  // pixels: one full turn of heading
constexpr int PANORAMA_HEIGHT = 350;  // rows

// Column of the panorama at the left edge of the band for `heading` (0-4095;
// other values are taken modulo a full turn): 0.625 columns per heading unit,
// moving left as the heading grows.
int32_t Panorama_Start_Column(int32_t heading);

// Copies the panorama band for `heading` into a locked 16-bit back buffer.
// `row_skip` is the surface pitch minus the band's bytes (1280 or 1024).
// 640x480: screen rows 86-435 from picture rows 0-349.
void Draw_Panorama_640(void* destination, const void* picture, int32_t heading, int32_t row_skip);
// 512x384: screen rows 69-348 from picture rows 70-349.
void Draw_Panorama_512(void* destination, const void* picture, int32_t heading, int32_t row_skip);

// --- rectangle copy and screen fill ---------------------------------------------------------
// How one row of `width` 16-bit pixels is moved: whole 32-byte blocks, then
// 4-byte words for the rest.
struct Row_Split {
    int32_t blocks;
    int32_t words;
};
Row_Split Rectangle_Row_Split(int32_t width);

// Copies a packed picture of `width` x `rows` 16-bit pixels to (x, y) of a
// locked surface whose rows are `pitch` bytes apart. The width must be even;
// the caller keeps the rectangle inside the surface (nothing is clipped).
void Copy_Rectangle(const void* source, void* destination, int32_t width, int32_t rows,
                    int32_t x, int32_t y, int32_t pitch);

// Copies a packed `width` x `rows` 16-bit picture stretched or shrunk to
// `to_width` x `to_rows` at (x, y) of a locked `surface_width` x
// `surface_rows` surface (nearest pixel). Whatever falls outside the surface
// is cut off; nothing is written outside it.
void Copy_Rectangle_Scaled(const void* source, int32_t width, int32_t rows, void* destination,
                           int32_t pitch, int32_t surface_width, int32_t surface_rows, int32_t x,
                           int32_t y, int32_t to_width, int32_t to_rows);

constexpr int MENU_SCREEN_WIDTH = 640;   // pixels = bytes per row of the 8-bit menu display
constexpr int MENU_SCREEN_HEIGHT = 480;  // rows

// Fills the 640x480 8-bit menu screen (307,200 bytes) with one colour index.
void Fill_Screen(void* destination, uint8_t colour);

// --- menu sprite engine -----------------------------------------------------------------------
// Sprite-bank data (after the file's 768-byte palette block): a 16-bit image
// count, then per image a 0 separator byte, 16-bit width and height, and an
// item stream covering width x height pixels row by row:
//   1, lo, hi, colour    long run of lo + 256 x hi pixels
//   2-205, colour        short run of that many pixels
//   206-255, bytes...    literal of 1-50 bytes
// Colour 0 in a run is transparent for the transparent drawers.
struct Sprite_Image {
    uint16_t width;             // pixels
    uint16_t height;            // rows
    const uint8_t* pixels;      // the item stream; null for no image
    size_t pixel_bytes;         // length of the item stream
};

constexpr int SPRITE_BANK_SIZE = 256;       // images the bank table holds
constexpr int MAIN_BANK_IMAGES = 180;       // the main page uses images 0-179
constexpr int OPTIONS_BANK_IMAGES = 32;     // the options page uses images 0-31

extern Sprite_Image Sprite_Bank[SPRITE_BANK_SIZE];  // images of the current page's bank file
extern int32_t Sprite_Bank_Count;                   // 0..SPRITE_BANK_SIZE images in the table

// Fills Sprite_Bank from sprite-bank data of `bytes` bytes. Returns 1, or 0
// when an image or item runs past the data (the table then keeps the images
// before it). A bank with more images than the table is cut at the table's
// size.
int Scan_Sprite_Bank(const uint8_t* data, size_t bytes);

// List markers. A frame list holds them in an entry's `image`, a path list in
// its `y`; the game's own lists write them into both values.
constexpr uint32_t SPRITE_JUMP = 0xFFFA;     // frame lists only: go to entry number `bank`
constexpr uint32_t SPRITE_RELEASE = 0xFFFC;  // stop; the object is released once both lists stop
constexpr uint32_t SPRITE_HOLD = 0xFFFD;     // stay on the last entry for ever
constexpr uint32_t SPRITE_LOOP = 0xFFFE;     // go back to the first entry
constexpr uint32_t SPRITE_STOP = 0xFFFF;     // stop; the object stays

struct Sprite_Frame {
    uint32_t bank;   // the bank table (the game has one); a jump's target entry number
    uint32_t image;  // image number in the bank, or a marker
};

struct Sprite_Step {
    uint16_t x;  // pixels: the image's top-left corner
    uint16_t y;  // rows, or a marker
};

// Draw modes of the transparent drawer.
constexpr int16_t DRAW_UNSIGNED_X = 0;
constexpr int16_t DRAW_SIGNED_X = 11;

struct Sprite_Object {
    int16_t active;              // the object is in use
    const Sprite_Frame* frames;  // its frame list, ending in a marker
    int32_t frame_pos;           // bytes: current entry of the frame list (8 per entry)
    int16_t frames_running;      // the frame list has not stopped
    const Sprite_Step* path;     // its path list, ending in a marker
    int32_t path_pos;            // bytes: current entry of the path list (4 per entry)
    int16_t path_running;        // the path list has not stopped
    uint16_t x, y;               // pixels: position from the current path entry
    uint16_t width, height;      // the current image
    const uint8_t* pixels;       // its item stream (null: nothing to draw)
    size_t pixel_bytes;          // length of the item stream
    int16_t opaque;              // 1: drawn with the opaque drawer
    int16_t draw_mode;           // DRAW_UNSIGNED_X or DRAW_SIGNED_X
};

constexpr int SPRITE_OBJECT_COUNT = 80;
extern Sprite_Object Sprite_Objects[SPRITE_OBJECT_COUNT + 1];  // numbered 1-80; entry 0 unused

// Overlay state (whole run).
extern int32_t Overlay_State;  // 0: the page was just entered; 1: running
extern int32_t Overlay_Page;   // Menu_Page of the last overlay; 99999 after a reset
extern int32_t Overlay_Item;   // Menu_Item the main page's buttons show; 99999 after a reset

// Event start: overlay state 0, recorded page and item 99999, every object
// inactive with its frame list stopped.
void Reset_Sprite_Engine();

// Page entry: as the reset but keeping the recorded page and item, then the
// bank table from the page's sprite data. Return 1, or 0 when the data is
// damaged or holds fewer images than the page shows (missing images are then
// drawn as nothing).
int Setup_Main_Sprites(const uint8_t* data, size_t bytes);
int Setup_Options_Sprites(const uint8_t* data, size_t bytes);

// Starts object `n` (1-80) on the lists, flags and draw mode already in it.
void Start_Sprite_Object(int n);

// Once per frame of the main and options pages: keeps the buttons, the
// highlight bar and the option values in step with the page, then runs one
// engine frame into the locked 640x480 8-bit surface. `phase` is not used.
void Draw_Menu_Overlay(uint8_t* surface, int32_t page, int32_t phase, int32_t item,
                       const Options_Record& options);

// Steps every running object and draws them in object order into `surface`.
void Run_Sprite_Frame(uint8_t* surface);

// The three drawers: decode `image` at (x, y) into the 640x480 8-bit surface.
// Pixels outside the surface are never written.
void Draw_Sprite_Opaque(uint8_t* surface, uint16_t x, uint16_t y, const Sprite_Image& image);
void Draw_Sprite_Transparent(uint8_t* surface, uint16_t x, uint16_t y, const Sprite_Image& image);
void Draw_Sprite_Transparent_Signed(uint8_t* surface, int16_t x, uint16_t y,
                                    const Sprite_Image& image);

// Start values of the whole engine, the bank and the option pictures (program
// start, tests).
void Reset_Raster_State();
