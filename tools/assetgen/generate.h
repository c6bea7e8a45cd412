// The parts of the data folder, one function per kind of asset.
#pragma once
#include <filesystem>

#include "output.h"

namespace assetgen {

// Race palette and the nineteen sounds: what start-up opens.
bool make_startup_files(Output& out);
// Menu bitmaps, sprite banks, event and racer page pictures.
bool make_menu_pictures(Output& out);
// Loading pictures, borders, panoramas and after-race pictures.
bool make_race_pictures(Output& out);
// Racer models, arrow, banners, trees, gates, sky domes, tunnel tube and their
// textures, and the racer page pictures rendered from the racer models.
bool make_models(Output& out);
// Course stand-ins: ground, walls, scenery, jumps, zones, gates, water, placements and paths.
bool make_courses(Output& out);
// Copies the DejaVu fonts the game draws its text with.
bool copy_fonts(Output& out, const std::filesystem::path& font_dir);

// Everything above, in order.
bool generate_all(Output& out, const std::filesystem::path& font_dir);

// Verifies a data folder; prints every problem and returns the number found.
int check_folder(const std::filesystem::path& dir);

}  // namespace assetgen
