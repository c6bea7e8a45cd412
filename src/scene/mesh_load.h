// Turning what a .X file holds into mesh builders (used by the mesh builder's
// load and by the animation set's load).
#pragma once
#include <map>
#include <string>

#include "scene/mesh.h"
#include "scene/xfile.h"

namespace scene::detail {

// Hands out the textures a loading file names, asking the callback (or
// reading the file itself) once per distinct name.
class TextureSource {
public:
    TextureSource(LoadTextureCallback callback, void* arg, const std::string& mesh_file);
    // A null `out` with ok: the texture is missing but the load goes on.
    Result get(const std::string& name, Ref<Texture>& out);

private:
    LoadTextureCallback callback_;
    void* arg_;
    std::string mesh_file_, folder_;
    std::map<std::string, Ref<Texture>> cache_;
};

struct MeshAppender {
    // Appends `mesh`, placed by `transform` (null: as it is), to `into`.
    static Result append(const xfile::Mesh& mesh, const Matrix* transform, TextureSource& textures,
                         MeshBuilder& into);
    // Moves the content (not the settings) of `from` into `into`.
    static void take_content(MeshBuilder& into, MeshBuilder& from);
};

}  // namespace scene::detail
