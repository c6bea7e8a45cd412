/*
 * Turns the program's arguments into a Command_Line and holds the help text that describes them.
 * The parser walks the arguments once, left to right, and writes each option straight into the
 * caller's structure, so a field whose option is absent keeps the value the caller gave it.
 * Options with a value fetch it through one local helper, and numbers are then checked by
 * Parse_Number. The first bad argument stops the walk with false and a message, leaving the fields
 * set before it as they are. Nothing is printed here and the program is not ended; that is left to
 * the caller.
 */
#include "shell/command_line.h"

#include <charconv>
#include <cstring>

namespace {

// Accepts only a plain decimal number that fills the whole text and is at most max. Null, empty
// text, signs, spaces and trailing characters such as "12x" all fail, and so does a number too big
// for 64 bits. Zero passes, so callers that don't want it test for it themselves. On failure out
// may already have been changed: "9" with a max of 8 returns false but leaves 9 there.
bool Parse_Number(const char* text, uint64_t max, uint64_t& out) {
    if (!text || !*text) return false;
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && p == end && out <= max;
}

}  // namespace

// The option texts are the README's command-line table, word for word, as
// is the manual page (dist/kelvara.6.in); tests/e2e/documentation_test.cpp
// holds the three together.
const char* Usage_Text() {
    // The ranges printed here (1-6 for events, 0-2 for racers, 1-8 for threads) are separate
    // literals in Parse_Command_Line, so a change to one must be made in both places.
    return "Usage: kelvara [options]\n"
           "A winter-sports racing game. With no options it plays full screen.\n"
           "\n"
           "  --window                  a window instead of full screen (Alt+Enter toggles\n"
           "                            either way)\n"
           "  --headless                no window and no sound device\n"
           "  --data DIR                the data folder (else $KELVARA_DATA, then data/ or\n"
           "                            ../share/kelvara/ beside the program)\n"
           "  --fixed-clock MS          deterministic clock: the game time moves MS\n"
           "                            milliseconds per frame\n"
           "  --frames N                end normally after N frames\n"
           "  --keys FILE               scripted keys: lines 'MS down|up|tap KEY', MS in\n"
           "                            game-clock milliseconds since the start, KEY a\n"
           "                            virtual-key name without 'VK_' (RETURN, ESCAPE,\n"
           "                            SPACE, LEFT, UP, RIGHT, DOWN, CONTROL, NUMPAD4, Y,\n"
           "                            N, S, ...); '#' starts a comment\n"
           "  --screenshot N:FILE.png   save the picture of frame N (repeatable)\n"
           "  --trace FILE              one JSON line of game state per frame (t, flip,\n"
           "                            Game_Mode, Menu_Page, Mode_Phase, Menu_Item,\n"
           "                            Frame_Step, ...)\n"
           "  --control stdio           lockstep remote control: each frame the game writes\n"
           "                            its trace line to standard output, then reads\n"
           "                            'down KEY', 'up KEY', 'tap KEY' lines until 'next';\n"
           "                            end of input ends the game\n"
           "  --event ITEM, --racer KIND\n"
           "                            skip the menu: race event item ITEM (1-6) with\n"
           "                            racer KIND (0 skier, 1 snowboarder, 2 sled)\n"
           "  --software-3d             play as on a machine without a 3D accelerator\n"
           "  --render-threads N        draw each frame with N threads (1-8; default one per\n"
           "                            core, at most 4); the pictures are the same\n"
           "  --no-sound, --no-joystick\n"
           "                            play as if the device were absent\n"
           "  --help, --version         print these options, or the version, and exit\n";
}

// Starts at 1 because argv[0] is the program's name. When an option is given twice the later value
// replaces the earlier one, except for screenshots, which add up.
bool Parse_Command_Line(int argc, const char* const* argv, Command_Line& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        std::string value;
        bool has_value = false;
        // Splits at the first '=' only, so "--keys=a=b.txt" gives the option "--keys" and the
        // value "a=b.txt". The rfind from position 0 is a test for the "--" prefix.
        if (auto eq = opt.find('='); opt.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = opt.substr(eq + 1);
            opt = opt.substr(0, eq);
            has_value = true;
        }
        // Makes sure value is filled, either from the text after '=' or from the next argument.
        // Taking the next argument advances i, so the loop does not then read it as an option. The
        // flag is used rather than a test for empty text because "--data=" does give a value, an
        // empty one, and must not swallow the argument after it.
        auto need = [&](const char* what) -> bool {
            if (has_value) return true;
            if (i + 1 >= argc) {
                error = opt + " needs " + what;
                return false;
            }
            value = argv[++i];
            return true;
        };
        uint64_t n = 0;
        // Only sets a flag and goes on, so a bad option later on the line still makes the parse
        // fail.
        if (opt == "--help" || opt == "-h") {
            out.help = true;
        } else if (opt == "--version") {
            out.version = true;
        } else if (opt == "--headless") {
            out.headless = true;
        } else if (opt == "--window") {
            out.window = true;
        } else if (opt == "--software-3d") {
            out.software_3d = true;
        } else if (opt == "--no-sound") {
            out.no_sound = true;
        } else if (opt == "--no-joystick") {
            out.no_joystick = true;
        } else if (opt == "--data") {
            if (!need("a folder")) return false;
            out.data_dir = value;
        } else if (opt == "--fixed-clock") {
            if (!need("milliseconds per frame")) return false;
            // Parse_Number enforces the upper limit and the second test the lower: 10000 passes, 0
            // and 10001 do not. The limit also makes the cast to 32 bits lossless.
            if (!Parse_Number(value.c_str(), 10000, n) || n == 0) {
                error = "--fixed-clock needs a number of milliseconds from 1 to 10000, not '" + value + "'";
                return false;
            }
            out.fixed_clock_ms = static_cast<uint32_t>(n);
        } else if (opt == "--frames") {
            if (!need("a number of frames")) return false;
            // With this maximum the only upper limit is what 64 bits can hold; a larger number
            // fails inside from_chars.
            if (!Parse_Number(value.c_str(), UINT64_MAX, n) || n == 0) {
                error = "--frames needs a positive number, not '" + value + "'";
                return false;
            }
            out.frames = n;
        } else if (opt == "--keys") {
            if (!need("a file")) return false;
            out.keys_file = value;
        } else if (opt == "--trace") {
            if (!need("a file")) return false;
            out.trace_file = value;
        } else if (opt == "--screenshot") {
            if (!need("N:FILE.png")) return false;
            // The first colon separates the two parts, so the file name may hold colons of its
            // own: "3:C:\a.png" is frame 3 and file "C:\a.png".
            auto colon = value.find(':');
            // The missing colon must be tested first, since the later tests use its position. "5:"
            // fails for want of a file name, and ":a.png" because its number is empty.
            if (colon == std::string::npos || colon + 1 >= value.size() ||
                !Parse_Number(value.substr(0, colon).c_str(), UINT64_MAX, n) || n == 0) {
                error = "--screenshot needs N:FILE.png with N a frame number from 1, not '" + value + "'";
                return false;
            }
            // Kept in the order given, with no check for two entries naming the same frame.
            out.screenshots.push_back({n, value.substr(colon + 1)});
        } else if (opt == "--render-threads") {
            if (!need("a number of threads")) return false;
            if (!Parse_Number(value.c_str(), 8, n) || n == 0) {
                error = "--render-threads needs a number of threads from 1 to 8, not '" + value + "'";
                return false;
            }
            out.render_threads = static_cast<int>(n);
        } else if (opt == "--event") {
            if (!need("an event item")) return false;
            if (!Parse_Number(value.c_str(), 6, n) || n < 1) {
                error = "--event needs an event item from 1 to 6, not '" + value + "'";
                return false;
            }
            out.event_item = static_cast<int>(n);
        } else if (opt == "--racer") {
            if (!need("a racer kind")) return false;
            // No test for zero here, unlike the other numeric options, because 0 is a valid kind.
            if (!Parse_Number(value.c_str(), 2, n)) {
                error = "--racer needs 0 (skier), 1 (snowboarder) or 2 (sled), not '" + value + "'";
                return false;
            }
            out.racer_kind = static_cast<int>(n);
        } else if (opt == "--control") {
            if (!need("stdio")) return false;
            if (value != "stdio") {
                error = "--control only knows 'stdio', not '" + value + "'";
                return false;
            }
            out.control_stdio = true;
        } else {
            // Quotes argv[i] rather than opt so that the message shows the argument as typed, with
            // any "=value" part. Arguments without dashes end up here too, as no option takes
            // them.
            error = "unknown option '" + std::string(argv[i]) + "' (see --help)";
            return false;
        }
    }
    // Also reached with no arguments at all, leaving out untouched. Options are not checked
    // against each other: "--event" without "--racer" is accepted.
    return true;
}
