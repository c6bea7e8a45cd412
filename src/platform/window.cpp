/*
 * Keeps the single game window's state and carries messages to its procedure. A class must be
 * registered before create_window succeeds; after that the game loops over peek_message and
 * dispatch_message. Posted and injected messages wait in one first-in, first-out queue, while
 * send_message and destroy_window call the procedure directly. All of it works on one static
 * WindowState without a lock.
 */
#include "platform/window.h"

#include <array>
#include <cstdio>
#include <deque>
#include <string>

#include "platform/backend.h"
#include "platform/fault.h"

namespace platform {
namespace {

struct WindowState {
    bool class_registered = false;
    std::string class_name;
    WindowProc proc = nullptr;
    bool exists = false;
    bool destroying = false;
    std::deque<Message> queue;
    // Indexed by virtual-key code; code 0 is refused by the functions that read or write it.
    std::array<bool, 256> keys{};
    int cursor_count = 0;
};

WindowState& state() {
    static WindowState s;
    return s;
}

}  // namespace

void queue_message(const Message& m) { state().queue.push_back(m); }

void set_key_state(int vk_code, bool down) {
    if (vk_code > 0 && vk_code < 256) state().keys[vk_code] = down;
}

// The name is copied, so the caller's string need not outlive the call.
bool register_window_class(const WindowClass& wc) {
    auto& s = state();
    if (check_fault("window.register_class") != ok) return false;
    if (!wc.name || !wc.proc || s.class_registered) return false;
    s.class_registered = true;
    s.class_name = wc.name;
    s.proc = wc.proc;
    return true;
}

void unregister_window_class() {
    auto& s = state();
    s.class_registered = false;
    s.class_name.clear();
    s.proc = nullptr;
    s.exists = false;
}

bool create_window(const char* class_name, const char* title) {
    auto& s = state();
    if (check_fault("window.create") != ok) return false;
    if (!s.class_registered || !class_name || s.class_name != class_name) return false;
    std::string error;
    if (!backend()->open_window(title, error)) {
        std::fprintf(stderr, "kelvara: cannot open the game window: %s\n", error.c_str());
        return false;
    }
    // Set before the create message, so the procedure can already send itself messages while
    // handling it. The activation is queued afterwards, behind whatever the procedure posts.
    s.exists = true;
    s.proc(msg::create, 0, 0);
    // A new window shown in front is the active application.
    queue_message({msg::activate_app, 1, 0});
    return true;
}

bool window_exists() { return state().exists; }

void destroy_window() {
    auto& s = state();
    // `destroying` stops a second round when the procedure itself calls destroy_window while
    // handling the destroy message.
    if (!s.exists || s.destroying) return;
    s.destroying = true;
    // The window still counts as existing here, so messages sent from the handler are delivered.
    s.proc(msg::destroy, 0, 0);
    backend()->close_window();
    s.exists = false;
    s.destroying = false;
}

bool peek_message(Message& out) {
    auto& s = state();
    // Pumped first so that events that have just arrived can be returned by this same call.
    backend()->pump();
    if (s.queue.empty()) return false;
    out = s.queue.front();
    s.queue.pop_front();
    return true;
}

void translate_message(const Message&) {}

intptr_t dispatch_message(const Message& m) {
    auto& s = state();
    // Messages still queued when the window goes are dropped here.
    if (!s.exists || !s.proc) return 0;
    return s.proc(m.id, m.wparam, m.lparam);
}

intptr_t send_message(uint32_t id, uintptr_t wparam, intptr_t lparam) {
    return dispatch_message(Message{id, wparam, lparam});
}

void post_message(uint32_t id, uintptr_t wparam, intptr_t lparam) { queue_message({id, wparam, lparam}); }

void post_quit_message(int exit_code) {
    // Quit waits its turn behind messages already queued, with the exit code in wparam.
    queue_message({msg::quit, static_cast<uintptr_t>(exit_code), 0});
}

intptr_t default_window_proc(uint32_t id, uintptr_t wparam, intptr_t) {
    if (id == msg::close) {
        destroy_window();
    } else if (id == msg::syscommand && (wparam & 0xFFF0) == sc_close) {
        post_message(msg::close);
    }
    return 0;
}

int show_cursor(bool show) {
    auto& s = state();
    // Calls must balance: two hides from 0 give -2, and the cursor returns only after two shows.
    s.cursor_count += show ? 1 : -1;
    backend()->set_cursor_visible(s.cursor_count >= 0);
    return s.cursor_count;
}

int16_t get_async_key_state(int vk_code) {
    if (vk_code <= 0 || vk_code >= 256) return 0;
    // As a signed 16-bit value 0x8000 is negative, so a test for less than zero works as well as
    // the bit test.
    return state().keys[vk_code] ? static_cast<int16_t>(0x8000) : 0;
}

void inject_key(int vk_code, bool down) {
    // Checked here too, since set_key_state would ignore a bad code but the message would still be
    // queued.
    if (vk_code <= 0 || vk_code >= 256) return;
    set_key_state(vk_code, down);
    queue_message({down ? msg::keydown : msg::keyup, static_cast<uintptr_t>(vk_code), 0});
}

void inject_activation(bool active) { queue_message({msg::activate_app, active ? 1u : 0u, 0}); }

// The window and its registered class stay as they are.
void reset_input_state() {
    auto& s = state();
    s.queue.clear();
    s.keys.fill(false);
    s.cursor_count = 0;
}

}  // namespace platform
