/*
 * Keeps a polygon mesh as flat arrays: each face record names a run of corners, and each corner
 * indexes one position and one normal. Faces handed out by get_faces copy no geometry; they look
 * their data up in the builder on every call. Bounds, face runs and equal-normal tables are worked
 * out on first request after an edit and then kept, so code that alters the arrays must set the
 * matching dirty flags. Most public operations begin with check_fault under their own name and
 * return its failure before touching any state.
 */
#include "scene/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

#include "scene/fault.h"

namespace scene {

// --- faces ---------------------------------------------------------------------

int32_t Face::vertex_count() const {
    // The builder can lose faces after this object was made, so the index is tested against the
    // present face count on each call.
    if (!builder_ || index_ >= builder_->faces_.size()) return 0;
    return int32_t(builder_->faces_[index_].corner_count);
}

Result Face::get_vertex(int32_t index, Vector& position, Vector& normal) const {
    if (Result r = check_fault("face.get_vertex"); r != ok) return r;
    if (!builder_ || index_ >= builder_->faces_.size()) return err::bad_object;
    const MeshBuilder::FaceRecord& f = builder_->faces_[index_];
    // The index counts within this face, from 0 to corner_count - 1; first_corner turns it into a
    // place in the shared corner array.
    if (index < 0 || uint32_t(index) >= f.corner_count) return err::bad_value;
    const MeshBuilder::Corner& c = builder_->corners_[f.first_corner + uint32_t(index)];
    position = builder_->positions_[c.position];
    normal = builder_->normals_[c.normal];
    return ok;
}

Result Face::get_texture(Texture*& out) const {
    if (Result r = check_fault("face.get_texture"); r != ok) return r;
    if (!builder_ || index_ >= builder_->faces_.size()) return err::bad_object;
    int32_t t = builder_->faces_[index_].texture;
    // A face without a texture is a success with a null result, so callers must test the pointer
    // as well as the return value.
    out = t >= 0 ? builder_->textures_[size_t(t)].get() : nullptr;
    return ok;
}

Color Face::color() const {
    // Returns 0 for a face that no longer resolves, which a caller can't tell from a face whose
    // colour really is 0.
    if (!builder_ || index_ >= builder_->faces_.size()) return 0;
    return builder_->faces_[index_].color;
}

Result Face::set_app_data(uint32_t value) {
    if (Result r = check_fault("object.set_app_data"); r != ok) return r;
    // The value lives in this face object, not in the builder: a second array from get_faces has
    // its own values, starting at 0.
    app_data_ = value;
    return ok;
}

Result FaceArray::get_element(uint32_t index, Face*& out) {
    if (Result r = check_fault("face_array.get_element"); r != ok) return r;
    if (index >= faces_.size()) return err::bad_value;
    // Points into the array's own vector, which get_faces sizes once, so the pointer holds as long
    // as the array does.
    out = &faces_[index];
    return ok;
}

// --- mesh builders --------------------------------------------------------------

Result MeshBuilder::create(MeshBuilder*& out) {
    auto* m = new (std::nothrow) MeshBuilder;
    if (!m) return err::bad_alloc;
    out = m;
    return ok;
}

// Empties the geometry, materials and textures together, since the indices of one list refer to
// another. Name, quality and perspective stay.
void MeshBuilder::clear_content() {
    positions_.clear();
    normals_.clear();
    uvs_.clear();
    vertex_colors_.clear();
    corners_.clear();
    faces_.clear();
    materials_.clear();
    textures_.clear();
    changed();
}

Result MeshBuilder::scale(float sx, float sy, float sz) {
    if (Result r = check_fault("mesh_builder.scale"); r != ok) return r;
    // Zero is refused because it would flatten the mesh and because the normals below are divided
    // by the factors.
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sz) || sx == 0 || sy == 0 || sz == 0)
        return err::bad_value;
    for (Vector& p : positions_) p = {p.x * sx, p.y * sy, p.z * sz};
    // Normals follow the inverse scale; a uniform scale leaves them as they are.
    if (!(sx == sy && sy == sz))
        for (Vector& n : normals_) n = normalize({n.x / sx, n.y / sy, n.z / sz});
    changed();
    return ok;
}

Result MeshBuilder::set_color_rgb(float red, float green, float blue) {
    return set_color(create_color_rgb(red, green, blue));
}

Result MeshBuilder::set_color(Color color) {
    if (Result r = check_fault("mesh_builder.set_color"); r != ok) return r;
    for (FaceRecord& f : faces_) f.color = color;
    // An empty list means that vertices take their face's colour, so the new colour shows
    // everywhere.
    vertex_colors_.clear();
    return ok;
}

Result MeshBuilder::set_material(Material* material) {
    if (Result r = check_fault("mesh_builder.set_material"); r != ok) return r;
    materials_.clear();
    if (material) materials_.emplace_back(material);
    // The list now holds at most one material, so every face must point to entry 0 or to none;
    // older indices would run past its end.
    for (FaceRecord& f : faces_) f.material = material ? 0 : -1;
    return ok;
}

Result MeshBuilder::set_texture(Texture* texture) {
    if (Result r = check_fault("mesh_builder.set_texture"); r != ok) return r;
    textures_.clear();
    if (texture) textures_.emplace_back(texture);
    for (FaceRecord& f : faces_) f.texture = texture ? 0 : -1;
    return ok;
}

Result MeshBuilder::set_quality(Quality q) {
    if (Result r = check_fault("mesh_builder.set_quality"); r != ok) return r;
    quality_ = q;
    return ok;
}

Result MeshBuilder::set_perspective(bool on) {
    if (Result r = check_fault("mesh_builder.set_perspective"); r != ok) return r;
    perspective_ = on;
    return ok;
}

Result MeshBuilder::get_box(Box& out) const {
    if (Result r = check_fault("mesh_builder.get_box"); r != ok) return r;
    out = Box{};
    if (positions_.empty()) return ok;
    // Starts from a real vertex, not from the zero box: a mesh spanning x = 5 to 7 would otherwise
    // report 0 to 7.
    out.min = out.max = positions_[0];
    for (const Vector& p : positions_) {
        out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y), std::min(out.min.z, p.z)};
        out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y), std::max(out.max.z, p.z)};
    }
    return ok;
}

Result MeshBuilder::get_faces(FaceArray*& out) {
    if (Result r = check_fault("mesh_builder.get_faces"); r != ok) return r;
    auto* a = new (std::nothrow) FaceArray;
    if (!a) return err::bad_alloc;
    // The faces hold plain pointers to the builder and rely on this Ref in their array.
    a->builder_ = Ref<MeshBuilder>(this);
    a->faces_.resize(faces_.size());
    // One face per record that exists now; faces added later don't appear in this array.
    for (size_t i = 0; i < faces_.size(); ++i) {
        a->faces_[i].builder_ = this;
        a->faces_[i].index_ = uint32_t(i);
    }
    out = a;
    return ok;
}

uint64_t MeshBuilder::next_revision() {
    // One counter serves all builders, which is what keeps their revisions distinct. The first
    // value given is 1. Relaxed order is enough because only uniqueness matters, not the order of
    // other memory writes.
    static std::atomic<uint64_t> revisions{0};
    return revisions.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t MeshBuilder::add_vertex(Vector position, float u, float v) {
    positions_.push_back(position);
    // Texture coordinates are stored flat: vertex i has u at 2i and v at 2i + 1.
    uvs_.push_back(u);
    uvs_.push_back(v);
    // Vertex colours are either absent or one per position, so a list already in use grows with a
    // white entry.
    if (!vertex_colors_.empty()) vertex_colors_.push_back(0xFFFFFFFFu);
    changed();
    return uint32_t(positions_.size() - 1);
}

uint32_t MeshBuilder::add_normal(Vector normal) {
    normals_.push_back(normal);
    normals_dirty_ = true;
    return uint32_t(normals_.size() - 1);
}

const std::vector<uint32_t>& MeshBuilder::first_equal_normals() const {
    // The size test catches a table whose length no longer matches the normals even when the flag
    // is clear.
    if (normals_dirty_ || first_equal_normals_.size() != normals_.size()) {
        first_equal_normals_.resize(normals_.size());
        // Compares the raw bits of the three floats, so 0.0 and -0.0 count as different normals.
        struct Bits {
            uint32_t w[3];
            bool operator==(const Bits&) const = default;
        };
        struct Hash {
            size_t operator()(const Bits& b) const {
                return (b.w[0] * 0x9E3779B1u) ^ (b.w[1] * 0x85EBCA77u) ^ (b.w[2] * 0xC2B2AE3Du);
            }
        };
        std::unordered_map<Bits, uint32_t, Hash> first;
        first.reserve(normals_.size());
        for (uint32_t i = 0; i < normals_.size(); ++i) {
            Bits b;
            std::memcpy(b.w, &normals_[i], sizeof b.w);
            // try_emplace leaves an existing entry alone, so the earliest index wins: normals A,
            // B, A give 0, 1, 0.
            first_equal_normals_[i] = first.try_emplace(b, i).first->second;
        }
        normals_dirty_ = false;
    }
    return first_equal_normals_;
}

Result MeshBuilder::add_face(const uint32_t* vertices, uint32_t count, const uint32_t* normals) {
    if (!vertices || count < 3) return err::bad_value;
    // All indices are checked before anything is stored, so a refused face leaves the builder
    // unchanged.
    for (uint32_t i = 0; i < count; ++i) {
        if (vertices[i] >= positions_.size()) return err::bad_value;
        if (normals && normals[i] >= normals_.size()) return err::bad_value;
    }
    uint32_t flat = 0;
    if (!normals) {
        // Newell's normal of the polygon (for a triangle the cross product of
        // its first two edges), pointing to the side from which the vertices
        // run clockwise in this left-handed space.
        Vector n;
        // The modulo closes the polygon with the edge from last vertex to first. For (0,0,0),
        // (0,1,0), (1,0,0) only the second edge contributes, n.z = (0 - 1) * (1 + 0) = -1, so the
        // normal is (0, 0, -1).
        for (uint32_t i = 0; i < count; ++i) {
            Vector a = positions_[vertices[i]], b = positions_[vertices[(i + 1) % count]];
            n.x += (a.y - b.y) * (a.z + b.z);
            n.y += (a.z - b.z) * (a.x + b.x);
            n.z += (a.x - b.x) * (a.y + b.y);
        }
        // A polygon without area sums to zero, and normalize leaves that as the zero vector.
        flat = add_normal(normalize(n));
    }
    // first_corner is the corner count before this face's corners are appended, so the record must
    // be built first.
    FaceRecord f{uint32_t(corners_.size()), count, 0xFFFFFFFFu, -1, -1};
    for (uint32_t i = 0; i < count; ++i) corners_.push_back({vertices[i], normals ? normals[i] : flat});
    faces_.push_back(f);
    // Runs depend on the faces, whereas the bounding sphere depends on positions alone and stays
    // valid.
    runs_dirty_ = true;
    return ok;
}

Result MeshBuilder::add_face(std::initializer_list<uint32_t> vertices) {
    // Passes no normals, so the face gets a flat one.
    return add_face(vertices.begin(), uint32_t(vertices.size()));
}

Result MeshBuilder::set_vertex_color(uint32_t vertex, Color color) {
    if (vertex >= positions_.size()) return err::bad_value;
    if (vertex_colors_.empty()) {
        // Until now every vertex took its face's colour; keep that for the others.
        vertex_colors_.assign(positions_.size(), 0);
        std::vector<uint8_t> set(positions_.size(), 0);
        for (const FaceRecord& f : faces_)
            for (uint32_t k = 0; k < f.corner_count; ++k) {
                uint32_t v = corners_[f.first_corner + k].position;
                // A vertex shared by faces of different colours takes the colour of the first face
                // in order.
                if (!set[v]) vertex_colors_[v] = f.color, set[v] = 1;
            }
        for (size_t v = 0; v < set.size(); ++v)
            if (!set[v]) vertex_colors_[v] = 0xFFFFFFFFu;
    }
    vertex_colors_[vertex] = color;
    return ok;
}

const std::vector<MeshBuilder::FaceRun>& MeshBuilder::face_runs() const {
    if (runs_dirty_) {
        // Rounds up so that a partial run is counted: 70 faces give (70 + 31) / 32 = 3 runs, the
        // last holding faces 64 to 69.
        face_runs_.resize((faces_.size() + face_run - 1) / face_run);
        for (size_t run = 0; run < face_runs_.size(); ++run) {
            const size_t first = run * face_run, end = std::min(faces_.size(), first + face_run);
            FaceRun& r = face_runs_[run];
            Box& b = r.bounds;
            // Seeds the range and the box from the run's first corner, which relies on each face
            // having at least one.
            r.first_position = r.last_position = corners_[faces_[first].first_corner].position;
            b.min = b.max = positions_[r.first_position];
            for (size_t i = first; i < end; ++i)
                for (uint32_t k = 0; k < faces_[i].corner_count; ++k) {
                    const uint32_t at = corners_[faces_[i].first_corner + k].position;
                    r.first_position = std::min(r.first_position, at), r.last_position = std::max(r.last_position, at);
                    const Vector& p = positions_[at];
                    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
                    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
                }
            // As the mesh's sphere, a little to spare for the rounding.
            const Vector centre = (b.min + b.max) * 0.5f, half = (b.max - b.min) * 0.5f;
            // The largest half extent sets the margin for all three axes, so a box flat along one
            // axis still gets some thickness. A largest half extent of 10 gives 0.001 + 0.0001 =
            // 0.0011.
            const float spare = std::max({half.x, half.y, half.z}) * 1e-4f + 1e-4f;
            const Vector grown = half + Vector{spare, spare, spare};
            b.min = centre - grown, b.max = centre + grown;
        }
        runs_dirty_ = false;
    }
    return face_runs_;
}

void MeshBuilder::bounding_sphere(Vector& centre, float& radius) const {
    if (sphere_dirty_) {
        Box b;
        if (!positions_.empty()) {
            b.min = b.max = positions_[0];
            for (const Vector& p : positions_) {
                b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
                b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
            }
        }
        sphere_centre_ = (b.min + b.max) * 0.5f;
        float r2 = 0;
        // Measures to the farthest vertex from the box's middle, which can be less than half the
        // box's diagonal. Squared distances need just one square root at the end.
        for (const Vector& p : positions_) r2 = std::max(r2, dot(p - sphere_centre_, p - sphere_centre_));
        // The margin keeps rounding from leaving a vertex outside: a distance of 1 gives 1.0002.
        // An empty mesh gets radius 0.0001 at the origin.
        sphere_radius_ = std::sqrt(r2) * 1.0001f + 1e-4f;
        sphere_dirty_ = false;
    }
    centre = sphere_centre_;
    radius = sphere_radius_;
}

}  // namespace scene
