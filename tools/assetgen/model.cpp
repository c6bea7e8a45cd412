/*
 * Builds polygon meshes from simple solids and gathers facts about whole models. The shape
 * builders work out corners and a rough outward direction, then pass each polygon to add_polygon
 * for flat shading or add_smooth for rounded shading. Both end in add_smooth, which fixes the
 * corner order and stores the data. Vertices, normals and texture coordinates are parallel lists,
 * as are faces and their materials, so they must always grow together.
 */
#include "model.h"

#include <algorithm>

namespace assetgen {

// The order matters: used with rotate, a * b turns a vector by b first and then by a.
Quat operator*(Quat a, Quat b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// Computes q * v * conjugate(q). The conjugate equals the inverse only for a quaternion of length
// 1; any other also scales the vector by the squared length, so length 2 makes it four times as
// long.
Vec3 rotate(Quat q, Vec3 v) {
    Quat p{0, v.x, v.y, v.z};
    Quat c{q.w, -q.x, -q.y, -q.z};
    Quat r = q * p * c;
    return {r.x, r.y, r.z};
}

namespace {
// Orders the corners so that cross(v1 - v0, v2 - v0) points along `outward`.
bool needs_flip(const std::vector<Vec3>& c, Vec3 outward) {
    // Sums the cross products of a triangle fan, so the answer holds even if the first three
    // corners lie on one line or the outline is not convex. A polygon without area gives 0 and is
    // not flipped.
    Vec3 n{};
    for (size_t i = 1; i + 1 < c.size(); ++i) n = n + cross(c[i] - c[0], c[i + 1] - c[0]);
    return dot(n, outward) < 0;
}
}  // namespace

// Gives every corner the same normal, computed from the corners themselves. `outward` only has to
// point roughly to the right side, as it picks the sign. It becomes the normal itself only when
// the polygon has practically no area.
int Mesh::add_polygon(const std::vector<Vec3>& corners, Vec3 outward, int mat,
                      const std::vector<std::array<float, 2>>& uv) {
    std::vector<Vec3> n(corners.size(), normalize(outward));
    Vec3 fn{};
    for (size_t i = 1; i + 1 < corners.size(); ++i) fn = fn + cross(corners[i] - corners[0], corners[i + 1] - corners[0]);
    if (length(fn) > 1e-9f) {
        fn = normalize(fn);
        if (dot(fn, outward) < 0) fn = fn * -1;
        std::fill(n.begin(), n.end(), fn);
    }
    return add_smooth(corners, n, outward, mat, uv);
}

// Returns the index of the new face. Each polygon gets vertices of its own, so neighbours can have
// different normals at a shared corner. corner_normals needs an entry per corner; uv needs the
// same or must be empty.
int Mesh::add_smooth(const std::vector<Vec3>& corners, const std::vector<Vec3>& corner_normals, Vec3 outward, int mat,
                     const std::vector<std::array<float, 2>>& uv) {
    std::vector<int> idx;
    bool flip = needs_flip(corners, outward);
    // A flip maps four corners to 0, 3, 2, 1. Normals and texture coordinates are read with the
    // same index, so they stay with their corner.
    for (size_t k = 0; k < corners.size(); ++k) {
        // a flipped polygon runs backwards but still starts at corner 0
        size_t i = flip ? (corners.size() - k) % corners.size() : k;
        idx.push_back(static_cast<int>(vertices.size()));
        vertices.push_back(corners[i]);
        normals.push_back(normalize(corner_normals[i]));
        uvs.push_back(uv.empty() ? std::array<float, 2>{0, 0} : uv[i]);
    }
    faces.push_back(idx);
    face_material.push_back(mat);
    return static_cast<int>(faces.size()) - 1;
}

// Both offsets are taken before anything is inserted. With 8 vertices present, a face {0, 1, 2}
// becomes {8, 9, 10}. Materials are added without merging equal ones. `o` must be another mesh,
// since a vector cannot insert its own range into itself.
void Mesh::append(const Mesh& o) {
    int base = static_cast<int>(vertices.size());
    int mbase = static_cast<int>(materials.size());
    vertices.insert(vertices.end(), o.vertices.begin(), o.vertices.end());
    normals.insert(normals.end(), o.normals.begin(), o.normals.end());
    uvs.insert(uvs.end(), o.uvs.begin(), o.uvs.end());
    materials.insert(materials.end(), o.materials.begin(), o.materials.end());
    for (size_t f = 0; f < o.faces.size(); ++f) {
        std::vector<int> idx = o.faces[f];
        for (int& i : idx) i += base;
        faces.push_back(idx);
        face_material.push_back(o.face_material[f] + mbase);
    }
}

// Walks the frame tree with its own stack instead of recursion. A polygon counts as one face
// however many corners it has.
size_t Model::face_count() const {
    size_t n = 0;
    std::vector<const Frame*> stack;
    for (const Mesh& m : meshes) n += m.faces.size();
    for (const Frame& f : frames) stack.push_back(&f);
    while (!stack.empty()) {
        const Frame* f = stack.back();
        stack.pop_back();
        for (const Mesh& m : f->meshes) n += m.faces.size();
        for (const Frame& c : f->children) stack.push_back(&c);
    }
    return n;
}

// Lists each texture name once, in order of first use. Children are pushed in reverse so that the
// first one is popped first.
std::vector<std::string> Model::textures() const {
    std::vector<std::string> names;
    auto visit_mesh = [&](const Mesh& m) {
        for (const Material& mat : m.materials)
            if (!mat.texture.empty() && std::find(names.begin(), names.end(), mat.texture) == names.end())
                names.push_back(mat.texture);
    };
    std::vector<const Frame*> stack;
    for (const Mesh& m : meshes) visit_mesh(m);
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) stack.push_back(&*it);
    while (!stack.empty()) {
        const Frame* f = stack.back();
        stack.pop_back();
        for (const Mesh& m : f->meshes) visit_mesh(m);
        for (auto it = f->children.rbegin(); it != f->children.rend(); ++it) stack.push_back(&*it);
    }
    return names;
}

void add_box(Mesh& m, Vec3 lo, Vec3 hi, int mat) {
    Vec3 c[8];
    // The bits of i choose the side: 1 for x, 2 for y, 4 for z. Corner 5 is therefore (hi.x, lo.y,
    // hi.z). lo must not exceed hi, or faces would point inwards.
    for (int i = 0; i < 8; ++i) c[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    m.add_polygon({c[0], c[2], c[3], c[1]}, {0, 0, -1}, mat, {{0, 1}, {0, 0}, {1, 0}, {1, 1}});
    m.add_polygon({c[4], c[5], c[7], c[6]}, {0, 0, 1}, mat, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    m.add_polygon({c[0], c[4], c[6], c[2]}, {-1, 0, 0}, mat, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    m.add_polygon({c[1], c[3], c[7], c[5]}, {1, 0, 0}, mat, {{0, 1}, {0, 0}, {1, 0}, {1, 1}});
    m.add_polygon({c[2], c[6], c[7], c[3]}, {0, 1, 0}, mat, {{0, 1}, {0, 0}, {1, 0}, {1, 1}});
    m.add_polygon({c[0], c[1], c[5], c[4]}, {0, -1, 0}, mat, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

void add_lathe(Mesh& m, const std::vector<std::array<float, 2>>& profile, int segments, Vec3 centre, int mat,
               float sx, float sz) {
    auto point = [&](size_t i, int s) {
        float a = 2 * static_cast<float>(M_PI) * s / segments;
        return Vec3{centre.x + profile[i][0] * std::cos(a) * sx, centre.y + profile[i][1],
                    centre.z + profile[i][0] * std::sin(a) * sz};
    };
    // The profile lists radius and height and should run from bottom to top for the normals to
    // point outwards. No caps are added, so an end is closed only where its radius reaches 0.
    for (size_t i = 0; i + 1 < profile.size(); ++i)
        for (int s = 0; s < segments; ++s) {
            Vec3 a = point(i, s), b = point(i, s + 1), c = point(i + 1, s + 1), d = point(i + 1, s);
            float am = 2 * static_cast<float>(M_PI) * (s + 0.5f) / segments;
            Vec3 out{std::cos(am), 0, std::sin(am)};
            float dr = profile[i + 1][0] - profile[i][0], dy = profile[i + 1][1] - profile[i][1];
            // Perpendicular to the profile's slope. For a cone narrowing from radius 2 to 0 over
            // height 2, dr is -2 and dy is 2, so it points equally outwards and up.
            Vec3 n = normalize(out * dy + Vec3{0, -dr, 0});
            // At radius 0 two corners fall together on the axis, so a triangle replaces the
            // four-sided face.
            if (profile[i][0] < 1e-4f) m.add_polygon({a, c, d}, n, mat);
            else if (profile[i + 1][0] < 1e-4f) m.add_polygon({a, b, c}, n, mat);
            else m.add_polygon({a, b, c, d}, n, mat);
        }
}

void add_limb(Mesh& m, Vec3 a, Vec3 b, float r0, float r1, int sides, int mat) {
    Vec3 axis = normalize(b - a);
    // A helper parallel to the axis would make the cross product zero, so steep limbs use x
    // instead of y. a and b must differ for the axis to exist.
    Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    Vec3 u = normalize(cross(axis, helper)), v = cross(axis, u);
    auto ring = [&](Vec3 c, float r, int s) {
        float ang = 2 * static_cast<float>(M_PI) * s / sides;
        return c + (u * std::cos(ang) + v * std::sin(ang)) * r;
    };
    for (int s = 0; s < sides; ++s) {
        float am = 2 * static_cast<float>(M_PI) * (s + 0.5f) / sides;
        Vec3 out = u * std::cos(am) + v * std::sin(am);
        m.add_polygon({ring(a, r0, s), ring(a, r0, s + 1), ring(b, r1, s + 1), ring(b, r1, s)}, out, mat);
    }
    // Both ends are closed with one polygon each; add_polygon turns them to face away from the
    // limb.
    std::vector<Vec3> cap_a, cap_b;
    for (int s = 0; s < sides; ++s) {
        cap_a.push_back(ring(a, r0, s));
        cap_b.push_back(ring(b, r1, s));
    }
    m.add_polygon(cap_a, axis * -1, mat);
    m.add_polygon(cap_b, axis, mat);
}

void add_ellipsoid(Mesh& m, Vec3 c, Vec3 r, int slices, int stacks, int mat) {
    auto point = [&](int i, int j, Vec3& n) {
        float phi = static_cast<float>(M_PI) * i / stacks - static_cast<float>(M_PI) / 2;
        float th = 2 * static_cast<float>(M_PI) * j / slices;
        Vec3 unit{std::cos(phi) * std::cos(th), std::sin(phi), std::cos(phi) * std::sin(th)};
        // Dividing by the radii gives the true surface normal, which leans towards the flatter
        // side. Radii must not be 0.
        n = normalize(Vec3{unit.x / r.x, unit.y / r.y, unit.z / r.z});
        return Vec3{c.x + r.x * unit.x, c.y + r.y * unit.y, c.z + r.z * unit.z};
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            Vec3 na, nb, nc, nd;
            Vec3 a = point(i, j, na), b = point(i, j + 1, nb), cc = point(i + 1, j + 1, nc), d = point(i + 1, j, nd);
            Vec3 out = normalize(na + nb + nc + nd);
            // The first and last stacks meet at a pole, where two corners coincide, so they are
            // made of triangles. At least 2 stacks are needed for both ends to close properly.
            if (i == 0) m.add_smooth({a, cc, d}, {na, nc, nd}, out, mat);
            else if (i == stacks - 1) m.add_smooth({a, b, cc}, {na, nb, nc}, out, mat);
            else m.add_smooth({a, b, cc, d}, {na, nb, nc, nd}, out, mat);
        }
}

}  // namespace assetgen
