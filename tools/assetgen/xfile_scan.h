// A tolerant scan of a text .X file for the folder check: face counts,
// texture names and whether it holds an animation set.
#pragma once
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
};

XScan scan_xfile(const std::string& text);

}  // namespace assetgen
