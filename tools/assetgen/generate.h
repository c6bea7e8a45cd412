// The parts of the data folder, one function per kind of asset.
//
// Where things are in tools/assetgen:
//   formats.h + *_writer.cpp   one encoder per file format the game reads
//   model.h, xfile_writer.cpp  meshes, frames and animation sets as text .X
//   rig.h, racers.h, props.h   racer animation sets; arrow, banners, trees, gates, skies, tube
//   image.h, draw.h, font.h    pictures in memory, anti-aliased painting, TrueType text
//   landscape.h, pictures.h    painted skies and mountains; shared menu painters
//   menu_pictures.cpp          8-bit menu pages and sprite banks, event and racer pages
//   race_pictures.cpp          loading pictures, borders, panoramas, after-race screens
//   models_out.cpp             model files and the racer page pictures (render.h)
//   textures.cpp, sounds.cpp   every texture; the nineteen sounds
//   catalogue.h, route.h       course folders, their file lists and routes
//   courses.cpp                course stand-ins (strips, walls, scenery, paths, trees, gates)
//   check.cpp, xfile_scan.h    the folder check
//   icon.cpp, png_writer.cpp   the desktop icon at the icon theme's sizes
//   preview.py                 turns generated pictures and sprite banks into PNG for a look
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
// The desktop icon at every size of the hicolor theme (icons/hicolor/, which
// the install puts in the desktop's icon theme, not in the game's data).
bool make_icons(Output& out);
// Copies the DejaVu fonts the game draws its text with.
bool copy_fonts(Output& out, const std::filesystem::path& font_dir);

// Everything above, in order.
bool generate_all(Output& out, const std::filesystem::path& font_dir);

// Verifies a data folder; prints every problem and returns the number found.
int check_folder(const std::filesystem::path& dir);

}  // namespace assetgen
