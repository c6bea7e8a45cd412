// What start-up opens: the race palette and the sound slots; and the fonts.
#include <cstdio>

#include "formats.h"
#include "generate.h"
#include "sounds.h"

namespace assetgen {

namespace {
// A general-purpose 256-colour palette: black, a 6 x 7 x 6 colour cube and a grey ramp.
Palette race_palette() {
    Palette p{};
    int i = 1;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b)
                p[size_t(i++)] = {uint8_t(r * 51), uint8_t(g * 255 / 6), uint8_t(b * 51)};
    for (int k = 0; i < 256; ++i, ++k) {
        uint8_t v = uint8_t(8 + k * 247 / 2);
        p[size_t(i)] = {v, v, v};
    }
    return p;
}
}  // namespace

bool make_startup_files(Output& out) {
    out.put("stunt_1/xs_sr1.col", encode_race_palette(race_palette()));
    for (const SoundFile& f : sound_files()) out.put(f.path, encode_wav(make_sound(f.slot)));
    return out.ok();
}

bool copy_fonts(Output& out, const std::filesystem::path& font_dir) {
    // Regular and bold are required; the oblique face is copied when the system has it.
    struct FontFile {
        const char* name;
        bool required;
    };
    for (FontFile f : {FontFile{"DejaVuSans.ttf", true}, FontFile{"DejaVuSans-Bold.ttf", true},
                       FontFile{"DejaVuSans-Oblique.ttf", false}}) {
        Bytes data;
        if (!read_file(font_dir / f.name, data)) {
            if (!f.required) continue;
            std::fprintf(stderr, "kelvara-assets: cannot read the font %s\n", (font_dir / f.name).c_str());
            return false;
        }
        out.put(std::string("fonts/") + f.name, data);
    }
    return out.ok();
}

}  // namespace assetgen
