// Display objects: the stand-in for the flipping display the game draws on.
//
// Surfaces live in plain memory owned by this layer: an 8-bit palettised
// surface for the menu pages, 16-bit 5-6-5 surfaces for the race display. A
// primary surface with one back buffer flips: the back buffer's pixels become
// the presented picture and the backend shows them scaled to the window.
// Surfaces are never lost on their own; a test can make them lost.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/results.h"

namespace platform {

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bits = 0;   // bits per pixel
    int32_t pitch = 0;   // bytes per row
};

// Capabilities of a display device.
struct DisplayCaps {
    bool has_3d = false;             // a 3D accelerator is on this device
    uint32_t video_memory_total = 0; // bytes
    uint32_t video_memory_free = 0;  // bytes
};

// A display driver as the driver enumeration lists it. The primary display
// driver has no id.
struct DisplayDriver {
    bool has_id = false;
    int id = 0;
    const char* description = "";
};

namespace surface_caps {
constexpr uint32_t back_buffer = 0x00000004;
constexpr uint32_t complex = 0x00000008;
constexpr uint32_t flip = 0x00000010;
constexpr uint32_t offscreen = 0x00000040;
constexpr uint32_t primary = 0x00000200;
constexpr uint32_t system_memory = 0x00000800;
constexpr uint32_t device_3d = 0x00002000;
constexpr uint32_t video_memory = 0x00004000;
constexpr uint32_t zbuffer = 0x00020000;
}  // namespace surface_caps

namespace cooperative {
constexpr uint32_t normal = 0x08;
constexpr uint32_t exclusive = 0x10;
constexpr uint32_t allow_modex = 0x40;
constexpr uint32_t fullscreen = 0x01;
}  // namespace cooperative

struct SurfaceDesc {
    uint32_t caps = 0;               // surface_caps bits
    uint32_t width = 0;              // 0 with the primary: the display mode's size
    uint32_t height = 0;
    uint32_t back_buffer_count = 0;  // primary with flip: 1
    uint32_t zbuffer_bits = 0;       // depth buffer: 16, 24 or 32
};

struct PixelMasks {
    uint32_t red = 0, green = 0, blue = 0;
    uint32_t bits = 0;
};

// What a lock hands out: the first byte of the surface and its row pitch.
struct SurfaceLock {
    void* bits = nullptr;
    int32_t pitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bits_per_pixel = 0;
};

struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

class Palette {
public:
    PaletteEntry entries[256] = {};
    Result set_entries(int first, int count, const PaletteEntry* values);
};

class DisplayDevice;

class Surface {
public:
    Surface(DisplayDevice* owner, const SurfaceDesc& desc, uint32_t width, uint32_t height,
            uint32_t bits);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Pixels stay put between lock and unlock; nothing else moves them but a flip.
    Result lock(SurfaceLock& out);
    Result unlock();
    bool locked() const { return lock_count_ > 0; }

    bool is_lost() const { return lost_; }
    Result restore();

    // Primary surfaces only: the back buffer's picture becomes the presented one
    // (the pixel memories swap) and the backend presents it, waiting for the
    // display when the backend does.
    Result flip();

    // The back buffer of a flipping primary, or null.
    Surface* back_buffer() const { return back_.get(); }
    Result get_attached_back_buffer(Surface*& out);

    // Attaches a depth buffer (to a back buffer).
    Result add_attached_surface(Surface* depth);
    Surface* attached_depth() const { return depth_; }

    Result get_pixel_format(PixelMasks& out) const;
    Result get_desc(SurfaceDesc& desc, int32_t& pitch) const;

    Result set_palette(Palette* palette);
    Palette* palette() const { return palette_; }

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t bits() const { return bits_; }
    int32_t pitch() const { return pitch_; }
    uint32_t caps() const { return desc_.caps; }

    // Direct access for the presenter, the 3D device and tests.
    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }

    // Makes the surface lost (the test hook for a display that went away).
    void mark_lost() { lost_ = true; }

private:
    friend class DisplayDevice;
    DisplayDevice* owner_;
    SurfaceDesc desc_;
    uint32_t width_, height_, bits_;
    int32_t pitch_;
    std::vector<uint8_t> pixels_;
    int lock_count_ = 0;
    bool lost_ = false;
    std::unique_ptr<Surface> back_;  // flipping chain of a primary
    Surface* depth_ = nullptr;
    Palette* palette_ = nullptr;
    std::vector<uint32_t> shown_;  // the picture as presented, kept from flip to flip
};

// The display device: modes, cooperative level, surfaces and palettes.
class DisplayDevice {
public:
    ~DisplayDevice();

    Result get_caps(DisplayCaps& hardware, DisplayCaps& emulation) const;
    Result get_display_mode(DisplayMode& out) const;

    // Calls `callback` once per display mode the device offers; it returns
    // false to stop the listing.
    template <class F>
    Result enum_display_modes(F&& callback) const {
        Result r = check_enum();
        if (r != ok) return r;
        for (const DisplayMode& m : offered_modes())
            if (!callback(m)) break;
        return ok;
    }

    Result set_cooperative_level(uint32_t flags);
    Result set_display_mode(uint32_t width, uint32_t height, uint32_t bits);
    Result restore_display_mode();

    Result create_surface(const SurfaceDesc& desc, std::unique_ptr<Surface>& out);
    Result create_palette(const PaletteEntry* entries256, std::unique_ptr<Palette>& out);

    const DisplayMode& current_mode() const { return mode_; }
    uint32_t cooperative_level() const { return coop_; }

    // Every live surface of this device (for the lost-surface test hook).
    void mark_all_lost();

private:
    friend Result create_display_device(const DisplayDriver*, std::unique_ptr<DisplayDevice>&);
    friend class Surface;
    DisplayDevice() = default;
    Result check_enum() const;
    static const std::vector<DisplayMode>& offered_modes();

    DisplayMode mode_{640, 480, 16, 1280};
    DisplayMode desktop_{640, 480, 32, 2560};
    uint32_t coop_ = 0;
    bool mode_set_ = false;
    std::vector<Surface*> surfaces_;
};

// Test hooks: the display modes devices offer (empty: the usual list, both
// race modes among others) and the hardware caps they report (null: usual).
void set_offered_modes(const std::vector<DisplayMode>& modes);
void set_hardware_caps(const DisplayCaps* caps);

// Lists the display drivers: the primary display driver only, without an id.
std::vector<DisplayDriver> enumerate_display_drivers();

// Creates the device of a driver (null = the primary display driver).
Result create_display_device(const DisplayDriver* driver, std::unique_ptr<DisplayDevice>& out);

// Shows the surface's picture again without counting a flip (a message drawn
// straight onto the screen).
void show_again(const Surface& s);

// Converts a 16-bit 5-6-5 or an 8-bit palettised surface to 0x00RRGGBB pixels.
void surface_to_rgb(const Surface& s, std::vector<uint32_t>& out);

}  // namespace platform
