// Textures, materials and lights: what a mesh is painted and lit with.
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "scene/math.h"
#include "scene/object.h"

namespace scene {

struct Image;

// A picture laid on mesh faces. Texture coordinates wrap; (0, 0) is the top
// left corner of the picture. A device of linear texture quality filters
// between the four nearest texels; otherwise the nearest texel is taken.
class Texture : public Object {
public:
    // Makes a texture of `image` (the root's load_texture reads files).
    static Result create(const Image& image, Texture*& out);

    // Decal transparency: texels of exactly the transparent colour (compared
    // on red, green and blue; alpha ignored) are not drawn. Off by default;
    // the default transparent colour is black. Fault names
    // "texture.set_decal_transparency", "texture.set_decal_transparent_color".
    Result set_decal_transparency(bool on);
    bool decal_transparency() const { return decal_transparency_; }
    Result set_decal_transparent_color(Color color);
    Color decal_transparent_color() const { return transparent_color_; }

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // The picture's colour at (x, y), 0x00RRGGBB; 0 outside the picture.
    uint32_t pixel(int32_t x, int32_t y) const;

    // What the rasterizer samples: power-of-two sides (a picture of another
    // size is stretched to the next power of two), texels 0x00RRGGBB with
    // 0xFF000000 set on decal-transparent texels.
    struct Texels {
        std::vector<uint32_t> texels;
        int32_t width = 0, height = 0;
        int32_t width_shift = 0;
        uint32_t width_mask = 0, height_mask = 0;
        bool has_transparent = false;
    };
    const Texels& texels() const;

private:
    Texture() = default;
    int32_t width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
    bool decal_transparency_ = false;
    Color transparent_color_ = 0;
    mutable Texels texels_;
    mutable bool texels_dirty_ = true;
};

// How a surface answers light: specular power and colour, emitted colour.
// A material's power of 0 or less means no specular highlight.
class Material : public Object {
public:
    static Result create(float power, Material*& out);
    // Fault names "material.set_power", "material.set_specular", "material.set_emissive".
    Result set_power(float power);
    Result set_specular(float red, float green, float blue);
    Result set_emissive(float red, float green, float blue);
    float power() const { return power_; }
    ColorValue specular() const { return specular_; }
    ColorValue emissive() const { return emissive_; }

private:
    Material() = default;
    float power_ = 0;
    ColorValue specular_{1, 1, 1, 1};
    ColorValue emissive_{0, 0, 0, 1};
};

enum class LightType : uint32_t {
    ambient = 0,
    point = 1,        // shines from its frame's origin in every direction
    spot = 2,         // treated as a point light
    directional = 3,  // shines along its frame's +z from infinitely far
    parallel_point = 4,  // treated as a point light
};

// A light shines on what hangs under the scene it is attached to (through a
// frame's add_light). Colours may exceed 1.
class Light : public Object {
public:
    static Result create_rgb(LightType type, float red, float green, float blue, Light*& out);
    // Point lights reach no further than the range (scene units); the range is
    // unlimited until set. Fault name "light.set_range".
    Result set_range(float range);
    float range() const { return range_; }
    // Fault name "light.set_color".
    Result set_color_rgb(float red, float green, float blue);
    LightType type() const { return type_; }
    ColorValue color() const { return color_; }

private:
    Light() = default;
    LightType type_ = LightType::ambient;
    ColorValue color_;
    float range_ = std::numeric_limits<float>::infinity();
};

}  // namespace scene
