// Vectors, matrices, quaternions and colours of the scene layer.
//
// Space is left-handed with y up; points are row vectors transformed as
// p' = p M, so a matrix's rows 0-2 are the images of the x, y and z axes and
// row 3 is the translation (the .X file layout). Colours are 32-bit 0xAARRGGBB.
#pragma once
#include <cmath>
#include <cstdint>

#include "scene/result.h"

namespace scene {

struct Vector {
    float x = 0, y = 0, z = 0;
};

inline Vector operator+(Vector a, Vector b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector operator-(Vector a, Vector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector operator*(Vector a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector cross(Vector a, Vector b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Inline: the renderer calls these for every vertex it draws.
inline float length(Vector v) { return std::sqrt(dot(v, v)); }
// v scaled to length 1; the zero vector stays zero.
inline Vector normalize(Vector v) {
    float len = length(v);
    if (!(len > 0)) return {};
    return v * (1.0f / len);
}

// The axis-aligned box of a mesh.
struct Box {
    Vector min, max;
};

// An affine 4x4 matrix in row-vector form; the last column is (0, 0, 0, 1).
struct Matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix identity() { return Matrix{}; }
    static Matrix from_rows(Vector x, Vector y, Vector z, Vector t);
    static Matrix translation(Vector t);
    static Matrix scaling(Vector s);
    Vector row(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
    void set_row(int i, Vector v) { m[i][0] = v.x, m[i][1] = v.y, m[i][2] = v.z; }
};

// a then b: p (a b) = (p a) b.
Matrix operator*(const Matrix& a, const Matrix& b);
inline Vector transform_point(Vector p, const Matrix& m) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}
// Rows 0-2 only (no translation).
inline Vector transform_direction(Vector v, const Matrix& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}
// Inverse of an affine matrix; a singular matrix gives the identity.
Matrix inverse(const Matrix& m);
// The matrix that carries normals: the inverse transpose of the 3x3 part.
Matrix normal_matrix(const Matrix& m);

// A rotation quaternion (w, x, y, z) as .X animation keys store it. The
// rotation by angle t about the unit axis a is (cos t/2, a sin t/2); its
// matrix in row-vector form turns the x axis towards +y for a rotation
// about +z.
struct Quaternion {
    float w = 1, x = 0, y = 0, z = 0;
};
Quaternion quaternion_from_axis_angle(Vector axis, float radians);
Matrix matrix_from_quaternion(Quaternion q);
// Spherical interpolation along the shorter arc (q and -q are one rotation).
Quaternion slerp(Quaternion a, Quaternion b, float t);

// Rotates v about `axis` by `radians`, right-hand rule:
// v' = v cos t + (k x v) sin t + k (k . v)(1 - cos t), k = the unit axis.
// A zero axis is bad_value and leaves `out` alone.
Result vector_rotate(Vector& out, Vector v, Vector axis, float radians);

// --- colours ----------------------------------------------------------------

using Color = uint32_t;  // 0xAARRGGBB

// Components are clamped to 0..1 and rounded to 8 bits.
Color create_color_rgba(float red, float green, float blue, float alpha);
Color create_color_rgb(float red, float green, float blue);  // alpha 1
inline uint32_t color_red(Color c) { return (c >> 16) & 255; }
inline uint32_t color_green(Color c) { return (c >> 8) & 255; }
inline uint32_t color_blue(Color c) { return c & 255; }
inline uint32_t color_alpha(Color c) { return c >> 24; }

// A colour as three or four floats 0..1 (lights and materials use these).
struct ColorValue {
    float r = 0, g = 0, b = 0, a = 1;
};
ColorValue color_value(Color c);

}  // namespace scene
