// Joysticks through SDL: a game controller where SDL knows the device (left
// stick, right trigger, face buttons first), a raw joystick otherwise. SDL's
// axis values -32768..32767 become 0..65535.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/joystick.h"

namespace platform::joystick_backend {
namespace {

// One slot per joystick id. At most one of the two handles is set, and both null means the slot is
// empty; the other functions choose the SDL call by testing pad first.
struct Opened {
    SDL_GameController* pad = nullptr;
    SDL_Joystick* stick = nullptr;
};

// Indexed directly by the caller's id, which open does not check, so ids must be below
// joystick_count.
Opened g_opened[joystick_count];
// The start is tried once and its outcome remembered. After a failure the joystick calls keep
// returning false without trying again, so the message on standard error appears once and not
// every frame.
enum class Subsystem { untried, up, failed } g_subsystem = Subsystem::untried;

// The place in this table is the bit number that read reports: A is bit 0, B is bit 1 and START is
// bit 7. Reordering the entries changes which button the game sees.
const SDL_GameControllerButton Pad_Buttons[] = {
    SDL_CONTROLLER_BUTTON_A,            SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,            SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,         SDL_CONTROLLER_BUTTON_START,
};
constexpr uint32_t Pad_Button_Count = sizeof Pad_Buttons / sizeof Pad_Buttons[0];
// The pressed buttons are bits made by shifting 1u, and a shift by 32 or more would be undefined.
constexpr uint32_t Max_Buttons = 32;

bool subsystem_up() {
    if (g_subsystem == Subsystem::untried) {
        // The game reads the joystick itself each frame, focused or not.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            g_subsystem = Subsystem::up;
        } else {
            std::fprintf(stderr, "kelvara: joysticks cannot be read (%s); playing with the keyboard\n",
                         SDL_GetError());
            g_subsystem = Subsystem::failed;
        }
    }
    return g_subsystem == Subsystem::up;
}

// Works on an empty slot too. Clearing the slot is what lets open use it again.
void close(Opened& o) {
    if (o.pad) SDL_GameControllerClose(o.pad);
    if (o.stick) SDL_JoystickClose(o.stick);
    o = Opened{};
}

bool attached(const Opened& o) {
    if (o.pad) return SDL_GameControllerGetAttached(o.pad) == SDL_TRUE;
    return o.stick && SDL_JoystickGetAttached(o.stick) == SDL_TRUE;
}

// The opened joystick `id`, opened now if needed; null when there is none.
Opened* open(uint32_t id) {
    if (!subsystem_up()) return nullptr;
    Opened& o = g_opened[id];
    SDL_JoystickUpdate();  // takes in devices plugged or unplugged since the last look
    // A handle that is still attached is reused. One whose device was unplugged is closed, and the
    // code goes on to look for a device at the same index, so a replacement is picked up in the
    // same call.
    if (o.pad || o.stick) {
        if (attached(o)) return &o;
        close(o);
    }
    const int index = static_cast<int>(id);
    if (index >= SDL_NumJoysticks()) return nullptr;
    // If SDL knows the device as a controller but cannot open it as one, the raw joystick is tried
    // next.
    if (SDL_IsGameController(index)) o.pad = SDL_GameControllerOpen(index);
    if (!o.pad) o.stick = SDL_JoystickOpen(index);
    return o.pad || o.stick ? &o : nullptr;
}

// Shifts the signed range up: -32768 becomes 0, the centre 0 becomes 32768, and 32767 becomes
// 65535.
uint32_t from_sdl_axis(Sint16 v) { return static_cast<uint32_t>(static_cast<int32_t>(v) + 32768); }

}  // namespace

bool get_caps(uint32_t id, JoystickCaps& caps) {
    Opened* o = open(id);
    if (!o) return false;
    caps = JoystickCaps{};
    const char* name = o->pad ? SDL_GameControllerName(o->pad) : SDL_JoystickName(o->stick);
    // A long name is cut to fit and still ends in a null character. SDL may have no name for the
    // device, hence the fallback.
    std::snprintf(caps.name, sizeof caps.name, "%s", name ? name : "Joystick");
    caps.x_max = caps.y_max = caps.z_max = joystick_axis_max;
    if (o->pad) {
        caps.num_buttons = Pad_Button_Count;
        caps.num_axes = 3;
    } else {
        // SDL reports an error as a negative count, which would turn into a huge number when made
        // unsigned; it is taken as 0.
        int buttons = SDL_JoystickNumButtons(o->stick);
        int axes = SDL_JoystickNumAxes(o->stick);
        caps.num_buttons = buttons > 0 ? static_cast<uint32_t>(buttons) : 0;
        caps.num_axes = axes > 0 ? static_cast<uint32_t>(axes) : 0;
    }
    return true;
}

bool read(uint32_t id, JoystickInfo& info) {
    Opened* o = open(id);
    if (!o) return false;
    if (o->pad) {
        info.x_pos = from_sdl_axis(SDL_GameControllerGetAxis(o->pad, SDL_CONTROLLER_AXIS_LEFTX));
        info.y_pos = from_sdl_axis(SDL_GameControllerGetAxis(o->pad, SDL_CONTROLLER_AXIS_LEFTY));
        // The trigger rests at 0 and goes to 32767.
        const Sint16 trigger = SDL_GameControllerGetAxis(o->pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        // Scales by multiplying first to keep the precision. With a maximum of 65535 the largest
        // product, 32767 * 65535 = 2147385345, still fits in 32 bits and gives 65535, while a
        // half-pulled trigger at 16384 gives 32768.
        info.z_pos = trigger > 0 ? static_cast<uint32_t>(trigger) * joystick_axis_max / 32767 : 0;
        info.buttons = 0;
        for (uint32_t b = 0; b < Pad_Button_Count; ++b)
            if (SDL_GameControllerGetButton(o->pad, Pad_Buttons[b])) info.buttons |= 1u << b;
        return true;
    }
    const int axes = SDL_JoystickNumAxes(o->stick);
    // An axis the stick lacks leaves its field in `info` as the caller set it, so the caller
    // should fill in a resting value first.
    if (axes > 0) info.x_pos = from_sdl_axis(SDL_JoystickGetAxis(o->stick, 0));
    if (axes > 1) info.y_pos = from_sdl_axis(SDL_JoystickGetAxis(o->stick, 1));
    if (axes > 2) info.z_pos = from_sdl_axis(SDL_JoystickGetAxis(o->stick, 2));
    const int buttons = SDL_JoystickNumButtons(o->stick);
    info.buttons = 0;
    // Buttons from the 33rd on are not reported.
    for (int b = 0; b < buttons && b < static_cast<int>(Max_Buttons); ++b)
        if (SDL_JoystickGetButton(o->stick, b)) info.buttons |= 1u << b;
    return true;
}

// Closes the handles and leaves the subsystem as it is, so a later get_caps or read opens the
// devices again.
void close_all() {
    for (Opened& o : g_opened) close(o);
}

}  // namespace platform::joystick_backend
