/*
 * Matrix, quaternion, rotation and colour arithmetic behind the inline vector helpers. A new
 * Matrix is the identity, so the functions here write only the cells that differ from it. inverse
 * and normal_matrix share one 3x3 inversion, and both fall back to the identity when it fails.
 * Only vector_rotate reports bad input through a Result.
 */
#include "scene/math.h"

#include <algorithm>
#include <cmath>

namespace scene {

Matrix Matrix::from_rows(Vector x, Vector y, Vector z, Vector t) {
    Matrix r;
    r.set_row(0, x);
    r.set_row(1, y);
    r.set_row(2, z);
    r.set_row(3, t);
    return r;
}

Matrix Matrix::translation(Vector t) {
    Matrix r;
    r.set_row(3, t);
    return r;
}

Matrix Matrix::scaling(Vector s) {
    Matrix r;
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

Matrix operator*(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
    return r;
}

namespace {

// Inverse of the 3x3 part into r (rows 0-2); false when singular.
bool invert3(const Matrix& a, Matrix& r) {
    const auto& m = a.m;
    // Cofactors of row 0 give the determinant and then, divided by it, column 0 of the inverse.
    // The products are taken in double to limit cancellation.
    double c00 = double(m[1][1]) * m[2][2] - double(m[1][2]) * m[2][1];
    double c01 = double(m[1][2]) * m[2][0] - double(m[1][0]) * m[2][2];
    double c02 = double(m[1][0]) * m[2][1] - double(m[1][1]) * m[2][0];
    double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    // The negated test also refuses a NaN determinant, and r is still untouched here. Scaling by
    // 1e-11 on each axis gives about 1e-33 and counts as singular.
    if (!(std::fabs(det) > 1e-30) || !std::isfinite(det)) return false;
    double inv = 1.0 / det;
    r = Matrix{};
    r.m[0][0] = float(c00 * inv);
    r.m[1][0] = float(c01 * inv);
    r.m[2][0] = float(c02 * inv);
    r.m[0][1] = float((double(m[0][2]) * m[2][1] - double(m[0][1]) * m[2][2]) * inv);
    r.m[1][1] = float((double(m[0][0]) * m[2][2] - double(m[0][2]) * m[2][0]) * inv);
    r.m[2][1] = float((double(m[0][1]) * m[2][0] - double(m[0][0]) * m[2][1]) * inv);
    r.m[0][2] = float((double(m[0][1]) * m[1][2] - double(m[0][2]) * m[1][1]) * inv);
    r.m[1][2] = float((double(m[0][2]) * m[1][0] - double(m[0][0]) * m[1][2]) * inv);
    r.m[2][2] = float((double(m[0][0]) * m[1][1] - double(m[0][1]) * m[1][0]) * inv);
    return true;
}

}  // namespace

Matrix inverse(const Matrix& a) {
    Matrix r;
    if (!invert3(a, r)) return Matrix{};
    // From p' = p A + t follows p = p' A^-1 - t A^-1. A scale of 2 with translation (4, 0, 0)
    // therefore gets row 3 = (-2, 0, 0).
    Vector t = transform_direction(a.row(3), r);
    r.set_row(3, t * -1.0f);
    return r;
}

Matrix normal_matrix(const Matrix& a) {
    Matrix inv;
    if (!invert3(a, inv)) return Matrix{};
    Matrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = inv.m[j][i];
    return r;
}

Quaternion quaternion_from_axis_angle(Vector axis, float radians) {
    Vector k = normalize(axis);
    float s = std::sin(radians * 0.5f);
    return {std::cos(radians * 0.5f), k.x * s, k.y * s, k.z * s};
}

Matrix matrix_from_quaternion(Quaternion q) {
    float n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    if (!(n > 0)) return Matrix{};
    // Dividing by the squared length lets a quaternion of another length give a pure rotation. For
    // 90 degrees about +z, w = z = 0.7071 and s = 2, so zz = wz = 1 and row 0 is (0, 1, 0).
    float s = 2.0f / n;
    float xx = q.x * q.x * s, yy = q.y * q.y * s, zz = q.z * q.z * s;
    float xy = q.x * q.y * s, xz = q.x * q.z * s, yz = q.y * q.z * s;
    float wx = q.w * q.x * s, wy = q.w * q.y * s, wz = q.w * q.z * s;
    Matrix r;
    r.m[0][0] = 1 - (yy + zz), r.m[0][1] = xy + wz, r.m[0][2] = xz - wy;
    r.m[1][0] = xy - wz, r.m[1][1] = 1 - (xx + zz), r.m[1][2] = yz + wx;
    r.m[2][0] = xz + wy, r.m[2][1] = yz - wx, r.m[2][2] = 1 - (xx + yy);
    return r;
}

Quaternion slerp(Quaternion a, Quaternion b, float t) {
    float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    if (d < 0) {
        d = -d;
        b = {-b.w, -b.x, -b.y, -b.z};
    }
    float ka, kb;
    // Near d = 1 the sine below approaches 0 and the division loses accuracy, so close rotations
    // are blended linearly; the normalisation at the end restores unit length.
    if (d > 0.9995f) {
        ka = 1 - t;
        kb = t;
    } else {
        float angle = std::acos(std::min(d, 1.0f));
        float s = std::sin(angle);
        ka = std::sin((1 - t) * angle) / s;
        kb = std::sin(t * angle) / s;
    }
    Quaternion r{a.w * ka + b.w * kb, a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb};
    float n = std::sqrt(r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z);
    if (n > 0) r = {r.w / n, r.x / n, r.y / n, r.z / n};
    return r;
}

Result vector_rotate(Vector& out, Vector v, Vector axis, float radians) {
    Vector k = normalize(axis);
    // normalize returns zero for an axis without usable length, so testing k also catches one
    // whose squared length underflows.
    if (k.x == 0 && k.y == 0 && k.z == 0) return err::bad_value;
    float c = std::cos(radians), s = std::sin(radians);
    out = v * c + cross(k, v) * s + k * (dot(k, v) * (1 - c));
    return ok;
}

namespace {
uint32_t to_byte(float v) {
    // Written negated so that NaN becomes 0. In range, 0.5 gives 127.5, which lround takes to 128.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint32_t>(std::lround(v * 255.0f));
}
}  // namespace

Color create_color_rgba(float red, float green, float blue, float alpha) {
    return (to_byte(alpha) << 24) | (to_byte(red) << 16) | (to_byte(green) << 8) | to_byte(blue);
}

Color create_color_rgb(float red, float green, float blue) {
    return create_color_rgba(red, green, blue, 1.0f);
}

ColorValue color_value(Color c) {
    return {color_red(c) / 255.0f, color_green(c) / 255.0f, color_blue(c) / 255.0f,
            color_alpha(c) / 255.0f};
}

}  // namespace scene
