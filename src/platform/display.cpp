/*
 * Keeps display surfaces as byte vectors in memory and turns the front picture into 0x00RRGGBB
 * pixels for present(). A DisplayDevice creates surfaces at the size and depth of its current
 * mode, and each surface registers itself in the device's list so that loss and teardown can reach
 * it. Drawing goes through lock and unlock on the back buffer; flip then swaps the pixel memories,
 * converts the new front and presents it. Calls that return a Result ask check_fault first, so a
 * planned fault leaves the objects unchanged.
 */
#include "platform/display.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/fault.h"
#include "platform/platform.h"

namespace platform {

// Any planned fault code comes back as err::generic here. The range must end within the 256
// entries: first 250 with count 6 fits, count 7 is refused.
Result Palette::set_entries(int first, int count, const PaletteEntry* values) {
    if (check_fault("palette.set_entries") != ok) return err::generic;
    if (first < 0 || count < 0 || first + count > 256 || !values) return err::invalid_params;
    std::copy(values, values + count, entries + first);
    return ok;
}

// --- surfaces ---------------------------------------------------------------

Surface::Surface(DisplayDevice* owner, const SurfaceDesc& desc, uint32_t width, uint32_t height,
                 uint32_t bits)
    : owner_(owner), desc_(desc), width_(width), height_(height), bits_(bits),
      pitch_(static_cast<int32_t>(width * (bits / 8))),
      pixels_(static_cast<size_t>(pitch_) * height, 0) {
    // Back buffers register here too, since they are built with the same owner, so mark_all_lost
    // reaches them.
    if (owner_) owner_->surfaces_.push_back(this);
}

Surface::~Surface() {
    back_.reset();
    // The owner is null when the device was destroyed first; its list is gone then and must not be
    // touched.
    if (owner_) {
        auto& list = owner_->surfaces_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

Result Surface::lock(SurfaceLock& out) {
    if (Result r = check_fault("surface.lock"); r != ok) return r;
    if (lost_) return err::surface_lost;
    // Locks nest: each one needs its own unlock, and flip answers surface_busy until both counts
    // are back to zero.
    ++lock_count_;
    out.bits = pixels_.data();
    out.pitch = pitch_;
    out.width = width_;
    out.height = height_;
    out.bits_per_pixel = bits_;
    return ok;
}

Result Surface::unlock() {
    if (Result r = check_fault("surface.unlock"); r != ok) return r;
    if (lock_count_ == 0) return err::not_locked;
    --lock_count_;
    return ok;
}

Result Surface::restore() {
    if (Result r = check_fault("surface.restore"); r != ok) return r;
    // Only the lost flags are cleared; the pixels stay as they were, and the back buffer is
    // restored along with its primary.
    lost_ = false;
    if (back_) back_->lost_ = false;
    return ok;
}

Result Surface::flip() {
    if (Result r = check_fault("surface.flip"); r != ok) return r;
    if (!back_) return err::not_flippable;
    if (lost_ || back_->lost_) return err::surface_lost;
    if (lock_count_ || back_->lock_count_) return err::surface_busy;
    // Swapping exchanges the vectors' storage without copying, so a pointer taken earlier from the
    // back buffer now points into the front picture. The back buffer is left holding the previous
    // front picture, not a blank one. Both surfaces share size and depth, so the pitches still
    // fit.
    pixels_.swap(back_->pixels_);
    surface_to_rgb(*this, shown_);
    present(shown_.data(), width_, height_);
    return ok;
}

Result Surface::get_attached_back_buffer(Surface*& out) {
    if (Result r = check_fault("surface.get_attached"); r != ok) return r;
    out = back_.get();
    return out ? ok : err::not_found;
}

Result Surface::add_attached_surface(Surface* depth) {
    if (Result r = check_fault("surface.add_attached"); r != ok) return r;
    // The depth buffer is borrowed, not owned. There is no detach, so a second attach fails even
    // with the same surface.
    if (!depth || !(depth->caps() & surface_caps::zbuffer)) return err::invalid_params;
    if (depth_) return err::surface_already_attached;
    depth_ = depth;
    return ok;
}

Result Surface::get_pixel_format(PixelMasks& out) const {
    if (Result r = check_fault("surface.get_pixel_format"); r != ok) return r;
    out = {};
    out.bits = bits_;
    // Masks are given for 16-bit surfaces only; at other depths they stay zero and just the bit
    // count is filled in.
    if (bits_ == 16) {
        out.red = 0xF800;
        out.green = 0x07E0;
        out.blue = 0x001F;
    }
    return ok;
}

Result Surface::get_desc(SurfaceDesc& desc, int32_t& pitch) const {
    if (Result r = check_fault("surface.get_desc"); r != ok) return r;
    desc = desc_;
    // The stored description may hold 0 by 0 for a primary, so the real size replaces it.
    desc.width = width_;
    desc.height = height_;
    pitch = pitch_;
    return ok;
}

Result Surface::set_palette(Palette* palette) {
    if (Result r = check_fault("surface.set_palette"); r != ok) return r;
    // The palette is borrowed and must outlive its use by either surface. The back buffer gets the
    // same pointer because it is a surface of its own with its own palette field.
    palette_ = palette;
    if (back_) back_->palette_ = palette;
    return ok;
}

void show_again(const Surface& s) {
    std::vector<uint32_t> rgb;
    surface_to_rgb(s, rgb);
    redisplay(rgb.data(), s.width(), s.height());
}

namespace {

// One 5-6-5 pixel as 0x00RRGGBB, each channel widened by repeating its top bits.
inline uint32_t rgb_of_565(uint16_t p) {
    uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    // Repeating the top bits maps full scale to 255: red 31 gives 248 | 7. For example 0x8410
    // splits into 16, 32 and 16, which widen to 132, 130 and 132, so the result is 0x848284.
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// A row of n 5-6-5 pixels, eight at a time where SSE2 is there.
void row_565(const uint8_t* row, uint32_t* dst, uint32_t n) {
    uint32_t x = 0;
#if defined(__SSE2__)
    const __m128i low5 = _mm_set1_epi16(31), low6 = _mm_set1_epi16(63);
    // Runs only while eight whole pixels remain, so neither the 16-byte load nor the two stores
    // pass the end of the row. The unaligned forms allow any row address.
    for (; x + 8 <= n; x += 8) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 2));
        __m128i r = _mm_srli_epi16(p, 11);
        __m128i g = _mm_and_si128(_mm_srli_epi16(p, 5), low6);
        __m128i b = _mm_and_si128(p, low5);
        r = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
        g = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
        b = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
        // Each 16-bit lane now holds green above blue. Interleaving with r puts red in the upper
        // half of each 32-bit pixel, giving 0x00RRGGBB in little-endian order; the low half yields
        // pixels 0 to 3, the high half 4 to 7.
        __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_unpacklo_epi16(gb, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 4), _mm_unpackhi_epi16(gb, r));
    }
#endif
    // Finishes what the blocks left over, for example the last 4 of 20 pixels, or the whole row
    // without SSE2. The memcpy reads a pixel without alignment or aliasing trouble.
    for (; x < n; ++x) {
        uint16_t p;
        std::memcpy(&p, row + x * 2, 2);
        dst[x] = rgb_of_565(p);
    }
}

}  // namespace

void surface_to_rgb(const Surface& s, std::vector<uint32_t>& out) {
    out.resize(static_cast<size_t>(s.width()) * s.height());
    const uint8_t* base = s.data();
    for (uint32_t y = 0; y < s.height(); ++y) {
        const uint8_t* row = base + static_cast<size_t>(y) * s.pitch();
        uint32_t* dst = out.data() + static_cast<size_t>(y) * s.width();
        if (s.bits() == 16) {
            row_565(row, dst, s.width());
        } else if (s.bits() == 8) {
            const Palette* pal = s.palette();
            for (uint32_t x = 0; x < s.width(); ++x) {
                if (!pal) {
                    // Without a palette the index is shown as a grey level: 0x80 becomes 0x808080.
                    dst[x] = row[x] * 0x010101u;
                } else {
                    const PaletteEntry& e = pal->entries[row[x]];
                    dst[x] = (uint32_t{e.red} << 16) | (uint32_t{e.green} << 8) | e.blue;
                }
            }
        } else {
            // Depths other than 16 and 8 bits have no conversion and come out black.
            std::fill(dst, dst + s.width(), 0u);
        }
    }
}

// --- the display device -----------------------------------------------------

namespace {
std::vector<DisplayMode> g_test_modes;
bool g_test_caps_set = false;
DisplayCaps g_test_caps;
}  // namespace

void set_offered_modes(const std::vector<DisplayMode>& modes) { g_test_modes = modes; }

void set_hardware_caps(const DisplayCaps* caps) {
    // Null only drops the flag; the caps set earlier stay stored but are no longer reported.
    g_test_caps_set = caps != nullptr;
    if (caps) g_test_caps = *caps;
}

DisplayDevice::~DisplayDevice() {
    // Surfaces may outlive the device. Clearing their owner keeps their destructors away from the
    // dead list.
    for (Surface* s : surfaces_) s->owner_ = nullptr;
}

Result DisplayDevice::get_caps(DisplayCaps& hardware, DisplayCaps& emulation) const {
    if (Result r = check_fault("display.get_caps"); r != ok) return r;
    hardware = {};
    emulation = {};
    hardware.has_3d = !config().software_3d;
    hardware.video_memory_total = 16u << 20;
    hardware.video_memory_free = 12u << 20;
    // The override replaces the whole hardware record, including has_3d from the configuration;
    // emulation stays all zero.
    if (g_test_caps_set) hardware = g_test_caps;
    return ok;
}

Result DisplayDevice::get_display_mode(DisplayMode& out) const {
    if (Result r = check_fault("display.get_display_mode"); r != ok) return r;
    out = mode_set_ ? mode_ : desktop_;
    return ok;
}

Result DisplayDevice::check_enum() const { return check_fault("display.enum_modes"); }

const std::vector<DisplayMode>& DisplayDevice::offered_modes() {
    // The two race modes, listed large first, amid modes the game must drop.
    static const std::vector<DisplayMode> modes{
        {320, 200, 8, 320},    {640, 480, 8, 640},   {640, 480, 16, 1280},
        {800, 600, 16, 1600},  {512, 384, 16, 1024}, {640, 480, 32, 2560},
        {1024, 768, 16, 2048},
    };
    return g_test_modes.empty() ? modes : g_test_modes;
}

Result DisplayDevice::set_cooperative_level(uint32_t flags) {
    if (Result r = check_fault("display.set_cooperative_level"); r != ok) return r;
    coop_ = flags;
    return ok;
}

Result DisplayDevice::set_display_mode(uint32_t width, uint32_t height, uint32_t bits) {
    if (Result r = check_fault("display.set_display_mode"); r != ok) return r;
    // A mode must match exactly in size and depth, and its pitch is taken from the list. On
    // failure the mode in force stays.
    for (const DisplayMode& m : offered_modes()) {
        if (m.width == width && m.height == height && m.bits == bits) {
            mode_ = m;
            mode_set_ = true;
            return ok;
        }
    }
    return err::invalid_mode;
}

Result DisplayDevice::restore_display_mode() {
    if (Result r = check_fault("display.restore_display_mode"); r != ok) return r;
    // mode_ keeps its last value, so current_mode() still returns it while get_display_mode
    // reports the desktop.
    mode_set_ = false;
    return ok;
}

Result DisplayDevice::create_surface(const SurfaceDesc& desc, std::unique_ptr<Surface>& out) {
    if (Result r = check_fault("display.create_surface"); r != ok) return r;
    const DisplayMode& m = mode_set_ ? mode_ : desktop_;
    if (desc.caps & surface_caps::primary) {
        // A primary ignores the requested size and takes that of the mode in force, so set the
        // mode first: a later change does not resize existing surfaces.
        uint32_t bits = m.bits;
        auto primary = std::make_unique<Surface>(this, desc, m.width, m.height, bits);
        // One back buffer is made however many are asked for. It does not carry the primary bit,
        // and the primary owns it.
        if ((desc.caps & surface_caps::flip) && desc.back_buffer_count >= 1) {
            SurfaceDesc back = desc;
            back.caps = (desc.caps & ~(surface_caps::primary | surface_caps::complex)) |
                        surface_caps::back_buffer;
            primary->back_ = std::make_unique<Surface>(this, back, m.width, m.height, bits);
        }
        out = std::move(primary);
        return ok;
    }
    if (desc.width == 0 || desc.height == 0 || desc.width > 4096 || desc.height > 4096)
        return err::invalid_params;
    uint32_t bits = m.bits;
    if (desc.caps & surface_caps::zbuffer) {
        if (desc.zbuffer_bits != 16 && desc.zbuffer_bits != 24 && desc.zbuffer_bits != 32)
            return err::invalid_params;
        // A 24-bit depth buffer is stored in 32-bit cells, so a row 640 wide takes 2560 bytes. The
        // description still says 24.
        bits = desc.zbuffer_bits == 24 ? 32 : desc.zbuffer_bits;
    }
    out = std::make_unique<Surface>(this, desc, desc.width, desc.height, bits);
    return ok;
}

Result DisplayDevice::create_palette(const PaletteEntry* entries256, std::unique_ptr<Palette>& out) {
    if (Result r = check_fault("display.create_palette"); r != ok) return r;
    out = std::make_unique<Palette>();
    // With null the entries keep their zero defaults, so every colour is black until set_entries
    // is called.
    if (entries256) std::copy(entries256, entries256 + 256, out->entries);
    return ok;
}

void DisplayDevice::mark_all_lost() {
    for (Surface* s : surfaces_) s->lost_ = true;
}

std::vector<DisplayDriver> enumerate_display_drivers() {
    return {DisplayDriver{false, 0, "Primary Display Driver"}};
}

Result create_display_device(const DisplayDriver* driver, std::unique_ptr<DisplayDevice>& out) {
    if (Result r = check_fault("display.create"); r != ok) return r;
    if (driver && driver->has_id) return err::not_found;
    // The constructor is private and open to this friend function, but not to std::make_unique,
    // hence the plain new.
    out.reset(new DisplayDevice());
    return ok;
}

}  // namespace platform
