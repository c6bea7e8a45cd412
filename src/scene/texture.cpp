/*
 * Keeps pictures, materials and lights as checked values. A texture holds its picture unchanged
 * and derives from it a second copy with power-of-two sides for sampling. The two decal setters
 * just mark that copy stale, and the next call of texels() rebuilds it, so several changes in a
 * row cost one rebuild.
 */
#include "scene/texture.h"

#include <cmath>
#include <new>

#include "scene/fault.h"
#include "scene/image_file.h"

namespace scene {

Result Texture::create(const Image& image, Texture*& out) {
    // The pixel count must match the sides exactly, because pixel() and texels() index by row and
    // column with no further check against the vector. The product is taken in size_t so large
    // sides do not overflow an int32_t.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height))
        return err::bad_value;
    auto* t = new (std::nothrow) Texture;
    if (!t) return err::bad_alloc;
    t->width_ = image.width;
    t->height_ = image.height;
    t->pixels_ = image.pixels;
    out = t;
    return ok;
}

Result Texture::set_decal_transparency(bool on) {
    if (Result r = check_fault("texture.set_decal_transparency"); r != ok) return r;
    decal_transparency_ = on;
    texels_dirty_ = true;
    return ok;
}

Result Texture::set_decal_transparent_color(Color color) {
    if (Result r = check_fault("texture.set_decal_transparent_color"); r != ok) return r;
    transparent_color_ = color;
    texels_dirty_ = true;
    return ok;
}

uint32_t Texture::pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[size_t(y) * width_ + x];
}

namespace {
// Gives 128 for 100 and 256 for 256. The doubling stops at 16384, so a longer side is shrunk to
// that.
int32_t power_of_two_at_least(int32_t n) {
    int32_t p = 1;
    while (p < n && p < (1 << 14)) p <<= 1;
    return p;
}
}  // namespace

// Const to callers, but a stale copy is rebuilt in place without a lock. After a change, one call
// must finish before several threads read the texels.
const Texture::Texels& Texture::texels() const {
    if (!texels_dirty_) return texels_;
    Texels& t = texels_;
    t.width = power_of_two_at_least(width_);
    t.height = power_of_two_at_least(height_);
    // The shift is the base-two logarithm of the width: 128 gives shift 7 and mask 127, so masking
    // a coordinate wraps it.
    t.width_shift = 0;
    while ((1 << t.width_shift) < t.width) ++t.width_shift;
    t.width_mask = uint32_t(t.width - 1);
    t.height_mask = uint32_t(t.height - 1);
    t.texels.resize(size_t(t.width) * t.height);
    t.has_transparent = false;
    uint32_t key = transparent_color_ & 0xFFFFFF;
    for (int32_t y = 0; y < t.height; ++y) {
        // Nearest-row stretch in 64 bits. With 100 rows stretched to 128, row 64 reads row 50 and
        // row 127 reads row 99, so the source index stays inside the picture.
        int32_t sy = int32_t(int64_t(y) * height_ / t.height);
        for (int32_t x = 0; x < t.width; ++x) {
            int32_t sx = int32_t(int64_t(x) * width_ / t.width);
            uint32_t c = pixels_[size_t(sy) * width_ + sx] & 0xFFFFFF;
            if (decal_transparency_ && c == key) {
                // The top byte was masked off above, so a set top byte can mean nothing but a
                // transparent texel.
                c |= 0xFF000000u;
                t.has_transparent = true;
            }
            t.texels[size_t(y) * t.width + x] = c;
        }
    }
    texels_dirty_ = false;
    return t;
}

// --- materials ---------------------------------------------------------------

Result Material::create(float power, Material*& out) {
    auto* m = new (std::nothrow) Material;
    if (!m) return err::bad_alloc;
    m->power_ = power;
    out = m;
    return ok;
}

Result Material::set_power(float power) {
    if (Result r = check_fault("material.set_power"); r != ok) return r;
    power_ = power;
    return ok;
}

Result Material::set_specular(float red, float green, float blue) {
    if (Result r = check_fault("material.set_specular"); r != ok) return r;
    specular_ = {red, green, blue, 1};
    return ok;
}

Result Material::set_emissive(float red, float green, float blue) {
    if (Result r = check_fault("material.set_emissive"); r != ok) return r;
    emissive_ = {red, green, blue, 1};
    return ok;
}

// --- lights ---------------------------------------------------------------------

Result Light::create_rgb(LightType type, float red, float green, float blue, Light*& out) {
    if (uint32_t(type) > uint32_t(LightType::parallel_point)) return err::bad_value;
    auto* l = new (std::nothrow) Light;
    if (!l) return err::bad_alloc;
    l->type_ = type;
    l->color_ = {red, green, blue, 1};
    out = l;
    return ok;
}

Result Light::set_range(float range) {
    if (Result r = check_fault("light.set_range"); r != ok) return r;
    // Written as a negation so that NaN is refused along with zero and negative ranges; infinity,
    // the initial value, passes.
    if (!(range > 0)) return err::bad_value;
    range_ = range;
    return ok;
}

Result Light::set_color_rgb(float red, float green, float blue) {
    if (Result r = check_fault("light.set_color"); r != ok) return r;
    color_ = {red, green, blue, 1};
    return ok;
}

}  // namespace scene
