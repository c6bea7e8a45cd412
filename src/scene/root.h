// The root of the scene layer: makes every other scene object.
#pragma once
#include <cstdint>

#include "scene/animation.h"
#include "scene/device.h"
#include "scene/frame.h"
#include "scene/mesh.h"
#include "scene/object.h"
#include "scene/texture.h"
#include "scene/viewport.h"

namespace scene {

struct Image;

class Root : public Object {
public:
    // Each create_* hands back a new object with one reference for the
    // caller. Fault names "root.<operation>".
    Result create_frame(Frame* parent, Frame*& out);
    Result create_mesh_builder(MeshBuilder*& out);
    Result create_material(float power, Material*& out);
    Result create_light_rgb(LightType type, float red, float green, float blue, Light*& out);
    Result create_animation_set(AnimationSet*& out);
    // The device is drawn into the target `source` gives; device_id 0 is the
    // default (hardware) device.
    Result create_device(uint32_t device_id, RenderTargetSource source, Device*& out);
    Result create_viewport(Device* device, Frame* camera, int32_t x, int32_t y, int32_t width, int32_t height,
                           Viewport*& out);
    // Reads an 8- or 24-bit BMP or a binary PPM ('\' in the name read as '/').
    // A missing file is file_not_found, a bad one bad_file; both explained in
    // last_error(). "root.load_texture".
    Result load_texture(const char* file, Texture*& out);
    Result create_texture(const Image& image, Texture*& out);  // "root.create_texture"

    // Kept for the game; textures are held in full colour whatever they say.
    Result set_default_texture_colors(uint32_t colors);  // "root.set_default_texture_colors"
    Result set_default_texture_shades(uint32_t shades);  // "root.set_default_texture_shades"
    uint32_t default_texture_colors() const { return texture_colors_; }
    uint32_t default_texture_shades() const { return texture_shades_; }

private:
    friend Result create_root(Root*& out);
    Root() = default;
    uint32_t texture_colors_ = 8;
    uint32_t texture_shades_ = 16;
};

// The root the game starts from. Fault name "root.create".
Result create_root(Root*& out);

}  // namespace scene
