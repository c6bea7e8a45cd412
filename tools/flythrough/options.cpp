// The command line of kelvara-flythrough.
#include <cstdlib>
#include <filesystem>

#include "flythrough.h"

namespace fs = std::filesystem;

namespace {

void usage() {
    std::printf(
                 "usage: kelvara-flythrough --data DIR --course NAME [--out DIR] [--profile FILE] [--every UNITS]\n"
                 "                          [--path 1-4] [--size WxH] [--detail 0-2] [--kind 0-2] [--fog 0-3]\n");
}

// A whole number in [low, high], or false.
bool whole(const char* text, int32_t low, int32_t high, int32_t& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Rejects text with no digits, such as an empty value, and trailing text, such as "3x". The
    // range is tested on the long before narrowing, so a huge number cannot wrap into range, and
    // out keeps its old value on failure.
    if (end == text || *end != '\0' || v < low || v > high) return false;
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

// Options are handled left to right, so a repeated option takes its last value and --help ends
// parsing at once, before the required options are checked. Options not given keep the defaults
// already in o.
bool parse_fly_options(int argc, char** argv, FlyOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage();
            o.help = true;
            return false;
        }
        if (a.rfind("--", 0) != 0) {
            std::fprintf(stderr, "kelvara-flythrough: unexpected argument %s (see --help)\n", a.c_str());
            return false;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "kelvara-flythrough: %s needs a value\n", a.c_str());
            return false;
        }
        // The next argument is taken as the value whatever it looks like, even if it begins with
        // "--".
        const char* v = argv[++i];
        bool ok = true;
        if (a == "--data") {
            o.data = v;
        } else if (a == "--course") {
            o.course = v;
        } else if (a == "--out") {
            o.out = v;
        } else if (a == "--profile") {
            o.profile = v;
        } else if (a == "--every") {
            char* end = nullptr;
            o.every = std::strtod(v, &end);
            // The end pointer must have moved and reached the terminator. A NaN fails both
            // comparisons, so it is refused as well.
            ok = end != v && *end == '\0' && o.every >= 0.0 && o.every <= 1e7;
        } else if (a == "--path") {
            ok = whole(v, 1, 4, o.path);
        } else if (a == "--size") {
            int w = 0, h = 0;
            char x = 0;
            // "640x480" gives three conversions: 640, the letter x and 480. The fields are
            // assigned even for a bad size, but the check after the chain then stops parsing.
            ok = std::sscanf(v, "%d%c%d", &w, &x, &h) == 3 && x == 'x' && w >= 16 && h >= 16 && w <= 4096 &&
                 h <= 4096;
            o.width = w;
            o.height = h;
        } else if (a == "--detail") {
            ok = whole(v, 0, 2, o.detail);
        } else if (a == "--kind") {
            ok = whole(v, 0, 2, o.kind);
        } else if (a == "--fog") {
            ok = whole(v, 0, 3, o.fog);
        } else {
            std::fprintf(stderr, "kelvara-flythrough: unknown option %s (see --help)\n", a.c_str());
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "kelvara-flythrough: bad value for %s: %s\n", a.c_str(), v);
            return false;
        }
    }
    if (o.data.empty() || o.course.empty()) {
        std::fprintf(stderr, "kelvara-flythrough: --data DIR and --course NAME are needed (see --help)\n");
        return false;
    }
    // Every path is taken from where the tool was started, before it moves
    // into the data folder.
    std::error_code ec;
    o.data = fs::absolute(o.data, ec).string();
    o.out = fs::absolute(o.out, ec).string();
    // An empty profile stays empty because that selects standard output; making it absolute would
    // turn it into a path.
    if (!o.profile.empty()) o.profile = fs::absolute(o.profile, ec).string();
    return true;
}
