// The SDL backend: one window, keyboard and focus events turned into messages,
// and presentation of the flipped picture scaled to the window with its
// aspect kept (black bars), waiting for the display's vertical sync.
#include <SDL.h>

#include <cstdio>
#include <vector>

#include "platform/backend.h"
#include "platform/keys.h"

namespace platform {
namespace {

// Returns 0 for a key with no counterpart, and pump drops such keys. Letters, digits and F1 to F12
// are mapped by offset, which works because SDL numbers each of these runs consecutively: SDLK_c
// is 'a' + 2 and gives 'A' + 2 = 'C'. The codes follow the keyboard layout, not the physical place
// of the key.
int vk_from_sdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return vk::f1 + (key - SDLK_F1);
    switch (key) {
        case SDLK_RETURN: case SDLK_KP_ENTER: return vk::return_;
        case SDLK_ESCAPE: return vk::escape;
        case SDLK_SPACE: return vk::space;
        case SDLK_BACKSPACE: return vk::back;
        case SDLK_TAB: return vk::tab;
        case SDLK_LEFT: return vk::left;
        case SDLK_RIGHT: return vk::right;
        case SDLK_UP: return vk::up;
        case SDLK_DOWN: return vk::down;
        // The left and right key of a pair share one code, so the game cannot tell them apart.
        case SDLK_LCTRL: case SDLK_RCTRL: return vk::control;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return vk::shift;
        case SDLK_LALT: case SDLK_RALT: return vk::menu;
        case SDLK_PAUSE: return vk::pause;
        case SDLK_PAGEUP: return vk::prior;
        case SDLK_PAGEDOWN: return vk::next;
        case SDLK_HOME: return vk::home;
        case SDLK_END: return vk::end;
        case SDLK_INSERT: return vk::insert;
        case SDLK_DELETE: return vk::delete_;
        // The keypad digits are listed one by one because SDL numbers them 1 to 9 and then 0, so
        // an offset from SDLK_KP_0 would give wrong codes.
        case SDLK_KP_0: return vk::numpad0;
        case SDLK_KP_1: return vk::numpad0 + 1;
        case SDLK_KP_2: return vk::numpad0 + 2;
        case SDLK_KP_3: return vk::numpad0 + 3;
        case SDLK_KP_4: return vk::numpad0 + 4;
        case SDLK_KP_5: return vk::numpad0 + 5;
        case SDLK_KP_6: return vk::numpad0 + 6;
        case SDLK_KP_7: return vk::numpad0 + 7;
        case SDLK_KP_8: return vk::numpad0 + 8;
        case SDLK_KP_9: return vk::numpad0 + 9;
        case SDLK_KP_PLUS: return vk::add;
        case SDLK_KP_MINUS: return vk::subtract;
        case SDLK_KP_MULTIPLY: return vk::multiply;
        case SDLK_KP_DIVIDE: return vk::divide;
        case SDLK_KP_PERIOD: return vk::decimal;
        default: return 0;
    }
}

// Owns the raw SDL window, renderer and texture. The window and renderer exist together or not at
// all once open_window returns; the texture comes later, with the first present.
class SdlBackend final : public Backend {
public:
    explicit SdlBackend(const Config& config) : windowed_(config.windowed) {}

    // The window must go before the video subsystem it lives in. The quit balances the
    // SDL_InitSubSystem in make_sdl_backend, as SDL counts these calls.
    ~SdlBackend() override {
        close_window();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool open_window(const char* title, std::string& error) override {
        // A second call keeps the open window and its title.
        if (window_) return true;
        Uint32 flags = windowed_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
        int w = 640 * 2, h = 480 * 2;
        SDL_DisplayMode desktop;
        // The margins of 64 and 96 pixels keep the window smaller than the desktop. On 1920x1080
        // the width allows (1920 - 64) / 640 = 2 and the height (1080 - 96) / 480 = 2, so the
        // window is 1280x960. On a small desktop the quotient can be 0, and the outer max keeps
        // the scale at 1. If the desktop size cannot be read, the default of 1280x960 stands.
        if (windowed_ && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            // The largest integer scale of 640x480 that fits the desktop.
            int scale = std::max(1, std::min((desktop.w - 64) / 640, (desktop.h - 96) / 480));
            w = 640 * scale;
            h = 480 * scale;
        }
        window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   flags | SDL_WINDOW_RESIZABLE);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        // The fallback does without hardware and without the request for vertical sync, so present
        // may then return without waiting for the display.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            error = SDL_GetError();
            // window_ has to be null again here: the check at the top of open_window would
            // otherwise report success on the next call although there is no renderer.
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            return false;
        }
        // SDL reads this hint when a texture is created, so it has to be set before the first
        // present makes one. Nearest sampling keeps the enlarged pixels sharp.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // Paints the window black at once, so it shows no undefined contents until the first flip
        // arrives.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
        return true;
    }

    // Goes from the dependent object to its owner: destroying the renderer also frees its
    // textures, so a texture destroyed after it would be freed twice. The pointers are cleared so
    // that the destructor may call this again after an explicit close, and so that open_window can
    // start afresh.
    void close_window() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
    }

    // Empties SDL's event queue without waiting and turns what the game cares about into queued
    // messages. Key state changes only here, so it is as fresh as the last call.
    void pump() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    queue_message({msg::close, 0, 0});
                    break;
                case SDL_WINDOWEVENT:
                    // The second field carries the focus: 1 when the window gains it, 0 when it
                    // loses it.
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                        queue_message({msg::activate_app, 1, 0});
                    else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                        queue_message({msg::activate_app, 0, 0});
                    else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                        queue_message({msg::close, 0, 0});
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    bool down = e.type == SDL_KEYDOWN;
                    SDL_Keycode key = e.key.keysym.sym;
                    if (down && (key == SDLK_RETURN || key == SDLK_KP_ENTER) &&
                        (e.key.keysym.mod & KMOD_ALT)) {
                        // Auto-repeat is ignored, so holding Alt+Enter switches the mode once and
                        // does not flicker between the two. The break that follows skips both the
                        // key state and the message for this press.
                        if (!e.key.repeat) toggle_fullscreen();
                        break;  // Alt+Enter belongs to the window, not the game
                    }
                    int code = vk_from_sdl(key);
                    if (!code) break;
                    // The state is set before the message is queued, so code that handles the
                    // message finds the key state already matching it.
                    set_key_state(code, down);
                    bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                    // With Alt held the key goes out under the system-key message ids, so a
                    // handler that looks only for keydown does not see Alt combinations.
                    uint32_t id = down ? (alt ? msg::syskeydown : msg::keydown)
                                       : (alt ? msg::syskeyup : msg::keyup);
                    // Bit 30 of the last field marks an auto-repeat. Holding the A key first sends
                    // 'A' with 0, then 'A' with 1 << 30 for each repeat, which lets a handler
                    // react to the first press alone.
                    queue_message({id, static_cast<uintptr_t>(code), e.key.repeat ? 1 << 30 : 0});
                    break;
                }
                default:
                    break;
            }
        }
    }

    // Expects tightly packed rows of 32-bit pixels. Without an open window it does nothing.
    void present(const uint32_t* rgb, uint32_t width, uint32_t height) override {
        if (!renderer_) return;
        // The texture is kept from flip to flip and remade only when the picture size changes, for
        // example when the game switches its display mode.
        if (!texture_ || tex_w_ != width || tex_h_ != height) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                         static_cast<int>(width), static_cast<int>(height));
            // The size is recorded even if the creation failed. The null texture_ alone makes the
            // next call try again.
            tex_w_ = width;
            tex_h_ = height;
            // SDL scales and centres this logical size in the window. A 640x480 picture on a
            // 1920x1080 screen is scaled by 2.25 to 1440x1080, which leaves a bar of 240 pixels on
            // each side.
            SDL_RenderSetLogicalSize(renderer_, static_cast<int>(width), static_cast<int>(height));
            if (!texture_) return;
        }
        SDL_UpdateTexture(texture_, nullptr, rgb, static_cast<int>(width * 4));
        // The picture does not cover the bars, so the whole target is cleared to black each time;
        // otherwise stale contents could show there.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    void set_cursor_visible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

private:
    void toggle_fullscreen() {
        if (!window_) return;
        // SDL_WINDOW_FULLSCREEN_DESKTOP includes the bit of SDL_WINDOW_FULLSCREEN, so this test is
        // true for either kind of full screen.
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    // The start-up choice, read by open_window. toggle_fullscreen leaves it alone, so a window
    // that is closed and opened again starts in the configured mode.
    bool windowed_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    uint32_t tex_w_ = 0, tex_h_ = 0;
};

}  // namespace

// Only the subsystems are started here; the window waits for open_window. On failure `error` gets
// a full sentence that also tells the player how to run without a display.
std::unique_ptr<Backend> make_sdl_backend(const Config& config, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display available (") + SDL_GetError() +
                "); run with --headless to play without a window";
        return nullptr;
    }
    return std::make_unique<SdlBackend>(config);
}

}  // namespace platform
