// The 3D half of the display set-up: the scene root, the 3D device drawing
// into the back buffer, the viewport band, and the fog.
#include "shell/scene_setup.h"

#include <vector>

#include "images/images.h"
#include "platform/fault.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"

namespace {

Device_Description From_Scene_Caps(const scene::DeviceCaps& caps) {
    return {caps.color_model, caps.depth_bit_depths, caps.render_bit_depths, caps.raster_caps, caps.shade_caps};
}

// What the 3D device draws into: the back buffer and its depth buffer, looked
// up at every render because a flip swaps the back buffer's memory.
scene::RenderTarget Back_Buffer_Target() {
    // Without a back buffer the target is returned as default-constructed.
    scene::RenderTarget t;
    if (!Back_Buffer) return t;
    t.pixels = reinterpret_cast<uint16_t*>(Back_Buffer->data());
    t.pitch = Back_Buffer->pitch();
    t.width = static_cast<int32_t>(Back_Buffer->width());
    t.height = static_cast<int32_t>(Back_Buffer->height());
    platform::Surface* depth = Back_Buffer->attached_depth();
    // Depth values are accessed as 16-bit units, so a depth buffer of another size is left out of
    // the target.
    if (depth && depth->bits() == 16) {
        t.depth = reinterpret_cast<uint16_t*>(depth->data());
        t.depth_pitch = depth->pitch();
    }
    return t;
}

// Takes the pointer by reference and nulls it, so releasing the same object twice does nothing the
// second time.
template <class T>
void Release(T*& object) {
    if (object) object->release();
    object = nullptr;
}

}  // namespace

// Creates nothing: it only asks the platform's fault check about "d3d.query" and reports a nonzero
// code.
int Query_3D_Object() {
    if (int32_t r = platform::check_fault("d3d.query"); r != 0) {
        REPORT_D3D(r);
        return 0;
    }
    return 1;
}

// A failed enumeration returns its code unreported and without calling `each`, so reporting is
// left to the caller.
int32_t Enumerate_3D_Devices(
    const std::function<void(int32_t, const Device_Description&, const Device_Description&)>& each) {
    std::vector<scene::DeviceDescription> devices;
    if (scene::Result r = scene::enumerate_devices(platform::config().software_3d, devices); r != scene::ok)
        return r;
    for (const scene::DeviceDescription& d : devices)
        each(static_cast<int32_t>(d.id), From_Scene_Caps(d.hardware), From_Scene_Caps(d.software));
    return 0;
}

int Create_Scene_Root_Object() {
    scene::Result r = scene::create_root(RM_Root);
    // Each setting is tried only while `r` is still ok, so the code reported is that of the first
    // failure.
    if (r == scene::ok) r = RM_Root->set_default_texture_colors(16);
    if (r == scene::ok) r = RM_Root->set_default_texture_shades(32);
    if (r != scene::ok) {
        REPORT_RM(r);
        return 0;
    }
    Texture_Root = RM_Root;  // the texture callbacks load through it
    return 1;
}

// Needs the scene root, and Camera_Frame for the viewport, so Create_Scene_Root_Object and
// Create_Scene_Frames come first. The height is not used; the width alone picks the band.
int Create_3D_Device(uint32_t width, uint32_t) {
    if (!RM_Root) return 0;
    // A negative Driver_Id falls back to device 0.
    const uint32_t id = Driver_Id >= 0 ? static_cast<uint32_t>(Driver_Id) : 0;
    // The function itself is passed, not its result, so the target can be looked up afresh after
    // each flip.
    scene::Result r = RM_Root->create_device(id, Back_Buffer_Target, RM_Device);
    if (r != scene::ok) {
        REPORT_RM(r);
        return 0;
    }
    if (Alpha_Blend == 1) {
        r = RM_Device->set_render_mode(scene::render_mode::blended_transparency |
                                       scene::render_mode::sorted_transparency);
        if (r != scene::ok) {
            REPORT_RM(r);
            return 0;
        }
    }
    if ((r = RM_Device->set_buffer_count(2)) != scene::ok) {
        REPORT_RM(r);
        return 0;
    }
    // These four settings are wishes: the device does what it can.
    RM_Device->set_quality(scene::quality::gouraud);
    RM_Device->set_dither(false);
    RM_Device->set_texture_quality(scene::TextureQuality::linear);
    RM_Device->set_shades(32);

    // The 3D band between the border picture's top and bottom strips.
    const bool large = width == 640;
    // At width 640 the band starts at row 86 and is 350 high, ending at 436 of 480. Any other
    // width gets the small layout, rows 69 to 349 of 384.
    r = RM_Root->create_viewport(RM_Device, Camera_Frame, 0, large ? 86 : 69, large ? 640 : 512, large ? 350 : 280,
                                 RM_Viewport);
    if (r == scene::ok) r = RM_Viewport->set_back(100000.0f);
    if (r == scene::ok) r = RM_Viewport->set_field(0.75f);
    if (r != scene::ok) {
        REPORT_RM(r);
        return 0;
    }
    return 1;
}

// Having no device counts as success, so 0 means that the device refused the setting.
int Set_Table_Fog_State(float start, float end) {
    if (!RM_Device) return 1;
    return RM_Device->set_table_fog(start, end) == scene::ok ? 1 : 0;
}

int Set_Scene_Fog(bool enable, uint32_t colour, float start, float end, float density, bool linear_mode) {
    if (!Scene_Root_Frame) return 1;
    scene::Frame* root = Scene_Root_Frame;
    // Forces the top byte to full and keeps the lower three: 0x123456 becomes 0xFF123456.
    const scene::Color c = 0xFF000000u | (colour & 0xFFFFFFu);
    if (linear_mode) {
        // The chain stops at the first refused setting, leaving the earlier ones in force. Only
        // this branch sets the fog mode; the other leaves the mode as it was.
        return root->set_scene_fog_color(c) == scene::ok && root->set_scene_fog_mode(scene::FogMode::linear) == scene::ok &&
               root->set_scene_fog_enable(enable) == scene::ok &&
               root->set_scene_fog_params(start, end, density) == scene::ok;
    }
    return root->set_scene_fog_enable(enable) == scene::ok && root->set_scene_fog_color(c) == scene::ok &&
           root->set_scene_fog_params(start, end, density) == scene::ok;
}

int Create_Scene_Frames() {
    // An existing root frame makes a repeated call succeed without building a second scene.
    if (Scene_Root_Frame) return 1;
    if (!RM_Root) return 0;
    scene::Result r = RM_Root->create_frame(nullptr, Scene_Root_Frame);
    // The root frame must exist by now, since it is passed as the camera's parent.
    if (r == scene::ok) r = RM_Root->create_frame(Scene_Root_Frame, Camera_Frame);
    if (r != scene::ok) {
        REPORT_RM(r);
        return 0;
    }
    return 1;
}

// The viewport was created on the device, so it goes first. The frames and scene root stay, and a
// new device can be created for the same scene.
void Release_3D_Device() {
    Release(RM_Viewport);
    Release(RM_Device);
}

// Runs against the order of creation: cached textures and frames go before the root that makes
// scene objects, and the camera before its parent. Texture_Root is cleared before the root is
// released, so it never refers to a released object.
void Release_Scene_Root_Object() {
    Release_Texture_Cache();
    Release(Camera_Frame);
    Release(Scene_Root_Frame);
    Texture_Root = nullptr;
    Release(RM_Root);
}
