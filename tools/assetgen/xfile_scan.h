// A tolerant scan of a text .X file for the folder check: face counts,
// texture names and whether it holds an animation set.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace assetgen {

struct XScan {
    bool ok = false;
    std::string error;                  // why the scan failed
    size_t meshes = 0, faces = 0, max_face_corners = 0;
    std::vector<std::string> textures;  // in order of appearance, duplicates removed
    bool animation_set = false;
    size_t animation_keys = 0;
    // With `keep_triangles`: the first three corners of every face (the
    // triangle the game's ground and wall queries use), in file coordinates.
    std::vector<std::array<float, 9>> triangles;
};

XScan scan_xfile(const std::string& text, bool keep_triangles = false);

}  // namespace assetgen
