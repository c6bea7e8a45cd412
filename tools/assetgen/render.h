// A small z-buffered software renderer for the generator's own pictures of
// its models (the racer page pictures): perspective camera, one directional
// light plus ambient, per-face lighting with material colour and specular.
#pragma once
#include "image.h"
#include "model.h"

namespace assetgen {

struct Camera {
    Vec3 eye, target, up{0, 1, 0};
    float field = 0.5f;  // half the view width at distance 1
};

struct Lighting {
    Vec3 direction = normalize(Vec3{-0.6f, -0.8f, 0.5f});  // the way the light shines
    Color light{1.05f, 1.05f, 1.05f};
    Color ambient{0.35f, 0.35f, 0.4f};
};

// Draws the mesh over `img` (whose pixels are the background), supersampled
// `ss` times in each direction.
void render_mesh(Image& img, const Mesh& mesh, const Camera& cam, const Lighting& light, int ss = 3);

}  // namespace assetgen
