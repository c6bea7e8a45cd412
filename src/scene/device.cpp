/*
 * Describes the two devices a caller can choose from, and creates a device that keeps its render
 * settings. A device stores the callback that supplies its target rather than the pixels, so
 * target() asks again at each call. The setters share one order: fault check first, then a range
 * check where the value has limits, then the store, so a failed call leaves the old setting in
 * place.
 */
#include "scene/device.h"

#include <cmath>
#include <new>

#include "scene/fault.h"

namespace scene {

namespace {

// Fills only the `hardware` half of the description; software_device fills only the other, so the
// fields of the unused half keep their defaults.
DeviceDescription hardware_device() {
    DeviceDescription d;
    d.id = hardware_device_id;
    d.name = "hardware";
    d.description = "Kelvara rasterizer, RGB colour model with fog and blending";
    d.hardware.color_model = color_model::rgb;
    d.hardware.depth_bit_depths = bit_depth::b16;
    d.hardware.render_bit_depths = bit_depth::b16;
    d.hardware.raster_caps = raster_caps::fog_table | raster_caps::fog_vertex;
    d.hardware.shade_caps = shade_caps::alpha_gouraud_blend;
    return d;
}

DeviceDescription software_device() {
    DeviceDescription d;
    d.id = software_device_id;
    d.name = "software";
    d.description = "Kelvara rasterizer, mono colour model";
    d.software.color_model = color_model::mono;
    d.software.depth_bit_depths = bit_depth::b16;
    // Only this device also offers 8-bit rendering; the hardware entry lists 16-bit alone.
    d.software.render_bit_depths = bit_depth::b8 | bit_depth::b16;
    return d;
}

}  // namespace

// Hardware comes first when it is shown. The software device is always in the list, so the result
// is never empty.
std::vector<DeviceDescription> enumerate_devices(bool hide_hardware) {
    std::vector<DeviceDescription> list;
    if (!hide_hardware) list.push_back(hardware_device());
    list.push_back(software_device());
    return list;
}

// The fault check comes before the assignment, so on failure the caller's list is untouched.
Result enumerate_devices(bool hide_hardware, std::vector<DeviceDescription>& out) {
    if (Result r = check_fault("device.enumerate"); r != ok) return r;
    out = enumerate_devices(hide_hardware);
    return ok;
}

// Id 0 stands for the hardware device. The source is called once here to prove that it yields a
// usable target; `out` is written only when everything succeeded.
Result Device::create(uint32_t device_id, RenderTargetSource source, Device*& out) {
    if (device_id == 0) device_id = hardware_device_id;
    if (device_id != hardware_device_id && device_id != software_device_id) return err::bad_value;
    if (!source) return err::bad_device;
    RenderTarget t = source();
    // Pitch is in bytes and a pixel takes two, so a target 640 wide needs a pitch of at least
    // 1280.
    if (!t.pixels || t.width <= 0 || t.height <= 0 || t.pitch < t.width * 2) return err::bad_device;
    auto* d = new (std::nothrow) Device;
    if (!d) return err::bad_alloc;
    d->id_ = device_id;
    d->source_ = std::move(source);
    // The size is taken from this first target; target() does not refresh it when the source later
    // returns another size.
    d->width_ = t.width;
    d->height_ = t.height;
    out = d;
    return ok;
}

// Without a source this gives a default RenderTarget instead of calling an empty function, which
// would throw.
RenderTarget Device::target() const { return source_ ? source_() : RenderTarget{}; }

// Does no work beyond the fault check; its result is the check's own.
Result Device::update() { return check_fault("device.update"); }

Result Device::set_buffer_count(uint32_t count) {
    if (Result r = check_fault("device.set_buffer_count"); r != ok) return r;
    if (count < 1 || count > 3) return err::bad_value;
    buffer_count_ = count;
    return ok;
}

Result Device::set_quality(Quality q) {
    if (Result r = check_fault("device.set_quality"); r != ok) return r;
    quality_ = q;
    return ok;
}

Result Device::set_dither(bool on) {
    if (Result r = check_fault("device.set_dither"); r != ok) return r;
    dither_ = on;
    return ok;
}

Result Device::set_shades(uint32_t shades) {
    if (Result r = check_fault("device.set_shades"); r != ok) return r;
    if (shades < 1 || shades > 256) return err::bad_value;
    shades_ = shades;
    return ok;
}

Result Device::set_texture_quality(TextureQuality q) {
    if (Result r = check_fault("device.set_texture_quality"); r != ok) return r;
    // The cast to unsigned lets one comparison reject everything above mip_linear, including
    // values forced into the enum.
    if (uint32_t(q) > uint32_t(TextureQuality::mip_linear)) return err::bad_value;
    texture_quality_ = q;
    return ok;
}

Result Device::set_render_mode(uint32_t flags) {
    if (Result r = check_fault("device.set_render_mode"); r != ok) return r;
    // Refuses any bit outside the two known flags. Either flag, both or 0 pass, and the new value
    // replaces the old flags rather than adding to them.
    if (flags & ~uint32_t(render_mode::blended_transparency | render_mode::sorted_transparency))
        return err::bad_value;
    render_mode_ = flags;
    return ok;
}

// One call passes three fault points in turn, so a fault set on any of them fails it. The fog
// fields change only after all three and the finite check pass, so start and end are never half
// updated.
Result Device::set_table_fog(float start, float end) {
    if (Result r = check_fault("device.create_execute_buffer"); r != ok) return r;
    if (Result r = check_fault("device.lock_execute_buffer"); r != ok) return r;
    if (Result r = check_fault("device.execute"); r != ok) return r;
    if (!std::isfinite(start) || !std::isfinite(end)) return err::bad_value;
    table_fog_ = true;
    table_fog_start_ = start;
    table_fog_end_ = end;
    return ok;
}

// Switches off the flag alone; the stored start and end remain, and set_table_fog overwrites both
// when fog is turned on again.
Result Device::clear_table_fog() {
    if (Result r = check_fault("device.execute"); r != ok) return r;
    table_fog_ = false;
    return ok;
}

}  // namespace scene
