/*
 * Takes the program from its arguments to a finished run. Kelvara_Main parses the options, reads
 * the key script, enters the data folder, starts the platform, installs the harness and runs the
 * game, then releases the game's objects, the harness and the platform in that order. Paths given
 * for the key script, screenshots and trace are dealt with before the folder changes, while the
 * game's own relative paths depend on that change.
 */
#include "shell/entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "menu/menu.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "scene/viewport.h"
#include "shell/command_line.h"
#include "shell/harness.h"
#include "shell/platform_objects.h"
#include "shell/shell.h"

namespace {

// Search permission (X_OK) is required because chdir into the folder would fail without it.
bool Usable_Folder(const std::string& dir) {
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(dir.c_str(), R_OK | X_OK) == 0;
}

std::string Executable_Dir(const char* argv0) {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length. If it
    // fails, argv0 stands in; a name without a slash gives the current folder.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(argv0 ? argv0 : "");
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool Read_File(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

// A folder that was named but is unusable is an error, with no fall back to the next place, so a
// mistyped option cannot start the game on other data. An empty KELVARA_DATA counts as unset.
std::string Find_Data_Folder(const std::string& from_command_line, const std::string& executable_dir,
                             std::string& error) {
    if (!from_command_line.empty()) {
        if (Usable_Folder(from_command_line)) return from_command_line;
        error = "the data folder '" + from_command_line + "' does not exist or cannot be read";
        return {};
    }
    if (const char* env = std::getenv("KELVARA_DATA"); env && *env) {
        if (Usable_Folder(env)) return env;
        error = std::string("the data folder '") + env + "' (from KELVARA_DATA) does not exist or cannot be read";
        return {};
    }
    for (const std::string& candidate : {executable_dir + "/data", executable_dir + "/../share/kelvara"}) {
        if (Usable_Folder(candidate)) return candidate;
    }
    error = "no data folder found (looked for " + executable_dir + "/data and " + executable_dir +
            "/../share/kelvara); give one with --data DIR";
    return {};
}

// Exit status 2 means a bad option, file or data folder, and 1 a platform that did not start;
// after that the status is Run_Game's.
int Kelvara_Main(int argc, const char* const* argv) {
    Command_Line cl;
    std::string error;
    if (!Parse_Command_Line(argc, argv, cl, error)) {
        std::fprintf(stderr, "kelvara: %s\n", error.c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(Usage_Text(), stdout);
        return 0;
    }
    if (cl.version) {
        std::puts("kelvara " KELVARA_VERSION);
        return 0;
    }

    std::vector<Key_Event> keys;
    if (!cl.keys_file.empty()) {
        std::string text;
        if (!Read_File(cl.keys_file, text)) {
            std::fprintf(stderr, "kelvara: cannot read the key script '%s'\n", cl.keys_file.c_str());
            return 2;
        }
        if (!Parse_Key_Script(text, keys, error)) {
            std::fprintf(stderr, "kelvara: key script '%s': %s\n", cl.keys_file.c_str(), error.c_str());
            return 2;
        }
    }

    // Screenshots and traces go where the player asked, relative to where the
    // game was started, not to the data folder it runs in.
    char cwd[PATH_MAX];
    std::string start_dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
    // Started in /games, the path shots/a.png becomes /games/shots/a.png; absolute and empty paths
    // pass through unchanged.
    auto from_start = [&](const std::string& p) { return p.empty() || p[0] == '/' ? p : start_dir + "/" + p; };
    for (auto& s : cl.screenshots) s.path = from_start(s.path);

    FILE* trace = nullptr;
    if (!cl.trace_file.empty()) {
        trace = std::fopen(from_start(cl.trace_file).c_str(), "w");
        if (!trace) {
            std::fprintf(stderr, "kelvara: cannot write the trace file '%s'\n", cl.trace_file.c_str());
            return 2;
        }
    }

    std::string data = Find_Data_Folder(cl.data_dir, Executable_Dir(argc > 0 ? argv[0] : nullptr), error);
    if (data.empty() || chdir(data.c_str()) != 0) {
        // Find_Data_Folder leaves error alone on success, so an empty error here means that chdir
        // failed.
        std::fprintf(stderr, "kelvara: %s\n", error.empty() ? "cannot enter the data folder" : error.c_str());
        if (trace) std::fclose(trace);
        return 2;
    }

    platform::Config pc;
    pc.headless = cl.headless;
    pc.windowed = cl.window;
    pc.fixed_clock_ms = cl.fixed_clock_ms;
    pc.no_sound = cl.no_sound;
    pc.no_joystick = cl.no_joystick;
    pc.software_3d = cl.software_3d;
    if (cl.render_threads > 0) scene::set_render_threads(cl.render_threads);
    pc.screenshots = cl.screenshots;
    // The name is relative to the data folder, so this test must come after chdir.
    pc.font_dir = Usable_Folder("fonts") ? "fonts" : "/usr/share/fonts/truetype/dejavu";
    if (!platform::init(pc, error)) {
        std::fprintf(stderr, "kelvara: %s\n", error.c_str());
        if (trace) std::fclose(trace);
        return 1;
    }

    Harness_Start_Time = platform::time_get_time();
    // The trace file is handed to the harness here; the fclose calls above cover only the failures
    // before this point.
    Install_Harness({std::move(keys), trace, cl.control_stdio, cl.frames});
    if (cl.event_item) Set_Command_Line_Event(cl.event_item, cl.racer_kind);

    // The status is kept rather than returned at once, so that a failed run goes through the same
    // clean-up.
    int status = Run_Game();

    // A failed menu or screen step ends the game without closing the window:
    // release whatever is still open before the platform goes away.
    Release_All();
    Remove_Harness();
    platform::shutdown();
    return status;
}
