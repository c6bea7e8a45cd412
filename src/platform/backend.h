// Local to src/platform: what a backend provides to the stand-ins.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/window.h"

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool open_window(const char* title, std::string& error) = 0;
    virtual void close_window() = 0;
    // Moves pending events into the message queue (queue_message) and key state.
    virtual void pump() = 0;
    virtual void present(const uint32_t* rgb, uint32_t width, uint32_t height) = 0;
    virtual void set_cursor_visible(bool visible) = 0;
};

std::unique_ptr<Backend> make_sdl_backend(const Config& config, std::string& error);
std::unique_ptr<Backend> make_null_backend();

Backend* backend();

// Called by backends: queue a message, and keep the key state.
void queue_message(const Message& m);
void set_key_state(int vk_code, bool down);

}  // namespace platform
