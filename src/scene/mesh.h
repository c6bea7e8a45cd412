// Mesh builders (the visuals the game hangs on frames), their faces and face
// arrays.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/math.h"
#include "scene/object.h"
#include "scene/texture.h"

namespace scene {

// Render qualities: shade mode | lighting | fill. The device's quality caps
// what a mesh asks for: shading and fill are the lesser of the two, lighting
// is on only when both have it. Fill is always drawn solid.
using Quality = uint32_t;
namespace quality {
constexpr Quality shade_flat = 0, shade_gouraud = 1, shade_phong = 2, shade_mask = 7;
constexpr Quality light_off = 0, light_on = 8, light_mask = 0x38;
constexpr Quality fill_points = 0, fill_wireframe = 0x40, fill_solid = 0x80, fill_mask = 0x1C0;
constexpr Quality unlit_flat = fill_solid | light_off | shade_flat;  // 128
constexpr Quality flat = fill_solid | light_on | shade_flat;         // 136
constexpr Quality gouraud = fill_solid | light_on | shade_gouraud;   // 137
}  // namespace quality

// Called once per texture file name a loading mesh names: returns 0 and a
// texture in `out`, or -1 when the texture cannot be had (which fails the
// load). The loader takes a reference of its own on the texture it gets; the
// callback keeps (or releases) the reference it had.
using LoadTextureCallback = int32_t (*)(const char* name, void* arg, Texture*& out);

// Anything that can hang on a frame.
class Visual : public Object {
protected:
    Visual() = default;
};

class MeshBuilder;
namespace detail {
struct MeshAppender;
}

// One polygon of a mesh builder (3 or more vertices, clockwise as seen from
// its front). A face is owned by its face array and valid while the array is.
class Face {
public:
    int32_t vertex_count() const;
    // Position and normal of vertex `index` as the mesh holds them now (the
    // normal as the file gave it). Fault name "face.get_vertex".
    Result get_vertex(int32_t index, Vector& position, Vector& normal) const;
    // The face's texture (borrowed), or null when it has none.
    // Fault name "face.get_texture".
    Result get_texture(Texture*& out) const;
    Color color() const;

    Result set_app_data(uint32_t value);  // fault name "object.set_app_data"
    uint32_t get_app_data() const { return app_data_; }

private:
    friend class MeshBuilder;
    const MeshBuilder* builder_ = nullptr;
    uint32_t index_ = 0;
    uint32_t app_data_ = 0;
};

// The faces of a mesh builder, in the builder's face order (the file's order).
class FaceArray : public Object {
public:
    uint32_t size() const { return uint32_t(faces_.size()); }
    // Borrowed. Fault name "face_array.get_element".
    Result get_element(uint32_t index, Face*& out);

private:
    friend class MeshBuilder;
    FaceArray() = default;
    Ref<MeshBuilder> builder_;
    std::vector<Face> faces_;
};

class MeshBuilder : public Visual {
public:
    static Result create(MeshBuilder*& out);

    // Replaces the builder's content with every mesh of a text .X file; meshes
    // inside frames are placed by their frames' transforms. Texture names go
    // to `callback`; without one the texture file is looked for beside the
    // .X file and then in the working folder, and a face whose texture cannot
    // be found is drawn without one. On failure the builder keeps what it had.
    // Fault name "mesh_builder.load".
    Result load(const char* file, LoadTextureCallback callback = nullptr, void* arg = nullptr);
    // The same from text in memory; `name` stands for the file in messages.
    Result load_text(std::string_view text, const char* name, LoadTextureCallback callback = nullptr,
                     void* arg = nullptr);

    // Fault names "mesh_builder.<operation>".
    Result scale(float sx, float sy, float sz);
    Result set_color_rgb(float red, float green, float blue);  // alpha 1; "mesh_builder.set_color"
    Result set_color(Color color);  // every face; vertex colours are dropped
    Result set_material(Material* material);  // every face; null: the default material
    Result set_texture(Texture* texture);     // every face; null: none
    Result set_quality(Quality q);
    Result set_perspective(bool on);
    Result get_box(Box& out) const;  // all vertices; zeros when empty
    // A new face array (the caller's reference).
    Result get_faces(FaceArray*& out);

    Quality quality() const { return quality_; }
    bool perspective() const { return perspective_; }
    uint32_t face_count() const { return uint32_t(faces_.size()); }
    uint32_t vertex_count() const { return uint32_t(positions_.size()); }

    // Building by code (tools and tests). add_face takes 3 or more vertex
    // indices and, optionally, as many normal indices; without them the face
    // gets its own flat normal. New faces are white, untextured, default material.
    uint32_t add_vertex(Vector position, float u = 0, float v = 0);
    uint32_t add_normal(Vector normal);
    Result add_face(const uint32_t* vertices, uint32_t count, const uint32_t* normals = nullptr);
    Result add_face(std::initializer_list<uint32_t> vertices);
    Result set_vertex_color(uint32_t vertex, Color color);

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    // --- what the renderer and the face queries read -------------------------
    struct Corner {
        uint32_t position;
        uint32_t normal;
    };
    struct FaceRecord {
        uint32_t first_corner;
        uint32_t corner_count;
        Color color;
        int32_t material;  // into materials(), -1: default
        int32_t texture;   // into textures(), -1: none
    };
    const std::vector<Vector>& positions() const { return positions_; }
    const std::vector<Vector>& normals() const { return normals_; }
    const std::vector<float>& uvs() const { return uvs_; }  // u, v per vertex
    const std::vector<Color>& vertex_colors() const { return vertex_colors_; }  // empty: none
    const std::vector<Corner>& corners() const { return corners_; }
    const std::vector<FaceRecord>& faces() const { return faces_; }
    const std::vector<Ref<Material>>& materials() const { return materials_; }
    const std::vector<Ref<Texture>>& textures() const { return textures_; }
    // A sphere around every vertex (centre, radius).
    void bounding_sphere(Vector& centre, float& radius) const;
    // For each normal, the first index holding the same normal bit for bit:
    // corners whose normals are equal under other indices light alike.
    const std::vector<uint32_t>& first_equal_normals() const;
    // Each run of `face_run` faces in turn (the last run may be shorter): a
    // box around its corners, a little larger than they need, and the first
    // and last of the positions they use. The renderer passes over a whole
    // run that lies outside the view, or outside a thread's rows, and moves
    // into the view only the positions of the runs it looks at.
    static constexpr uint32_t face_run = 32;
    struct FaceRun {
        Box bounds;
        uint32_t first_position = 0, last_position = 0;
    };
    const std::vector<FaceRun>& face_runs() const;
    // Changes whenever the positions or normals may have changed, and is
    // never the same for two builders: what was worked out from a builder's
    // content holds while its revision stays.
    uint64_t revision() const { return revision_; }

private:
    friend class Face;
    friend struct detail::MeshAppender;
    MeshBuilder() = default;
    Result load_content(std::string_view text, const char* name, LoadTextureCallback callback, void* arg);
    void clear_content();
    void changed() {
        sphere_dirty_ = normals_dirty_ = runs_dirty_ = true;
        revision_ = next_revision();
    }
    static uint64_t next_revision();

    std::string name_;
    std::vector<Vector> positions_, normals_;
    std::vector<float> uvs_;
    std::vector<Color> vertex_colors_;
    std::vector<Corner> corners_;
    std::vector<FaceRecord> faces_;
    std::vector<Ref<Material>> materials_;
    std::vector<Ref<Texture>> textures_;
    Quality quality_ = quality::gouraud;
    bool perspective_ = false;
    mutable bool sphere_dirty_ = true;
    mutable Vector sphere_centre_;
    mutable float sphere_radius_ = 0;
    mutable bool normals_dirty_ = true;
    mutable std::vector<uint32_t> first_equal_normals_;
    mutable bool runs_dirty_ = true;
    mutable std::vector<FaceRun> face_runs_;
    uint64_t revision_ = next_revision();
};

}  // namespace scene
