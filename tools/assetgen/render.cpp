/*
 * Draws a mesh into a picture by flat-shading each face once and rasterising it as a fan of
 * triangles. Faces turned away are dropped first; the rest are projected through the camera basis
 * into oversized colour, depth and coverage buffers, where the nearest surface wins each sample.
 * Only after all faces are in are the samples averaged down and blended over the pixels already in
 * the image, so the background shows wherever nothing was hit.
 */
#include "render.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace assetgen {

void render_mesh(Image& img, const Mesh& mesh, const Camera& cam, const Lighting& light, int ss) {
    int W = img.w * ss, H = img.h * ss;
    std::vector<Color> colour(size_t(W) * H);
    // Infinite depth lets the first surface to reach a sample pass the nearer-than test.
    std::vector<float> depth(size_t(W) * H, std::numeric_limits<float>::infinity());
    std::vector<uint8_t> covered(size_t(W) * H, 0);
    // camera basis (left-handed: x right, y up, z forward)
    Vec3 fwd = normalize(cam.target - cam.eye);
    Vec3 right = normalize(cross(cam.up, fwd));
    Vec3 up = cross(fwd, right);
    float half_w = float(W) / 2, half_h = float(H) / 2;
    auto project = [&](Vec3 p, float& sx, float& sy, float& z) {
        Vec3 d = p - cam.eye;
        z = dot(d, fwd);
        float x = dot(d, right), y = dot(d, up);
        // Both axes scale by half the width, which keeps shapes undistorted in a non-square
        // picture. With W 200, H 100 and field 0.5, a point at depth 10 lying 5 right and 2.5 up
        // lands at (200, 0), the top right corner.
        sx = half_w + x / (z * cam.field) * half_w;
        sy = half_h - y / (z * cam.field) * half_w;
    };
    for (size_t f = 0; f < mesh.faces.size(); ++f) {
        const std::vector<int>& idx = mesh.faces[f];
        const Material& m = mesh.materials.empty() ? Material{} : mesh.materials[size_t(mesh.face_material[f])];
        // face normal from the first triangle; skip faces turned away
        Vec3 a = mesh.vertices[size_t(idx[0])], b = mesh.vertices[size_t(idx[1])], c = mesh.vertices[size_t(idx[2])];
        // Vertices must run clockwise as seen from the front for this normal to point at the
        // viewer; the opposite order gets the face culled.
        Vec3 n = normalize(cross(b - a, c - a));
        if (dot(n, a - cam.eye) >= 0) continue;
        float diffuse = std::max(0.0f, -dot(n, light.direction));
        Vec3 view = normalize(cam.eye - a);
        Vec3 half = normalize(view - light.direction);
        // A power of zero turns the highlight off.
        float spec = m.power > 0 ? std::pow(std::max(0.0f, dot(n, half)), m.power) : 0;
        Color col{m.color.r * (light.ambient.r + light.light.r * diffuse) + m.specular.r * spec,
                  m.color.g * (light.ambient.g + light.light.g * diffuse) + m.specular.g * spec,
                  m.color.b * (light.ambient.b + light.light.b * diffuse) + m.specular.b * spec};
        // The fan around the first vertex fills a polygon correctly only if it is convex.
        for (size_t k = 1; k + 1 < idx.size(); ++k) {
            float x[3], y[3], z[3];
            Vec3 p[3] = {a, mesh.vertices[size_t(idx[k])], mesh.vertices[size_t(idx[k + 1])]};
            bool behind = false;
            for (int i = 0; i < 3; ++i) {
                project(p[i], x[i], y[i], z[i]);
                behind |= z[i] < 0.05f;
            }
            // There is no clipping: one corner nearer than 0.05 drops the whole triangle.
            if (behind) continue;
            float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
            if (std::fabs(area) < 1e-6f) continue;
            int x0 = std::max(0, int(std::floor(std::min({x[0], x[1], x[2]}))));
            int x1 = std::min(W - 1, int(std::ceil(std::max({x[0], x[1], x[2]}))));
            int y0 = std::max(0, int(std::floor(std::min({y[0], y[1], y[2]}))));
            int y1 = std::min(H - 1, int(std::ceil(std::max({y[0], y[1], y[2]}))));
            for (int py = y0; py <= y1; ++py)
                for (int px = x0; px <= x1; ++px) {
                    float sx = px + 0.5f, sy = py + 0.5f;
                    // Dividing by the signed area makes inside weights positive for either screen
                    // winding.
                    float w0 = ((x[1] - sx) * (y[2] - sy) - (x[2] - sx) * (y[1] - sy)) / area;
                    float w1 = ((x[2] - sx) * (y[0] - sy) - (x[0] - sx) * (y[2] - sy)) / area;
                    float w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    // perspective-correct depth
                    float inv = w0 / z[0] + w1 / z[1] + w2 / z[2];
                    float d = 1 / inv;
                    size_t i = size_t(py) * W + px;
                    // At equal depth the face drawn earlier stays.
                    if (d < depth[i]) {
                        depth[i] = d;
                        colour[i] = col;
                        covered[i] = 1;
                    }
                }
        }
    }
    // resolve: average the samples of each pixel, background where nothing was drawn
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            Color sum{};
            int hits = 0;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    size_t k = size_t(y * ss + j) * W + (x * ss + i);
                    if (covered[k]) {
                        sum = add(sum, colour[k]);
                        ++hits;
                    }
                }
            if (hits) {
                // Coverage sets the blend: with ss 3 and 6 of 9 samples hit, the mean of those 6
                // gets weight 2/3.
                float a = float(hits) / float(ss * ss);
                img.at(x, y) = mix(img.at(x, y), scale(sum, 1.0f / hits), a);
            }
        }
}

}  // namespace assetgen
