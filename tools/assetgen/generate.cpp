/*
 * Loads and copies the fonts, then runs a table of asset builders in order on one shared Output,
 * stopping at the first failure.
 */
#include <cstdio>

#include "font.h"
#include "generate.h"

namespace assetgen {

bool generate_all(Output& out, const std::filesystem::path& font_dir) {
    // Painters take their fonts from the shared fonts(), so loading must come before the steps.
    if (!load_fonts(font_dir)) return false;
    struct Step {
        const char* what;
        bool (*run)(Output&);
    };
    const Step steps[] = {
        {"start-up files", make_startup_files}, {"menu pictures", make_menu_pictures},
        {"race pictures", make_race_pictures},  {"models", make_models},
        {"courses", make_courses},              {"icons", make_icons},
    };
    if (!copy_fonts(out, font_dir)) return false;
    for (const Step& s : steps)
        if (!s.run(out)) {
            // Names the failed step; earlier steps' output is not undone here.
            std::fprintf(stderr, "kelvara-assets: failed while writing the %s\n", s.what);
            return false;
        }
    return true;
}

}  // namespace assetgen
