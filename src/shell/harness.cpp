/*
 * Drives the game from outside through a listener called at each flip. Install_Harness stores the
 * setup and registers On_Flip, which injects the script keys that have come due, writes one JSON
 * line of game state to the trace, and under remote control sends the same line to standard output
 * and then blocks on standard input until "next" arrives. The two parsers share the key words, and
 * both routes press keys through Apply_Key. Harness_Start_Time has to be set before the first
 * flip, since script and trace times count from it.
 */
#include "shell/harness.h"

#include <algorithm>
#include <cinttypes>
#include <iostream>
#include <sstream>

#include "dynamics/dynamics.h"
#include "menu/menu.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "race/race.h"
#include "shell/shell.h"

uint32_t Harness_Start_Time;

namespace {

Harness_Setup g_setup;
// Index of the first script key not yet applied; it only moves forward, which relies on the keys
// being sorted by time.
size_t g_next_key = 0;
// Keys tapped during the last flip and still held down.
std::vector<int> g_taps_to_release;
// Set at the end of standard input, so flips that come before the program closes neither print nor
// read control lines.
bool g_input_closed = false;

// Leaves `kind` untouched for an unknown word, so callers must test the result before using it.
bool Parse_Kind(const std::string& word, Key_Event::Kind& kind) {
    if (word == "down") kind = Key_Event::DOWN;
    else if (word == "up") kind = Key_Event::UP;
    else if (word == "tap") kind = Key_Event::TAP;
    else return false;
    return true;
}

void Apply_Key(Key_Event::Kind kind, int key) {
    if (kind == Key_Event::UP) {
        platform::inject_key(key, false);
        return;
    }
    platform::inject_key(key, true);
    // A tap is held for one frame so that key polling sees it too.
    if (kind == Key_Event::TAP) g_taps_to_release.push_back(key);
}

void Release_Taps() {
    for (int key : g_taps_to_release) platform::inject_key(key, false);
    g_taps_to_release.clear();
}

// Posts a close message instead of exiting, so the current flip finishes and the program ends
// through the message loop.
void End_Program() { platform::post_message(platform::msg::close); }

void On_Flip(uint64_t flip) {
    // Old taps go up before new keys go down; the other way round, a tap made in this flip would
    // be released at once.
    Release_Taps();
    const uint32_t now = platform::time_get_time() - Harness_Start_Time;
    // Keys that fell due between two flips are applied together: with flips at 96 and 112 ms, keys
    // timed 100 and 110 both go in at 112.
    while (g_next_key < g_setup.keys.size() && g_setup.keys[g_next_key].time_ms <= now) {
        const Key_Event& e = g_setup.keys[g_next_key++];
        Apply_Key(e.kind, e.key);
    }
    const bool control = g_setup.control_stdio && !g_input_closed;
    const std::string line = g_setup.trace || control ? Trace_Line(flip) : std::string();
    if (g_setup.trace) std::fprintf(g_setup.trace, "%s\n", line.c_str());
    if (control) {
        // The controller waits for this line before it answers; without the flush both sides could
        // wait on each other forever.
        std::cout << line << '\n' << std::flush;
        std::string input, error;
        for (;;) {
            if (!std::getline(std::cin, input)) {
                g_input_closed = true;  // the controller is done: end normally
                End_Program();
                break;
            }
            // Only "next" lets the frame go on. Key lines and blank lines return 0 and a bad line
            // is reported, and in each case the loop reads another line.
            int r = Apply_Control_Line(input, error);
            if (r == 1) break;
            if (r < 0) std::fprintf(stderr, "kelvara: control: %s\n", error.c_str());
        }
    }
    if (g_setup.frame_limit && flip == g_setup.frame_limit) End_Program();
}

}  // namespace

// Keys are appended as their lines are parsed, so after a failure `out` still holds those of the
// earlier lines, unsorted.
bool Parse_Key_Script(const std::string& text, std::vector<Key_Event>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string time_word, kind_word, key_word, extra;
        if (!(words >> time_word)) continue;  // blank line
        Key_Event e{};
        char* end = nullptr;
        unsigned long t = std::strtoul(time_word.c_str(), &end, 10);
        // The whole word must be digits: "12x" stops at the x. A minus sign is refused separately
        // because strtoul accepts it and wraps the value round to a large one.
        if (*end != '\0' || time_word[0] == '-' || t > UINT32_MAX) {
            error = "line " + std::to_string(number) + ": '" + time_word + "' is not a time in milliseconds";
            return false;
        }
        if (!(words >> kind_word) || !Parse_Kind(kind_word, e.kind)) {
            error = "line " + std::to_string(number) + ": expected down, up or tap";
            return false;
        }
        if (!(words >> key_word) || (e.key = platform::key_from_name(key_word)) < 0) {
            error = "line " + std::to_string(number) + ": unknown key '" + key_word + "'";
            return false;
        }
        if (words >> extra) {
            error = "line " + std::to_string(number) + ": unexpected '" + extra + "'";
            return false;
        }
        e.time_ms = static_cast<uint32_t>(t);
        out.push_back(e);
    }
    // The stable sort keeps script order among equal times, so a down and an up of one key at the
    // same millisecond stay in that order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Key_Event& a, const Key_Event& b) { return a.time_ms < b.time_ms; });
    return true;
}

int Apply_Control_Line(const std::string& line, std::string& error) {
    std::istringstream words(line);
    std::string verb, key_word;
    if (!(words >> verb)) return 0;  // an empty line changes nothing
    if (verb == "next") return 1;
    Key_Event::Kind kind;
    if (!Parse_Kind(verb, kind)) {
        error = "expected down, up, tap or next, not '" + verb + "'";
        return -1;
    }
    int key = -1;
    if (!(words >> key_word) || (key = platform::key_from_name(key_word)) < 0) {
        error = "unknown key '" + key_word + "'";
        return -1;
    }
    Apply_Key(kind, key);
    return 0;
}

// Builds one JSON object in pieces, because the racer lists vary in length and the whole need not
// fit in `buf`. The first piece opens the brace and the last closes it, so a new field has to go
// between them with its own leading comma.
std::string Trace_Line(uint64_t flip) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"t\":%" PRIu32 ",\"flip\":%" PRIu64
                  ",\"Game_Mode\":%d,\"Menu_Page\":%d,\"Mode_Phase\":%d,\"Menu_Item\":%d"
                  ",\"App_Active\":%d,\"Frame_Step\":%.6f,\"Race_Frame_Count\":%d",
                  platform::time_get_time() - Harness_Start_Time, flip, Game_Mode, Menu_Page, Mode_Phase,
                  Menu_Item, App_Active, Frame_Step, Race_Frame_Count);
    std::string line = buf;
    const Player_Racer_State& p = Player_Racer;
    // Clock values are flattened to milliseconds: 1 minute and 23456 milliseconds print as 83456.
    std::snprintf(buf, sizeof buf,
                  ",\"pos\":[%.3f,%.3f,%.3f],\"heading\":%d,\"speed\":%.4f,\"eff_speed\":%.4f"
                  ",\"airborne\":%d,\"Race_Time\":%d,\"Time_Left\":%d,\"Finish_Time\":%d",
                  p.pos_x, p.pos_y, p.pos_z, p.heading, p.speed, p.eff_speed, p.airborne,
                  Race_Time.minutes * 60000 + Race_Time.milliseconds,
                  Time_Left.minutes * 60000 + Time_Left.milliseconds, Finish_Time);
    line += buf;
    // slalom gates passed and missed so far
    int32_t gates_passed = 0, gates_missed = 0;
    for (int g = 0; g < 38; ++g) gates_passed += p.gate_passed[g], gates_missed += p.gate_missed[g];
    std::snprintf(buf, sizeof buf, ",\"gates\":[%d,%d]", gates_passed, gates_missed);
    line += buf;
    line += ",\"ai\":[";
    // The clamp keeps the loop inside AI_Racers whatever the option holds. The "ai" list therefore
    // varies in length, while "Finish_Times" below has AI_RACER_CAPACITY entries every time.
    const int32_t racers = std::clamp(Game_Options.racer_count, 0, AI_RACER_CAPACITY);
    for (int32_t k = 0; k < racers; ++k) {
        const AI_Racer& a = AI_Racers[k];
        std::snprintf(buf, sizeof buf, "%s[%.3f,%.3f,%.3f]", k ? "," : "", a.pos[0], a.pos[1], a.pos[2]);
        line += buf;
    }
    line += "],\"Finish_Times\":[";
    for (int32_t k = 0; k < AI_RACER_CAPACITY; ++k) {
        std::snprintf(buf, sizeof buf, "%s%d", k ? "," : "", Finish_Times[k]);
        line += buf;
    }
    const Options_Record& o = Game_Options;
    std::snprintf(buf, sizeof buf,
                  "],\"Placing\":%d,\"Demo_Mode\":%d,\"Racer_Kind\":%d"
                  ",\"Game_Options\":[%d,%d,%d,%d,%d,%d,%d,%d,%d,%d],\"Dark_Course\":%d,\"Sounds_Muted\":%d}",
                  Placing, Demo_Mode, Racer_Kind, o.screen_size, o.view_distance, o.racer_count, o.software_3d,
                  o.detail_level, o.keyboard_control, o.sky_model, o.fog_level, o.dark_fog, o.game_speed, Dark_Course,
                  Sounds_Muted);
    line += buf;
    return line;
}

void Install_Harness(Harness_Setup setup) {
    g_setup = std::move(setup);
    g_next_key = 0;
    g_taps_to_release.clear();
    g_input_closed = false;
    // Registered last, so the first flip already finds the new setup and cleared counters.
    platform::set_flip_listener(On_Flip);
}

void Remove_Harness() {
    // The listener goes first so that no flip can write to the closed trace. Resetting the setup
    // then clears the file pointer, and a second call closes nothing.
    platform::set_flip_listener(nullptr);
    if (g_setup.trace) std::fclose(g_setup.trace);
    g_setup = Harness_Setup{};
}
