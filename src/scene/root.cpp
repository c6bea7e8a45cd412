/*
 * Makes scene objects by handing the work to each class's own static create. Every factory first
 * asks check_fault under its own name and returns any code other than ok at once, before it looks
 * at an argument or writes out. Textures from files take one step more, since the picture is
 * decoded first. The two default texture numbers are the state kept here, and making a texture
 * does not consult them.
 */
#include "scene/root.h"

#include <new>

#include "scene/fault.h"
#include "scene/image_file.h"

namespace scene {

Result create_root(Root*& out) {
    if (Result r = check_fault("root.create"); r != ok) return r;
    // Running out of memory shows as null here, not as an exception, and out is written only after
    // that check.
    auto* root = new (std::nothrow) Root;
    if (!root) return err::bad_alloc;
    out = root;
    return ok;
}

Result Root::create_frame(Frame* parent, Frame*& out) {
    if (Result r = check_fault("root.create_frame"); r != ok) return r;
    return Frame::create(parent, out);
}

Result Root::create_mesh_builder(MeshBuilder*& out) {
    if (Result r = check_fault("root.create_mesh_builder"); r != ok) return r;
    return MeshBuilder::create(out);
}

Result Root::create_material(float power, Material*& out) {
    if (Result r = check_fault("root.create_material"); r != ok) return r;
    return Material::create(power, out);
}

Result Root::create_light_rgb(LightType type, float red, float green, float blue, Light*& out) {
    if (Result r = check_fault("root.create_light"); r != ok) return r;
    return Light::create_rgb(type, red, green, blue, out);
}

Result Root::create_animation_set(AnimationSet*& out) {
    if (Result r = check_fault("root.create_animation_set"); r != ok) return r;
    return AnimationSet::create(out);
}

Result Root::create_device(uint32_t device_id, RenderTargetSource source, Device*& out) {
    if (Result r = check_fault("root.create_device"); r != ok) return r;
    return Device::create(device_id, std::move(source), out);
}

Result Root::create_viewport(Device* device, Frame* camera, int32_t x, int32_t y, int32_t width, int32_t height,
                             Viewport*& out) {
    if (Result r = check_fault("root.create_viewport"); r != ok) return r;
    return Viewport::create(device, camera, x, y, width, height, out);
}

// Goes straight to Texture::create, so a fault set for root.create_texture does not reach file
// loads. Reader failures pass through unchanged, and the local image can go at return because the
// texture copies its pixels.
Result Root::load_texture(const char* file, Texture*& out) {
    if (Result r = check_fault("root.load_texture"); r != ok) return r;
    if (!file) return err::bad_value;
    Image image;
    if (Result r = read_image_file(file, image); r != ok) return r;
    return Texture::create(image, out);
}

Result Root::create_texture(const Image& image, Texture*& out) {
    if (Result r = check_fault("root.create_texture"); r != ok) return r;
    return Texture::create(image, out);
}

Result Root::set_default_texture_colors(uint32_t colors) {
    if (Result r = check_fault("root.set_default_texture_colors"); r != ok) return r;
    texture_colors_ = colors;
    return ok;
}

Result Root::set_default_texture_shades(uint32_t shades) {
    if (Result r = check_fault("root.set_default_texture_shades"); r != ok) return r;
    texture_shades_ = shades;
    return ok;
}

}  // namespace scene
