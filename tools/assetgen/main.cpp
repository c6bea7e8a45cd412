// kelvara-assets OUTDIR [--fonts DIR]: writes the game's data folder.
// kelvara-assets --check DIR: verifies a data folder and lists every problem.
#include <cstdio>
#include <filesystem>
#include <string>

#include "generate.h"

namespace fs = std::filesystem;

// The exit status tells a script what happened: 0 for success, 1 when the check or the writing
// fails, 2 when the command line itself is wrong.
int main(int argc, char** argv) {
    const char* usage = "usage: kelvara-assets OUTDIR [--fonts DIR]\n       kelvara-assets --check DIR\n";
    if (argc < 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        std::fputs(usage, stdout);
        return 0;
    }
    // Recognised only as the first argument and with exactly one folder after it, hence the count
    // of 3.
    if (first == "--check") {
        if (argc != 3) {
            std::fputs(usage, stderr);
            return 2;
        }
        int problems = assetgen::check_folder(argv[2]);
        if (problems) {
            std::fprintf(stderr, "kelvara-assets: %d problem%s in %s\n", problems, problems == 1 ? "" : "s", argv[2]);
            return 1;
        }
        std::printf("kelvara-assets: %s is a complete data folder\n", argv[2]);
        return 0;
    }
    fs::path out = first;
    fs::path fonts = "/usr/share/fonts/truetype/dejavu";
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // The bounds test keeps argv[++i] inside the array. A trailing --fonts without a folder
        // therefore falls to the else branch and is reported as an unknown argument.
        if (a == "--fonts" && i + 1 < argc) fonts = argv[++i];
        else {
            std::fprintf(stderr, "kelvara-assets: unknown argument %s\n%s", a.c_str(), usage);
            return 2;
        }
    }
    // With an error_code the call reports failure here instead of throwing. A folder that already
    // exists is no error.
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "kelvara-assets: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    assetgen::Output output(out);
    if (!assetgen::generate_all(output, fonts)) return 1;
    return 0;
}
