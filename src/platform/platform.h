// Start-up and configuration of the platform stand-ins.
//
// The game chooses a backend once: SDL (a real window, keyboard, audio device,
// joystick) or null (no window, no audio device; for tests, CI and benchmarks).
// Everything the command line asks of the platform arrives here.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct Screenshot {
    uint64_t flip = 0;      // 1-based number of the presented flip
    std::string path;       // PNG file
};

struct Config {
    bool headless = false;       // null backend
    bool windowed = false;       // a window instead of full screen
    uint32_t fixed_clock_ms = 0; // 0: real clock
    bool no_sound = false;
    bool no_joystick = false;
    bool software_3d = false;    // the display offers no 3D hardware
    std::string font_dir;        // folder of the DejaVu font files
    std::vector<Screenshot> screenshots;
};

// Starts the backend. False, with the reason in `error`, when it cannot.
bool init(const Config& config, std::string& error);
void shutdown();

const Config& config();
bool headless();

// Called after every presented flip with the flip's 1-based number.
void set_flip_listener(std::function<void(uint64_t)> listener);
uint64_t flip_count();

// Shows `rgb` (0x00RRGGBB, width x height) in the window; counts the flip,
// writes the screenshots asked for this flip, advances a fixed clock and calls
// the flip listener. The display objects call this on every flip.
void present(const uint32_t* rgb, uint32_t width, uint32_t height);

// Shows `rgb` again without counting a flip.
void redisplay(const uint32_t* rgb, uint32_t width, uint32_t height);

// Writes width x height 0x00RRGGBB pixels as a PNG. False on failure.
bool write_png(const std::string& path, const uint32_t* rgb, uint32_t width, uint32_t height);

}  // namespace platform
