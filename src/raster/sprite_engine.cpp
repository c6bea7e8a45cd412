// The 80 sprite objects: each walks a frame list (which image) and a path
// list (where) one entry per menu frame, and is drawn in object order.
#include "raster/raster.h"
#include "raster/sprite_local.h"

// Objects are numbered from 1 and the array has one extra slot, so Run_Sprite_Frame never visits
// slot 0.
Sprite_Object Sprite_Objects[SPRITE_OBJECT_COUNT + 1];
int32_t Overlay_State;
int32_t Overlay_Page = 99999;
int32_t Overlay_Item = 99999;

namespace {

// List positions are byte offsets, divided by the entry size to get an index: frame_pos 16 is
// entry 2.
constexpr int32_t FRAME_ENTRY_BYTES = 8;
constexpr int32_t PATH_ENTRY_BYTES = 4;

// Copies the image's size and data pointer into the object. The pixels themselves stay in the
// bank's data, which must outlive the drawing.
void Show_Image(Sprite_Object& object, uint32_t number) {
    if (number < static_cast<uint32_t>(Sprite_Bank_Count)) {
        const Sprite_Image& image = Sprite_Bank[number];
        object.width = image.width;
        object.height = image.height;
        object.pixels = image.pixels;
        object.pixel_bytes = image.pixel_bytes;
    } else {
        // An image the bank does not hold is drawn as nothing.
        object.width = object.height = 0;
        object.pixels = nullptr;
        object.pixel_bytes = 0;
    }
}

// Looks one entry ahead to choose the next position, but shows the entry it started on. A list of
// images 4, 5, SPRITE_LOOP therefore shows 4, 5, 4, 5. Without a closing marker the position would
// run past the list.
void Step_Frames(Sprite_Object& object) {
    const Sprite_Frame* current = object.frames + object.frame_pos / FRAME_ENTRY_BYTES;
    const Sprite_Frame& next = current[1];
    switch (next.image) {
        // For a jump, `bank` holds the target entry's index: 3 becomes offset 24.
        case SPRITE_JUMP: object.frame_pos = FRAME_ENTRY_BYTES * static_cast<int32_t>(next.bank); break;
        case SPRITE_RELEASE:
            object.frames_running = 0;
            // Whichever list is released last switches the object off, so a path still running
            // keeps it alive.
            if (!object.path_running) object.active = 0;
            break;
        case SPRITE_HOLD: break;
        case SPRITE_LOOP: object.frame_pos = 0; break;
        case SPRITE_STOP: object.frames_running = 0; break;
        default: object.frame_pos += FRAME_ENTRY_BYTES; break;
    }
    Show_Image(object, current->image);
}

// Works like Step_Frames, but the marker sits in the y of the following entry, so those values
// cannot serve as coordinates there.
void Step_Path(Sprite_Object& object) {
    const Sprite_Step* current = object.path + object.path_pos / PATH_ENTRY_BYTES;
    object.x = current->x;
    object.y = current->y;
    switch (current[1].y) {
        case SPRITE_RELEASE:
            object.path_running = 0;
            if (!object.frames_running) object.active = 0;
            break;
        case SPRITE_STOP: object.path_running = 0; break;
        case SPRITE_LOOP: object.path_pos = 0; break;
        case SPRITE_HOLD: break;
        default: object.path_pos += PATH_ENTRY_BYTES; break;
    }
}

void Draw_Object(uint8_t* surface, const Sprite_Object& object) {
    const Sprite_Image image = {object.width, object.height, object.pixels, object.pixel_bytes};
    if (object.opaque == 1) {
        Draw_Sprite_Opaque(surface, object.x, object.y, image);
    } else if (object.draw_mode == DRAW_SIGNED_X) {
        // Read as signed, an x of 65531 becomes -5, which lets a sprite hang over the left edge.
        Draw_Sprite_Transparent_Signed(surface, static_cast<int16_t>(object.x), object.y, image);
    } else {
        Draw_Sprite_Transparent(surface, object.x, object.y, image);
    }
}

}  // namespace

// path_running may stay set; the cleared `active` alone keeps Run_Sprite_Frame from stepping the
// object.
void Stop_All_Objects() {
    Overlay_State = 0;
    for (Sprite_Object& object : Sprite_Objects) {
        object.active = 0;
        object.frames_running = 0;
    }
}

void Reset_Sprite_Engine() {
    Stop_All_Objects();
    Overlay_Page = 99999;
    Overlay_Item = 99999;
}

// Rewinds both lists but does not choose them: `frames` and `path` must already point at valid
// lists before the next Run_Sprite_Frame.
void Start_Sprite_Object(int n) {
    Sprite_Object& object = Sprite_Objects[n];
    object.active = 1;
    object.frames_running = 1;
    object.path_running = 1;
    object.frame_pos = 0;
    object.path_pos = 0;
}

void Run_Sprite_Frame(uint8_t* surface) {
    int draw_list[SPRITE_OBJECT_COUNT];
    int drawn = 0;
    for (int n = 1; n <= SPRITE_OBJECT_COUNT; ++n) {
        Sprite_Object& object = Sprite_Objects[n];
        if (!object.active || !(object.frames_running || object.path_running)) continue;
        // Listed before stepping, so an object that a release switches off in this pass still gets
        // its last picture drawn.
        draw_list[drawn++] = n;
        // If both lists release in the same frame, this step leaves the object active and
        // Step_Path, finding the frames stopped, clears it.
        if (object.frames_running) Step_Frames(object);
        if (object.path_running) Step_Path(object);
    }
    // Later objects over earlier ones.
    for (int i = 0; i < drawn; ++i) Draw_Object(surface, Sprite_Objects[draw_list[i]]);
}

