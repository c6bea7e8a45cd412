// Every texture the generated meshes name, in "stunt_1/textures/": course
// surfaces (with the surface-tag textures the race logic reacts to), trees,
// gates, banners, the menu arrow, the spinning tunnel and the sky domes.
#pragma once
#include "output.h"

namespace assetgen {

// Writes every texture; returns false if a file could not be written.
bool make_textures(Output& out);

// Sky texture stems by look ('d' day, 'n' night, 'u' dusk, 'o' overcast, 'm' morning).
const char* sky_texture(char look);

}  // namespace assetgen
