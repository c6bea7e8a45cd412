// The sprites of the two 8-bit menu pages. Main page: three item buttons, the
// highlighted one playing its 60-image animation. Options page: a highlight
// bar beside the current row and one picture per row showing the option's
// value.
#include <cstdio>

#include "menu/menu.h"
#include "raster/raster.h"
#include "raster/sprite_local.h"

namespace {

// Builds the frame and path lists of both pages and hands them to the sprite engine through
// Sprite_Objects. Draw_Menu_Overlay is called each frame: a change of page sets Overlay_State to
// 0, which makes that call start the page's objects, and later calls only follow the item or the
// option values. The main page's lists are constant. Those of the options page are edited in
// place, and the running objects pick up the edits because they hold pointers into them. The
// page's Setup function has to fill the sprite bank beforehand.
constexpr int32_t MAIN_PAGE = 1;
constexpr int32_t OPTIONS_PAGE = 3;
constexpr int BUTTON_FRAMES = 60;  // images per button animation
constexpr int OPTION_ROWS = 10;

constexpr Sprite_Frame Frame_Marker(uint32_t marker) { return {marker, marker}; }
// The markers end at 0xFFFF, so the casts to 16 bits lose nothing.
constexpr Sprite_Step Step_Marker(uint32_t marker) {
    return {static_cast<uint16_t>(marker), static_cast<uint16_t>(marker)};
}

// --- main page -----------------------------------------------------------------------
struct Button_Lists {
    // The extra entry holds the marker that ends the list.
    Sprite_Frame animation[3][BUTTON_FRAMES + 1];  // images 60(k-1) .. 60(k-1)+59, looping
    Sprite_Frame still[3][2];                      // the animation's first image
    Sprite_Step path[3][2];
};

constexpr Button_Lists Make_Button_Lists() {
    Button_Lists lists{};
    constexpr uint16_t button_x[3] = {0, 300, 500};
    for (uint32_t k = 0; k < 3; ++k) {
        // The last button's last image is 2 x 60 + 59 = 179, the end of the 180 images that
        // MAIN_BANK_IMAGES asks for.
        for (uint32_t i = 0; i < BUTTON_FRAMES; ++i) lists.animation[k][i] = {0, k * BUTTON_FRAMES + i};
        lists.animation[k][BUTTON_FRAMES] = Frame_Marker(SPRITE_LOOP);
        lists.still[k][0] = {0, k * BUTTON_FRAMES};
        lists.still[k][1] = Frame_Marker(SPRITE_LOOP);
        lists.path[k][0] = {button_x[k], 360};
        // A button never moves, so its path stops after the one position.
        lists.path[k][1] = Step_Marker(SPRITE_STOP);
    }
    return lists;
}

const Button_Lists Buttons = Make_Button_Lists();

// Objects 1-3: the buttons of items 1-3, `item`'s animating from its first image.
void Start_Buttons(int32_t item) {
    // Any item outside 2 and 3 falls back to button 1, so exactly one button is animated.
    const int highlighted = item == 2 || item == 3 ? item : 1;
    for (int k = 1; k <= 3; ++k) {
        Sprite_Object& button = Sprite_Objects[k];
        button.frames = k == highlighted ? Buttons.animation[k - 1] : Buttons.still[k - 1];
        button.path = Buttons.path[k - 1];
        button.opaque = 0;
        button.draw_mode = DRAW_UNSIGNED_X;
        Start_Sprite_Object(k);
    }
}

// --- options page ----------------------------------------------------------------------
constexpr Sprite_Step BAR_ENTRY = {10, 116};  // where the bar shows on the page's first frame
constexpr uint16_t BAR_X = 40;
// Tables rather than a formula, because the steps are uneven: the bar moves 40 rows at a time but
// 36 from row 5 to row 6, the values 41 but 32 from row 8 to row 9.
constexpr uint16_t BAR_Y[OPTION_ROWS] = {86, 126, 166, 206, 246, 282, 322, 362, 402, 442};
constexpr uint16_t VALUE_X = 350;
constexpr uint16_t VALUE_Y[OPTION_ROWS] = {78, 119, 160, 201, 242, 283, 324, 365, 397, 438};

struct Value_Row {
    // A pointer to member lets Follow_Options read every option in one loop; the order of
    // VALUE_ROWS therefore decides which option a row shows.
    int32_t Options_Record::*field;
    int count;
    uint32_t images[4];  // by value; values past the list take its last image
};

// Row 3 always shows image 8: the game places one computer racer whatever the option says.
constexpr Value_Row VALUE_ROWS[OPTION_ROWS] = {
    {&Options_Record::screen_size, 2, {1, 2}},
    {&Options_Record::view_distance, 3, {5, 6, 7}},
    {&Options_Record::racer_count, 1, {8}},
    {&Options_Record::software_3d, 2, {14, 15}},
    {&Options_Record::detail_level, 3, {16, 17, 18}},
    {&Options_Record::keyboard_control, 2, {19, 20}},
    {&Options_Record::sky_model, 2, {21, 22}},
    {&Options_Record::fog_level, 4, {23, 24, 25, 26}},
    {&Options_Record::dark_fog, 2, {27, 28}},
    {&Options_Record::game_speed, 3, {29, 30, 31}},
};

// With the fog row, value 3 gives image 26, and so do 7 and -1. The limit is count, not the array
// size, since unfilled entries of images are 0.
constexpr uint32_t Value_Image(const Value_Row& row, int32_t value) {
    const int last = row.count > 0 ? row.count - 1 : 0;
    return value >= 0 && value <= last ? row.images[value] : row.images[last];
}

struct Option_Lists {
    Sprite_Frame bar_frames[2];
    Sprite_Step bar_path[2];
    Sprite_Frame value_frames[OPTION_ROWS][2];  // keep the image each row showed last
    Sprite_Step value_paths[OPTION_ROWS][2];
};

// The bar, and the option pictures of all values 0.
constexpr Option_Lists Make_Option_Lists() {
    Option_Lists lists{};
    lists.bar_frames[0] = {0, 0};
    lists.bar_frames[1] = Frame_Marker(SPRITE_HOLD);
    lists.bar_path[0] = BAR_ENTRY;
    // The path loops instead of stopping so that the engine keeps coming back to entry 0, where
    // Follow_Options writes the bar's new place.
    lists.bar_path[1] = Step_Marker(SPRITE_LOOP);
    for (int row = 0; row < OPTION_ROWS; ++row) {
        lists.value_frames[row][0] = {0, Value_Image(VALUE_ROWS[row], 0)};
        // Here the frames loop and the path stops, the reverse of the bar: a value's picture
        // changes but its place does not.
        lists.value_frames[row][1] = Frame_Marker(SPRITE_LOOP);
        lists.value_paths[row][0] = {VALUE_X, VALUE_Y[row]};
        lists.value_paths[row][1] = Step_Marker(SPRITE_STOP);
    }
    return lists;
}

// Not const, unlike Buttons: Follow_Options rewrites it while objects point into it, so it must
// outlive them.
Option_Lists Options = Make_Option_Lists();

void Start_Options_Objects() {
    // An earlier visit leaves the bar's last row in this entry.
    Options.bar_path[0] = BAR_ENTRY;
    Sprite_Object& bar = Sprite_Objects[1];
    bar.frames = Options.bar_frames;
    bar.path = Options.bar_path;
    bar.opaque = 0;
    bar.draw_mode = DRAW_SIGNED_X;
    Start_Sprite_Object(1);
    for (int row = 0; row < OPTION_ROWS; ++row) {
        // Object 1 is the bar, so rows 0 to 9 take objects 2 to 11.
        Sprite_Object& value = Sprite_Objects[2 + row];
        value.frames = Options.value_frames[row];
        value.path = Options.value_paths[row];
        value.opaque = 1;
        value.draw_mode = DRAW_UNSIGNED_X;
        Start_Sprite_Object(2 + row);
    }
}

void Follow_Options(int32_t item, const Options_Record& options) {
    // Items count from 1, the table from 0; an item outside 1 to 10 puts the bar on the first row.
    const uint16_t y = item >= 1 && item <= OPTION_ROWS ? BAR_Y[item - 1] : BAR_Y[0];
    Options.bar_path[0] = {BAR_X, y};
    for (int row = 0; row < OPTION_ROWS; ++row) {
        const Value_Row& value_row = VALUE_ROWS[row];
        Options.value_frames[row][0].image = Value_Image(value_row, options.*value_row.field);
    }
}

void Release_Objects_1_To_9() {
    for (int n = 1; n <= 9; ++n) Sprite_Objects[n].active = 0;
}

int Setup_Bank(const uint8_t* data, size_t bytes, int needed, const char* page) {
    // Objects carry pointers to item streams of the previous bank, so they stop before the table
    // is refilled.
    Stop_All_Objects();
    int ok = Scan_Sprite_Bank(data, bytes);
    // Checked even after a good scan: an options bank of 31 images is reported and returns 0, but
    // the images read stay in the table.
    if (Sprite_Bank_Count < needed) {
        std::fprintf(stderr, "kelvara: the %s sprite bank holds %d images; the page shows %d\n",
                     page, Sprite_Bank_Count, needed);
        ok = 0;
    }
    return ok;
}

}  // namespace

void Reset_Overlay_Lists() { Options = Make_Option_Lists(); }

int Setup_Main_Sprites(const uint8_t* data, size_t bytes) {
    return Setup_Bank(data, bytes, MAIN_BANK_IMAGES, "main page");
}

int Setup_Options_Sprites(const uint8_t* data, size_t bytes) {
    return Setup_Bank(data, bytes, OPTIONS_BANK_IMAGES, "options page");
}

void Draw_Menu_Overlay(uint8_t* surface, int32_t page, int32_t phase, int32_t item,
                       const Options_Record& options) {
    // The recorded page is 99999 after a reset, so the first call for either menu page counts as a
    // page change.
    if (page != Overlay_Page) {
        Overlay_Page = page;
        Overlay_State = 0;
    }
    if (page == MAIN_PAGE) {
        if (Overlay_State == 0) {
            Overlay_State = 1;
            Release_Objects_1_To_9();
            Start_Buttons(1);
        } else if (item != Overlay_Item) {
            // Buttons restart only when the item changes; restarting them every frame would hold
            // the animation at its first image.
            Overlay_Item = item;
            Start_Buttons(item);
        }
    } else if (page == OPTIONS_PAGE) {
        if (Overlay_State == 0) {
            Overlay_State = 1;
            Release_Objects_1_To_9();
            Start_Options_Objects();
        } else {
            Follow_Options(item, options);
        }
    }
    // Runs last, so list changes made above are in place for this frame.
    Run_Sprite_Frame(surface);
}

// Clears the object and bank tables first, then Reset_Sprite_Engine sets the overlay values, and
// the option pictures return to those of value 0.
void Reset_Raster_State() {
    for (Sprite_Object& object : Sprite_Objects) object = {};
    for (Sprite_Image& image : Sprite_Bank) image = {};
    Sprite_Bank_Count = 0;
    Reset_Sprite_Engine();
    Reset_Overlay_Lists();
}
