/*
 * Turns text .X data into the content of a mesh builder. load reads a file and load_text takes
 * text from memory; both continue in load_content, which parses the text and appends each mesh to
 * a fresh builder. Meshes outside frames come first, unplaced, then the frames are walked depth
 * first with their transforms multiplied along the way. One texture source serves the whole load,
 * so a name is resolved once. The target takes over the content only after every mesh has been
 * appended, which is how a failed load leaves it unchanged.
 */
#include "scene/mesh_load.h"

#include <new>

#include "scene/fault.h"
#include "scene/image_file.h"
#include "scene/local.h"

namespace scene {
namespace detail {

TextureSource::TextureSource(LoadTextureCallback callback, void* arg, const std::string& mesh_file)
    : callback_(callback), arg_(arg), mesh_file_(mesh_file) {
    // The folder keeps its trailing slash so that a texture name can be joined on directly:
    // "a/b.x" gives "a/", while "b.x" leaves it empty. Only '/' is looked for; load converts
    // backslashes first.
    size_t slash = mesh_file.find_last_of('/');
    if (slash != std::string::npos) folder_ = mesh_file.substr(0, slash + 1);
}

Result TextureSource::get(const std::string& name, Ref<Texture>& out) {
    auto it = cache_.find(name);
    // A cached entry may be a null texture: a file that could not be loaded is then neither tried
    // nor reported again in this load.
    if (it != cache_.end()) {
        out = it->second;
        return ok;
    }
    if (callback_) {
        Texture* t = nullptr;
        // A null texture counts as failure even when the callback returns 0. This path returns
        // before the cache is written and fails the whole load.
        if (callback_(name.c_str(), arg_, t) != 0 || !t) {
            set_errorf("%s: texture '%s' could not be loaded", mesh_file_.c_str(), name.c_str());
            return err::file_not_found;
        }
        out = Ref<Texture>(t);
    } else {
        // No callback: the texture file beside the mesh file, else in the working folder.
        std::string file = native_path(name.c_str());
        Image image;
        Result r = read_image_file((folder_ + file).c_str(), image);
        // Only a missing file leads to the second try; one that exists but cannot be read is not
        // replaced by a namesake in the working folder. With an empty folder_ the second path
        // would equal the first.
        if (r == err::file_not_found && !folder_.empty()) r = read_image_file(file.c_str(), image);
        Texture* t = nullptr;
        if (r == ok) r = Texture::create(image, t);
        if (r != ok) {
            set_errorf("%s: texture '%s' not loaded; its faces are drawn untextured", mesh_file_.c_str(),
                       name.c_str());
            out = Ref<Texture>();
        } else {
            // adopt takes over the reference that create returned, whereas the callback's texture
            // above gets a reference of its own.
            out = Ref<Texture>::adopt(t);
        }
    }
    cache_[name] = out;
    return ok;
}

namespace {

bool is_identity(const Matrix& m) {
    Matrix i;
    // The comparison is exact, so a matrix that is off by mere rounding still counts as a
    // transform.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != i.m[r][c]) return false;
    return true;
}

// Every vertex gets a colour of its own: the first face's colour that uses it.
void give_vertices_colors(MeshBuilder& b, std::vector<Color>& colors, size_t from_vertex) {
    const auto& faces = b.faces();
    const auto& corners = b.corners();
    size_t n = b.positions().size();
    std::vector<uint8_t> set(n, 0);
    colors.resize(n, 0xFFFFFFFFu);
    // Vertices below from_vertex count as done and keep the colours they have.
    for (size_t v = 0; v < from_vertex; ++v) set[v] = 1;
    for (const auto& f : faces)
        for (uint32_t k = 0; k < f.corner_count; ++k) {
            uint32_t v = corners[f.first_corner + k].position;
            if (!set[v]) colors[v] = f.color, set[v] = 1;
        }
}

}  // namespace

Result MeshAppender::append(const xfile::Mesh& mesh, const Matrix* transform, TextureSource& textures,
                            MeshBuilder& b) {
    if (transform && is_identity(*transform)) transform = nullptr;
    // Indices within a mesh start at 0, so they are shifted by what the builder already holds:
    // after 8 vertices, index 2 of the next mesh becomes 10.
    uint32_t base_vertex = uint32_t(b.positions_.size());
    uint32_t base_normal = uint32_t(b.normals_.size());

    // Materials and their textures first: a missing texture fails before
    // anything was appended.
    int32_t base_material = int32_t(b.materials_.size());
    // Maps each material of this mesh to an index in the builder's texture list, -1 for none.
    std::vector<int32_t> material_texture(mesh.materials.size(), -1);
    std::vector<Ref<Material>> new_materials;
    for (size_t i = 0; i < mesh.materials.size(); ++i) {
        const xfile::Material& xm = mesh.materials[i];
        Material* m = nullptr;
        if (Material::create(xm.power, m) != ok) return err::bad_alloc;
        // Held in a local list first, so that an early return releases the materials made so far.
        new_materials.push_back(Ref<Material>::adopt(m));
        m->set_specular(xm.specular.r, xm.specular.g, xm.specular.b);
        m->set_emissive(xm.emissive.r, xm.emissive.g, xm.emissive.b);
        if (!xm.texture.empty()) {
            Ref<Texture> t;
            if (Result r = textures.get(xm.texture, t); r != ok) return r;
            if (t) {
                int32_t found = -1;
                // Textures are matched by object, not by name, so meshes that share one also share
                // its entry.
                for (size_t k = 0; k < b.textures_.size(); ++k)
                    if (b.textures_[k].get() == t.get()) found = int32_t(k);
                if (found < 0) {
                    found = int32_t(b.textures_.size());
                    b.textures_.push_back(t);
                }
                material_texture[i] = found;
            }
        }
    }
    for (auto& m : new_materials) b.materials_.push_back(m);

    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        Vector p = mesh.positions[v];
        b.positions_.push_back(transform ? transform_point(p, *transform) : p);
        // Two values are stored per vertex even when the mesh has no texture coordinates, since
        // uvs_ is indexed by vertex.
        b.uvs_.push_back(mesh.uvs.empty() ? 0.0f : mesh.uvs[2 * v]);
        b.uvs_.push_back(mesh.uvs.empty() ? 0.0f : mesh.uvs[2 * v + 1]);
    }
    bool has_normals = !mesh.normal_indices.empty();
    if (has_normals) {
        // The inverse transpose keeps normals perpendicular under uneven scaling but changes their
        // length, hence the normalize. Without a transform they are stored as read.
        Matrix nm = transform ? normal_matrix(*transform) : Matrix{};
        for (Vector n : mesh.normals) b.normals_.push_back(transform ? normalize(transform_direction(n, nm)) : n);
    }
    for (size_t f = 0; f < mesh.face_count(); ++f) {
        // face_starts holds one entry more than there are faces: starts of 0, 4, 7 mean that face
        // 1 has 3 corners from corner 4 on.
        uint32_t first = mesh.face_starts[f], count = mesh.face_starts[f + 1] - first;
        uint32_t flat = 0;
        if (!has_normals) {
            Vector n;
            for (uint32_t i = 0; i < count; ++i) {
                // Read from the builder, where the positions are already transformed, so the flat
                // normal needs no normal matrix.
                Vector a = b.positions_[base_vertex + mesh.face_indices[first + i]];
                Vector c = b.positions_[base_vertex + mesh.face_indices[first + (i + 1) % count]];
                n.x += (a.y - c.y) * (a.z + c.z);
                n.y += (a.z - c.z) * (a.x + c.x);
                n.z += (a.x - c.x) * (a.y + c.y);
            }
            flat = uint32_t(b.normals_.size());
            b.normals_.push_back(normalize(n));
        }
        MeshBuilder::FaceRecord rec{uint32_t(b.corners_.size()), count, 0xFFFFFFFFu, -1, -1};
        if (!mesh.face_materials.empty()) {
            uint32_t mi = mesh.face_materials[f];
            const xfile::Material& xm = mesh.materials[mi];
            rec.color = create_color_rgba(xm.face_color.r, xm.face_color.g, xm.face_color.b, xm.face_color.a);
            rec.material = base_material + int32_t(mi);
            // Already an index into the builder's list, so unlike the material index it gets no
            // base added.
            rec.texture = material_texture[mi];
        }
        for (uint32_t i = 0; i < count; ++i)
            b.corners_.push_back({base_vertex + mesh.face_indices[first + i],
                                  has_normals ? base_normal + mesh.normal_indices[first + i] : flat});
        b.faces_.push_back(rec);
    }

    bool mesh_has_colors = !mesh.vertex_colors.empty();
    if (mesh_has_colors || !b.vertex_colors_.empty()) {
        // Runs after the faces were added because it reads their colours. If the builder had 8
        // vertices and no colour table, it starts at 0 and those 8 take their face colours too;
        // with a table it starts at 8.
        give_vertices_colors(b, b.vertex_colors_, b.vertex_colors_.empty() ? 0 : base_vertex);
        // Only vertices that the file coloured are overwritten; the rest keep the face colour just
        // given.
        for (size_t v = 0; v < mesh.vertex_colors.size(); ++v)
            if (mesh.has_vertex_color[v]) b.vertex_colors_[base_vertex + v] = mesh.vertex_colors[v];
    }
    // The vectors were written directly, so the caches are marked stale and the revision renewed
    // once for the whole mesh.
    b.changed();
    return ok;
}

// Swapping moves the content without copying it. The name, quality and perspective setting of
// `into` stay, and its old content is cleared out of `from`.
void MeshAppender::take_content(MeshBuilder& into, MeshBuilder& from) {
    into.positions_.swap(from.positions_);
    into.normals_.swap(from.normals_);
    into.uvs_.swap(from.uvs_);
    into.vertex_colors_.swap(from.vertex_colors_);
    into.corners_.swap(from.corners_);
    into.faces_.swap(from.faces_);
    into.materials_.swap(from.materials_);
    into.textures_.swap(from.textures_);
    into.changed();
    from.clear_content();
}

namespace {

Result append_frame(const xfile::File& file, const xfile::Frame& frame, const Matrix& parent,
                    TextureSource& textures, MeshBuilder& into) {
    // With row vectors the frame's own transform comes first: a shift by (1, 0, 0) inside a parent
    // that scales by 2 puts the frame's origin at (2, 0, 0).
    Matrix world = frame.transform * parent;
    for (size_t m : frame.meshes)
        if (Result r = MeshAppender::append(file.meshes[m], &world, textures, into); r != ok) return r;
    for (const xfile::Frame& child : frame.children)
        if (Result r = append_frame(file, child, world, textures, into); r != ok) return r;
    return ok;
}

}  // namespace
}  // namespace detail

Result MeshBuilder::load(const char* file, LoadTextureCallback callback, void* arg) {
    clear_last_error();  // what a failure of this load says is about this file
    if (Result r = check_fault("mesh_builder.load"); r != ok) return r;
    if (!file) return err::bad_value;
    std::string path = detail::native_path(file);
    std::vector<uint8_t> bytes;
    Result r = detail::read_whole_file(path, bytes);
    if (r == err::file_not_found) {
        // The reader writes no message for a missing file, so it is named here.
        detail::set_errorf("mesh file '%s' not found", path.c_str());
        return r;
    }
    if (r != ok) return r;  // the reader said why
    // The view points into `bytes`, which must stay alive and unchanged until load_content
    // returns.
    return load_content(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        path.c_str(), callback, arg);
}

Result MeshBuilder::load_text(std::string_view text, const char* name, LoadTextureCallback callback,
                              void* arg) {
    clear_last_error();  // what a failure of this load says is about this file
    if (Result r = check_fault("mesh_builder.load"); r != ok) return r;
    return load_content(text, name, callback, arg);
}

Result MeshBuilder::load_content(std::string_view text, const char* name, LoadTextureCallback callback,
                                 void* arg) {
    // This name also tells the texture source where to look: "(mesh)" has no slash, so textures
    // are then sought in the working folder only.
    std::string file_name = name ? name : "(mesh)";
    xfile::File file;
    if (Result r = xfile::parse(text, file_name, file); r != ok) return r;
    MeshBuilder* fresh = nullptr;
    if (create(fresh) != ok) return err::bad_alloc;
    // Owns the fresh builder, so that each return below releases it.
    Ref<MeshBuilder> hold = Ref<MeshBuilder>::adopt(fresh);
    detail::TextureSource textures(callback, arg, file_name);
    for (size_t m : file.top_meshes)
        if (Result r = detail::MeshAppender::append(file.meshes[m], nullptr, textures, *fresh); r != ok) return r;
    for (const xfile::Frame& f : file.frames)
        if (Result r = detail::append_frame(file, f, Matrix{}, textures, *fresh); r != ok) return r;
    detail::MeshAppender::take_content(*this, *fresh);
    return ok;
}

}  // namespace scene
