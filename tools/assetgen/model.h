// Meshes, frames and animation sets as the generator builds them before they
// are written as text .X files (left-handed, y up, front faces clockwise as
// seen from the viewer).
#pragma once
#include <array>
#include <functional>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "image.h"

namespace assetgen {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
// A point from double coordinates.
inline Vec3 v3(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalize(Vec3 a) {
    float l = length(a);
    return l > 1e-12f ? a * (1.0f / l) : Vec3{0, 1, 0};
}

struct Material {
    Color color{1, 1, 1};
    float alpha = 1;
    float power = 0;
    Color specular{0, 0, 0};
    Color emissive{0, 0, 0};
    std::string texture;  // file name in stunt_1/textures/, empty for none
};

struct Mesh {
    std::string name;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;  // one per vertex (empty: none written)
    std::vector<std::array<float, 2>> uvs;  // one per vertex (empty: none written)
    std::vector<std::vector<int>> faces;
    std::vector<int> face_material;  // one per face
    std::vector<Material> materials;

    // Adds a material and returns its index.
    int material(const Material& m) {
        materials.push_back(m);
        return static_cast<int>(materials.size()) - 1;
    }
    // Adds a flat polygon (3 or more corners, in any order around its edge);
    // the corners are turned so the face's front looks along `outward`. Returns
    // the face index.
    int add_polygon(const std::vector<Vec3>& corners, Vec3 outward, int mat,
                    const std::vector<std::array<float, 2>>& uv = {});
    // Adds a polygon with given per-corner normals (smooth shading), front along `outward`.
    int add_smooth(const std::vector<Vec3>& corners, const std::vector<Vec3>& corner_normals, Vec3 outward, int mat,
                   const std::vector<std::array<float, 2>>& uv = {});
    size_t face_count() const { return faces.size(); }
    void append(const Mesh& other);
};

struct Matrix {
    // row-vector convention: p' = p * m; translation in m[12..14]
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Matrix translation(Vec3 t) {
        Matrix r;
        r.m[12] = t.x; r.m[13] = t.y; r.m[14] = t.z;
        return r;
    }
};

struct Frame {
    std::string name;
    Matrix transform;
    std::vector<Mesh> meshes;
    std::vector<Frame> children;
};

struct Quat {
    float w = 1, x = 0, y = 0, z = 0;
};
// Rotation of `angle` radians about a unit axis.
inline Quat axis_angle(Vec3 axis, float angle) {
    axis = normalize(axis);
    float s = std::sin(angle / 2);
    return {std::cos(angle / 2), axis.x * s, axis.y * s, axis.z * s};
}
Quat operator*(Quat a, Quat b);  // a then b applied... see model.cpp
Vec3 rotate(Quat q, Vec3 v);

struct RotationKey {
    int time;
    Quat q;
};
struct PositionKey {
    int time;
    Vec3 p;
};
struct Animation {
    std::string frame;
    std::vector<RotationKey> rotations;
    std::vector<PositionKey> positions;
};

// What one .X file holds: top-level frames (and meshes) plus an optional animation set.
struct Model {
    std::vector<Frame> frames;
    std::vector<Mesh> meshes;
    std::string animation_set;  // name; empty when there are no animations
    std::vector<Animation> animations;

    size_t face_count() const;
    std::vector<std::string> textures() const;  // distinct texture names in first-use order
};

// A material showing `texture` (a file in stunt_1/textures/), tinted by `colour`.
inline Material textured(const std::string& texture, Color colour = {1, 1, 1}) {
    Material m;
    m.color = colour;
    m.texture = texture;
    return m;
}

// A model of one mesh.
inline Model single_mesh(Mesh m) {
    Model model;
    model.meshes.push_back(std::move(m));
    return model;
}

// The .X text of a model ("xof 0302txt 0032").
std::string encode_xfile(const Model& model);

// --- shape builders (model.cpp) ----------------------------------------------------
// Box between two corners, flat faces, one material.
void add_box(Mesh& m, Vec3 lo, Vec3 hi, int mat);
// Rounded body of revolution around the y axis, profile of (radius, y) pairs from bottom to top.
void add_lathe(Mesh& m, const std::vector<std::array<float, 2>>& profile, int segments, Vec3 centre, int mat,
               float sx = 1, float sz = 1);
// Capsule-like limb between two points with radius r0 at a and r1 at b, `sides` sides.
void add_limb(Mesh& m, Vec3 a, Vec3 b, float r0, float r1, int sides, int mat);
// Ellipsoid with radii (rx, ry, rz) around c.
void add_ellipsoid(Mesh& m, Vec3 c, Vec3 r, int slices, int stacks, int mat);

}  // namespace assetgen
