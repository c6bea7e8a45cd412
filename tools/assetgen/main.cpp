// kelvara-assets OUTDIR [--fonts DIR]: writes the game's data folder.
#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelvara-assets OUTDIR [--fonts DIR]\n");
        return 2;
    }
    fs::path out = argv[1];
    fs::path fonts = "/usr/share/fonts/truetype/dejavu";
    for (int i = 2; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--fonts") fonts = argv[++i];
    std::error_code ec;
    fs::create_directories(out / "fonts", ec);
    if (ec) {
        std::fprintf(stderr, "kelvara-assets: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        fs::copy_file(fonts / name, out / "fonts" / name, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "kelvara-assets: cannot copy the font %s: %s\n", name, ec.message().c_str());
            return 1;
        }
    }
    return 0;
}
