// Window, message queue, cursor and key state: the stand-in for the windowing
// calls the game makes.
//
// There is one game window. The backend turns its events into message records
// with the classic message numbers and virtual-key codes; the game pumps them
// without blocking and hands each to its window procedure. Key state polling
// reads the same key vocabulary, whether the key came from the keyboard or
// from scripted input.
#pragma once
#include <cstdint>

namespace platform {

namespace msg {
constexpr uint32_t create = 0x0001;
constexpr uint32_t destroy = 0x0002;
constexpr uint32_t close = 0x0010;
constexpr uint32_t quit = 0x0012;
constexpr uint32_t activate_app = 0x001C;
constexpr uint32_t keydown = 0x0100;
constexpr uint32_t keyup = 0x0101;
constexpr uint32_t syskeydown = 0x0104;
constexpr uint32_t syskeyup = 0x0105;
constexpr uint32_t syscommand = 0x0112;
}  // namespace msg

// System command numbers carried in a syscommand message's wparam.
constexpr uintptr_t sc_keymenu = 0xF100;
constexpr uintptr_t sc_close = 0xF060;

struct Message {
    uint32_t id = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
};

using WindowProc = intptr_t (*)(uint32_t id, uintptr_t wparam, intptr_t lparam);

struct WindowClass {
    const char* name = nullptr;
    WindowProc proc = nullptr;
};

// Registers the one window class. False if the class has no name or procedure,
// or a class is registered already.
bool register_window_class(const WindowClass& wc);

// Forgets the registered class (tests start each case afresh with it).
void unregister_window_class();

// Creates the game window of the registered class with the given caption
// (full screen or a window, as the platform configuration says) and sends it
// the create message. False, with a line on standard error saying why, when
// there is no display or no class.
bool create_window(const char* class_name, const char* title);

bool window_exists();

// Destroys the game window: its procedure receives the destroy message at once
// (before this returns), then the backend window closes. Nothing when no window.
void destroy_window();

// Takes the next message off the queue without waiting (remove semantics).
// Pumps the backend's events first. False when the queue is empty.
bool peek_message(Message& out);

// Key messages produce no character messages in this game: nothing to do.
void translate_message(const Message& m);

// Hands the message to the window's procedure; returns its result (0 when no window).
intptr_t dispatch_message(const Message& m);

// Sends straight to the window procedure, bypassing the queue.
intptr_t send_message(uint32_t id, uintptr_t wparam = 0, intptr_t lparam = 0);

void post_message(uint32_t id, uintptr_t wparam = 0, intptr_t lparam = 0);
void post_quit_message(int exit_code);

// What the system does with a message the game does not keep for itself:
// close destroys the window, the close system command posts close.
intptr_t default_window_proc(uint32_t id, uintptr_t wparam, intptr_t lparam);

// Cursor display counter: show adds one, hide takes one; the cursor is
// visible while the counter is 0 or more. Returns the new counter.
int show_cursor(bool show);

// The high bit (0x8000) is set while the key is held down.
int16_t get_async_key_state(int vk_code);

// A key pressed or released from outside the keyboard (scripted input, remote
// control, tests): updates the key state and queues keydown/keyup.
void inject_key(int vk_code, bool down);

// The application gained or lost focus: queues the activation message.
void inject_activation(bool active);

// Clears the key state, the queue and the cursor counter (for tests).
void reset_input_state();

}  // namespace platform
