// Scripted input, the per-frame trace and the lockstep remote control: what
// the command line's --keys, --trace, --control and --frames do at each flip.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Key_Event {
    uint32_t time_ms;  // game-clock milliseconds since the program started
    enum Kind { DOWN, UP, TAP } kind;
    int key;           // virtual-key code
};

// Parses a key script ("MS down|up|tap KEY" per line; '#' starts a comment).
// False with "line N: reason" in `error` on a bad line.
bool Parse_Key_Script(const std::string& text, std::vector<Key_Event>& out, std::string& error);

// Applies one remote-control line ("down KEY", "up KEY", "tap KEY", "next").
// Returns 1 for "next", 0 for an applied key, -1 (with `error`) for a bad line.
int Apply_Control_Line(const std::string& line, std::string& error);

// The trace line of the current state, without the line end.
std::string Trace_Line(uint64_t flip);

struct Harness_Setup {
    std::vector<Key_Event> keys;
    FILE* trace = nullptr;        // owned by the harness once installed
    bool control_stdio = false;
    uint64_t frame_limit = 0;     // 0: none
};

// Installs the flip listener that drives all of the above.
void Install_Harness(Harness_Setup setup);

// Closes the trace file and drops the listener.
void Remove_Harness();

// The game clock at program start; trace times count from it.
extern uint32_t Harness_Start_Time;
