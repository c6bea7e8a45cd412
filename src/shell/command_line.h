// The command line: every option of the game, parsed once at start.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct Command_Line {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool window = false;
    std::string data_dir;               // empty: search the usual places
    uint32_t fixed_clock_ms = 0;        // 0: real clock
    uint64_t frames = 0;                // 0: no limit
    std::string keys_file;
    std::vector<platform::Screenshot> screenshots;
    std::string trace_file;
    int event_item = 0;                 // 0: start in the menu
    int racer_kind = 0;
    bool software_3d = false;
    int render_threads = 0;             // 0: the machine's cores, at most 4
    bool no_sound = false;
    bool no_joystick = false;
    bool control_stdio = false;
};

// Parses argv. False with a one-line reason in `error` on a bad option.
bool Parse_Command_Line(int argc, const char* const* argv, Command_Line& out, std::string& error);

// The --help text.
const char* Usage_Text();
