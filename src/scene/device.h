// The 3D device: draws into a 16-bit 5-6-5 render target with a 16-bit depth
// buffer, and the list of devices the game chooses from at start-up.
//
// The device does not own its target: a function handed in at creation
// fetches it (the back buffer's memory changes at every flip), once at
// creation to learn its size and again at every clear and render.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "scene/mesh.h"
#include "scene/object.h"

namespace scene {

struct RenderTarget {
    uint16_t* pixels = nullptr;  // 5-6-5 pixels
    int32_t pitch = 0;           // bytes per row of pixels
    int32_t width = 0, height = 0;
    uint16_t* depth = nullptr;   // 16-bit depth, 0 near .. 0xFFFF far; null: the device keeps its own
    int32_t depth_pitch = 0;     // bytes per row of depth
};
using RenderTargetSource = std::function<RenderTarget()>;

// Device capability words (the values the start-up's driver choice tests).
namespace color_model {
constexpr uint32_t mono = 1;  // lit by intensity only, in a number of shades
constexpr uint32_t rgb = 2;
}  // namespace color_model
namespace bit_depth {
constexpr uint32_t b8 = 0x800, b16 = 0x400, b24 = 0x200, b32 = 0x100;
}
namespace raster_caps {
constexpr uint32_t fog_vertex = 0x80, fog_table = 0x100;
}
namespace shade_caps {
constexpr uint32_t alpha_gouraud_blend = 0x4000;
}
namespace render_mode {
constexpr uint32_t blended_transparency = 1;  // faces whose colour has alpha below 1 are blended
constexpr uint32_t sorted_transparency = 2;   // ... and drawn back to front after the others
}  // namespace render_mode
enum class TextureQuality : uint32_t { nearest = 0, linear = 1, mip_nearest = 2, mip_linear = 3 };

// Device ids; 0 asks for the default device (the hardware one).
constexpr uint32_t hardware_device_id = 1;
constexpr uint32_t software_device_id = 2;

struct DeviceCaps {
    uint32_t color_model = 0;  // 0: this side of the device does not exist
    uint32_t depth_bit_depths = 0;
    uint32_t render_bit_depths = 0;
    uint32_t raster_caps = 0;
    uint32_t shade_caps = 0;
};

// A device as the list gives it: a "hardware" description (the accelerated
// side) and a "software" one; a device has one of the two.
struct DeviceDescription {
    uint32_t id = 0;
    const char* name = "";
    const char* description = "";
    DeviceCaps hardware;
    DeviceCaps software;
};

// The devices: "hardware" (RGB colour model, 16-bit depth, table and vertex
// fog, alpha-blended Gouraud) and "software" (mono colour model, no fog, no
// blending). Both are this layer's rasterizer. `hide_hardware` leaves the
// hardware one out (the game's --software-3d). Fault name "device.enumerate".
Result enumerate_devices(bool hide_hardware, std::vector<DeviceDescription>& out);
std::vector<DeviceDescription> enumerate_devices(bool hide_hardware);

class Device : public Object {
public:
    // bad_device when the source gives no pixels or a pitch too small for its
    // width; bad_value for an unknown id.
    static Result create(uint32_t device_id, RenderTargetSource source, Device*& out);

    // Presentation belongs to the display's flip: nothing to do here.
    Result update();  // "device.update"

    // Settings; fault names "device.<operation>".
    Result set_buffer_count(uint32_t count);  // 1 to 3
    Result set_quality(Quality q);            // caps every mesh's quality; default gouraud
    Result set_dither(bool on);               // kept; the rasterizer does not dither
    Result set_shades(uint32_t shades);       // shades of the mono colour model (1 to 256)
    Result set_texture_quality(TextureQuality q);  // linear (and mip_linear): bilinear filtering
    Result set_render_mode(uint32_t flags);   // render_mode bits

    // Linear table fog by depth, from `start` (no fog) to `end` (all fog),
    // used while the scene's fog is on; it takes the place of the scene's own
    // fog start and end. The set-up has three steps that each can fail, as the
    // execute-buffer path it stands for: "device.create_execute_buffer",
    // "device.lock_execute_buffer" and "device.execute".
    Result set_table_fog(float start, float end);
    Result clear_table_fog();

    uint32_t id() const { return id_; }
    bool software() const { return id_ == software_device_id; }
    uint32_t color_model() const { return software() ? color_model::mono : color_model::rgb; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    uint32_t buffer_count() const { return buffer_count_; }
    Quality quality() const { return quality_; }
    bool dither() const { return dither_; }
    uint32_t shades() const { return shades_; }
    TextureQuality texture_quality() const { return texture_quality_; }
    uint32_t render_mode() const { return render_mode_; }
    bool table_fog() const { return table_fog_; }
    float table_fog_start() const { return table_fog_start_; }
    float table_fog_end() const { return table_fog_end_; }

    // The target as the source gives it now (pixels null when it gives none).
    RenderTarget target() const;

    // Prefer create(). A device constructed directly has no target: viewports
    // on it draw nothing. It belongs to its owner and must never be released.
    Device() = default;
    ~Device() override = default;

private:
    uint32_t id_ = hardware_device_id;
    RenderTargetSource source_;
    int32_t width_ = 0, height_ = 0;
    uint32_t buffer_count_ = 1;
    Quality quality_ = quality::gouraud;
    bool dither_ = false;
    uint32_t shades_ = 32;
    TextureQuality texture_quality_ = TextureQuality::nearest;
    uint32_t render_mode_ = 0;
    bool table_fog_ = false;
    float table_fog_start_ = 0, table_fog_end_ = 1;
};

}  // namespace scene
