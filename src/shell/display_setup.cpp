/*
 * Chooses the display device and 3D driver at start-up, lists the race modes they can show, and
 * later switches the screen into one of them. Platform_Startup fills the globals here in a fixed
 * order: device and capabilities, then the driver choice, then the mode list, whose filter reads
 * both. Open_Race_Display turns the screen_size option into an index of that list, and
 * Set_Race_Display_Mode builds the surfaces, depth buffer, 3D device and fog from the active
 * driver values. A step that fails leaves what earlier steps made in place.
 */
#include "shell/display_setup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "audio/audio.h"
#include "images/images.h"
#include "menu/menu.h"
#include "platform/text.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"
#include "shell/scene_setup.h"

Mode_Entry Mode_List[MODE_LIST_CAPACITY];
int32_t Mode_Count;
int32_t Current_Mode;

Driver_Search Hardware_Search, Software_Search, Active_Search;

int32_t Hardware_3D;
int32_t Driver_Id = -1;
uint32_t Active_Depth_Bits, Hardware_Depth_Bits, Software_Depth_Bits;
uint32_t Active_Depth_Memory, Hardware_Depth_Memory, Software_Depth_Memory;
int32_t Fog_Caps;
int32_t Alpha_Blend;
platform::DisplayCaps Hardware_Caps, Emulation_Caps;
uint32_t Display_Bytes;
int32_t Text_Width;
platform::PaletteEntry Race_Palette[256];

namespace {

// Both ids start at -1 because 0 counts as a device that was found, as in Filter_Mode's test
// hardware_id >= 0.
constexpr Driver_Search Empty_Search = {0, -1, {}, -1, {}};

// The display device: the first secondary driver with 3D hardware, else the
// primary display driver.
int Choose_Display_Device() {
    // An error from a candidate ends the search instead of moving on to the next driver.
    // DD_Display stays unset then, so the primary driver gets its turn below and the function can
    // still succeed.
    for (const platform::DisplayDriver& driver : platform::enumerate_display_drivers()) {
        if (!driver.has_id) continue;  // the primary display driver comes last
        std::unique_ptr<platform::DisplayDevice> candidate;
        platform::Result r = platform::create_display_device(&driver, candidate);
        platform::DisplayCaps hw, emu;
        if (r == platform::ok) r = candidate->get_caps(hw, emu);
        if (r != platform::ok) {
            REPORT_DD(r);
            break;
        }
        if (hw.has_3d) {
            // Ownership moves to DD_Display; a candidate without 3D is destroyed at the end of its
            // pass.
            DD_Display = std::move(candidate);
            break;
        }
    }
    if (!DD_Display) {
        platform::Result r = platform::create_display_device(nullptr, DD_Display);
        if (r != platform::ok) {
            REPORT_DD(r);
            return 0;
        }
    }
    return 1;
}

// An unlisted depth gives 0, which matches no flag, so a mask test with it fails.
uint32_t Bit_Depth_Flag(uint32_t bits) {
    switch (bits) {
        case 8: return BD_8;
        case 16: return BD_16;
        case 24: return BD_24;
        case 32: return BD_32;
        default: return 0;
    }
}

// Keeps the two race modes, in the order the device lists them.
bool Filter_Mode(const platform::DisplayMode& m) {
    const uint32_t w = m.width, h = m.height, b = m.bits;
    if (Active_Search.hardware_id >= 0) {
        if (b == 8 || b == 16 || b == 24 || b == 32) {
            // Front, back and depth buffer must all fit in video memory.
            const uint64_t need = uint64_t{w} * h * (b / 8) * 3;
            // Three buffers of 640 x 480 at 16 bits need 640 * 480 * 2 * 3 = 1,843,200 bytes. The
            // desktop's Display_Bytes count as available on top of the free memory, and the sum is
            // made in 64 bits so that it cannot wrap.
            if (need > uint64_t{Hardware_Caps.video_memory_free} + Display_Bytes) return true;
            if (!(Active_Search.hardware_desc.render_bit_depths & Bit_Depth_Flag(b))) return true;
        }
        // Mode_Count is the slot this mode is about to take, so the default has to be noted before
        // the append below raises it.
        if (w == 640 && h == 480 && b == 16) Current_Mode = Mode_Count;
    }
    const bool race_mode = b == 16 && ((w == 640 && h == 480) || (w == 512 && h == 384));
    if (race_mode && Mode_Count < MODE_LIST_CAPACITY) Mode_List[Mode_Count++] = {w, h, b};
    return true;
}

// Smallest area first; Current_Mode follows the entry it names.
void Sort_Mode_List() {
    // Adjacent swaps repeat for Mode_Count passes, enough to sort any starting order. With 640 x
    // 480 (307,200 pixels) in slot 0 and 512 x 384 (196,608) in slot 1, the two swap and a
    // Current_Mode of 0 becomes 1. The test is strict, so equal areas stay in listing order.
    for (int pass = 0; pass < Mode_Count; ++pass) {
        for (int i = 0; i + 1 < Mode_Count; ++i) {
            uint64_t a = uint64_t{Mode_List[i].width} * Mode_List[i].height;
            uint64_t b = uint64_t{Mode_List[i + 1].width} * Mode_List[i + 1].height;
            if (a > b) {
                std::swap(Mode_List[i], Mode_List[i + 1]);
                if (Current_Mode == i) Current_Mode = i + 1;
                else if (Current_Mode == i + 1) Current_Mode = i;
            }
        }
    }
}

}  // namespace

// The path is relative, so the data folder must already be the working directory; Kelvara_Main
// enters it before the game runs.
int Read_Race_Palette() {
    FILE* f = std::fopen("stunt_1/xs_sr1.col", "rb");
    if (!f) {
        std::fprintf(stderr, "kelvara: the race palette stunt_1/xs_sr1.col cannot be opened: %s\n", std::strerror(errno));
        Record_Failure("Couldn't load GALDRYNE.PAL!");
        return 0;
    }
    uint8_t triples[768] = {};
    std::fseek(f, 8, SEEK_SET);
    size_t got = std::fread(triples, 1, sizeof triples, f);
    // errno is saved before fclose, which may overwrite it.
    const int read_error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (read_error != 0) {
        std::fprintf(stderr, "kelvara: the race palette stunt_1/xs_sr1.col cannot be read: %s\n",
                     std::strerror(read_error));
        Record_Failure("Couldn't load GALDRYNE.PAL!");
        return 0;
    }
    if (got != sizeof triples) {
        // A cut-short palette file is as good as a missing one.
        std::fprintf(stderr, "kelvara: the race palette stunt_1/xs_sr1.col holds %zu of its 768 colour bytes\n", got);
        Record_Failure("Couldn't load GALDRYNE.PAL!");
        return 0;
    }
    constexpr uint8_t PC_NOCOLLAPSE = 0x04;
    // Entry 0 is forced to black whatever the file's first triple holds. The others keep their
    // positions: entry 1 comes from bytes 3 to 5 and entry 255 from bytes 765 to 767, the last
    // ones read.
    Race_Palette[0] = {0, 0, 0, PC_NOCOLLAPSE};
    for (int i = 1; i < 256; ++i)
        Race_Palette[i] = {triples[i * 3], triples[i * 3 + 1], triples[i * 3 + 2], PC_NOCOLLAPSE};
    return 1;
}

void Reset_Display_Setup() {
    std::memset(Mode_List, 0, sizeof Mode_List);
    Mode_Count = Current_Mode = 0;
    Hardware_Search = Software_Search = Active_Search = Empty_Search;
    Hardware_3D = 0;
    Driver_Id = -1;
    Active_Depth_Bits = Hardware_Depth_Bits = Software_Depth_Bits = 0;
    Active_Depth_Memory = Hardware_Depth_Memory = Software_Depth_Memory = 0;
    Fog_Caps = Alpha_Blend = 0;
    Hardware_Caps = Emulation_Caps = {};
    Display_Bytes = 0;
    Text_Width = 0;
    for (auto& entry : Race_Palette) entry = {};
}

// Copies the results of a search, so it has to run again after a new search or a change of device.
// Any value but 1 selects hardware. The software set carries hardware_id -1, which makes
// Filter_Mode skip its video memory and render depth checks.
void Choose_Device_Set(int32_t software) {
    if (software == 1) {
        Driver_Id = Software_Search.software_id;
        Active_Depth_Memory = Software_Depth_Memory;
        Active_Depth_Bits = Software_Depth_Bits;
        Active_Search = Software_Search;
    } else {
        Driver_Id = Hardware_Search.hardware_id;
        Active_Depth_Memory = Hardware_Depth_Memory;
        Active_Depth_Bits = Hardware_Depth_Bits;
        Active_Search = Hardware_Search;
    }
}

// Lists the devices once for the hardware search and once for the software search, whatever the
// first one found. The outcome overwrites the software, view distance, detail, fog and sky
// options, so values set earlier in Game_Options do not survive this call.
int Choose_3D_Driver() {
    Hardware_Search = Software_Search = Active_Search = Empty_Search;
    Hardware_Search.colour_model = Hardware_3D ? COLOR_RGB : COLOR_MONO;
    Software_Search.colour_model = COLOR_MONO;

    bool hardware_taken = false;
    int32_t r = Enumerate_3D_Devices([&](int32_t id, const Device_Description& hw, const Device_Description& sw) {
        // The callback returns nothing and cannot stop the listing, so the first suitable hardware
        // device is kept by ignoring those after it.
        if (hardware_taken) return;
        if (hw.colour_model & Hardware_Search.colour_model) {
            // A device without a depth buffer is passed over entirely.
            if (hw.depth_bit_depths & (BD_16 | BD_24 | BD_32)) {
                Hardware_Search.hardware_desc = hw;
                Hardware_Search.hardware_id = id;
                hardware_taken = true;
            }
        } else if (sw.colour_model & Hardware_Search.colour_model) {
            // A software match is noted only for a device whose hardware side lacks the wanted
            // colour model, and a later match replaces it. Driver_Id is provisional here, as
            // Choose_Device_Set assigns it below.
            Hardware_Search.software_desc = sw;
            Hardware_Search.software_id = id;
            Driver_Id = id;
        }
    });
    if (r == 0) {
        r = Enumerate_3D_Devices([&](int32_t id, const Device_Description&, const Device_Description& sw) {
            if (sw.colour_model & Software_Search.colour_model) {
                Software_Search.software_desc = sw;  // the last match wins
                Software_Search.software_id = id;
                Driver_Id = id;
            }
        });
    }
    // One check covers both listings, because the second runs only when the first returned 0.
    if (r != 0) {
        REPORT_D3D(r);
        return 0;
    }

    if (hardware_taken) {
        Game_Options.software_3d = 0;
        Game_Options.view_distance = 2;
        Game_Options.detail_level = 2;
        Hardware_Depth_Memory = platform::surface_caps::video_memory;
        const uint32_t depths = Hardware_Search.hardware_desc.depth_bit_depths;
        // The shallowest depth on offer wins: flags 0x500 (BD_16 and BD_32) give 16, and 0x300
        // (BD_24 and BD_32) give 24. The closing 0 is not reached, since a device is taken only
        // with one of these three flags.
        Hardware_Depth_Bits = depths & BD_16 ? 16 : depths & BD_24 ? 24 : depths & BD_32 ? 32 : 0;
    } else {
        Game_Options.software_3d = 1;
        Game_Options.view_distance = 0;
        Game_Options.detail_level = 1;
    }
    Software_Depth_Memory = platform::surface_caps::system_memory;
    Software_Depth_Bits = 16;

    // Has to follow the assignments above, because it copies the depth bits and memory of the
    // chosen set into the active ones.
    Choose_Device_Set(Game_Options.software_3d);

    if (Game_Options.software_3d == 1) {
        Fog_Caps = 0;
        Game_Options.fog_level = 0;
        Game_Options.sky_model = 0;
        Sky_Model_Active = 0;
        Alpha_Blend = 0;
    } else {
        const Device_Description& d = Hardware_Search.hardware_desc;
        // Table fog is tested first, so a device with both fog flags gets Fog_Caps 2 and the sky
        // model.
        if (d.triangle_raster_caps & RASTER_FOG_TABLE) {
            Fog_Caps = 2;
            Game_Options.fog_level = 3;
            Game_Options.sky_model = 1;
            Sky_Model_Active = 1;
            Fog_Colour = 0xCED5E6;
            // The distances that go with the colour, as the options page sets
            // them: without them the fog would swallow the menu's arrow.
            Fog_Start = 0.0f;
            Fog_End = 1000.0f;
        } else if (d.triangle_raster_caps & RASTER_FOG_VERTEX) {
            Fog_Caps = 1;
            Game_Options.fog_level = 1;
            Game_Options.sky_model = 0;
            Sky_Model_Active = 0;
            Fog_Colour = 0xFFFFFF;
            Fog_Start = 0.0f;
            Fog_End = 2000.0f;
        } else {
            Fog_Caps = 0;
            Game_Options.fog_level = 0;
            Game_Options.sky_model = 0;
            Sky_Model_Active = 0;
        }
        Alpha_Blend = (d.triangle_shade_caps & SHADE_ALPHA_GOURAUD_BLEND) ? 1 : 0;
    }
    return 1;
}

int Platform_Startup() {
    if (!Choose_Display_Device()) return 0;

    platform::DisplayMode desktop;
    platform::Result r = DD_Display->get_display_mode(desktop);
    if (r != platform::ok) {
        REPORT_DD(r);
        return 0;
    }
    // Filter_Mode adds these bytes to the free video memory, so they are needed before the modes
    // are listed. A pitch of 2048 and 768 rows give 1,572,864.
    Display_Bytes = static_cast<uint32_t>(desktop.pitch) * desktop.height;

    if ((r = DD_Display->get_caps(Hardware_Caps, Emulation_Caps)) != platform::ok) {
        REPORT_DD(r);
        return 0;
    }
    Hardware_3D = Hardware_Caps.has_3d ? 1 : 0;

    if (!Query_3D_Object()) return 0;

    if (!Choose_3D_Driver()) {
        Record_Failure("Error locating suitable Direct3D driver!");
        return 0;
    }

    // Filter_Mode appends, so the count must be 0 before each listing.
    Mode_Count = 0;
    if ((r = DD_Display->enum_display_modes(Filter_Mode)) != platform::ok) {
        REPORT_DD(r);
        return 0;
    }
    // With a single race mode the option follows the list, so that Open_Race_Display compares
    // Screen_Width with a width that the list holds. Any other count leaves the option alone.
    if (Mode_Count == 1) Game_Options.screen_size = Mode_List[0].width == 640 ? 1 : 0;
    Sort_Mode_List();

    if (!Create_Scene_Root_Object()) return 0;

    if (!Start_Sound()) return 0;

    return Read_Race_Palette();
}

// DD_Display is used without a test, so it must exist by now; Open_Race_Display checks it first.
int Take_Exclusive_Mode() {
    platform::Result r = DD_Display->set_cooperative_level(
        platform::cooperative::exclusive | platform::cooperative::fullscreen | platform::cooperative::allow_modex);
    if (r != platform::ok) {
        REPORT_DD(r);
        return 0;
    }
    return 1;
}

int Set_Race_Display_Mode(int index) {
    if (!DD_Display) return 0;
    // Set before any step can fail, so after a 0 return Current_Mode names the mode that was asked
    // for, not one that is showing.
    Current_Mode = index;
    // An empty or short list leaves a zero entry, which no display accepts.
    const Mode_Entry mode = index >= 0 && index < MODE_LIST_CAPACITY ? Mode_List[index] : Mode_Entry{};

    // The old 3D device goes before the surfaces it draws to, and both go before the mode changes
    // under them.
    Release_3D_Device();
    Release_Race_Surfaces();

    platform::Result r = DD_Display->set_display_mode(mode.width, mode.height, mode.bit_depth);
    if (r != platform::ok) {
        REPORT_DD(r);
        return 0;
    }

    platform::SurfaceDesc desc;
    desc.caps = platform::surface_caps::primary | platform::surface_caps::flip | platform::surface_caps::complex |
                platform::surface_caps::device_3d;
    desc.back_buffer_count = 1;
    if ((r = DD_Display->create_surface(desc, Primary_Surface_Owner)) != platform::ok) {
        REPORT_DD(r);
        return 0;
    }
    // A plain pointer to what Primary_Surface_Owner holds, so it is valid only as long as the
    // owner keeps this surface.
    Primary_Surface = Primary_Surface_Owner.get();
    if ((r = Primary_Surface->get_attached_back_buffer(Back_Buffer)) != platform::ok) {
        REPORT_DD(r);
        return 0;
    }

    platform::PixelMasks masks;
    if ((r = Primary_Surface->get_pixel_format(masks)) != platform::ok) {
        REPORT_DD(r);
        return 0;
    }
    Red_Mask = masks.red;
    Green_Mask = masks.green;
    Blue_Mask = masks.blue;

    platform::SurfaceDesc primary_desc;
    int32_t pitch = 0;
    if ((r = Primary_Surface->get_desc(primary_desc, pitch)) != platform::ok) {
        REPORT_DD(r);
        return 0;
    }
    Screen_Pitch = pitch;

    // Zero bits mean no depth buffer. Otherwise the buffer has the mode's size, lies in the memory
    // type of the active set and is attached to the back buffer before the 3D device is created,
    // as Direct3D expects.
    if (Active_Depth_Bits != 0) {
        platform::SurfaceDesc depth;
        depth.caps = Active_Depth_Memory | platform::surface_caps::zbuffer;
        depth.width = mode.width;
        depth.height = mode.height;
        depth.zbuffer_bits = Active_Depth_Bits;
        if ((r = DD_Display->create_surface(depth, Depth_Buffer)) != platform::ok ||
            (r = Back_Buffer->add_attached_surface(Depth_Buffer.get())) != platform::ok) {
            REPORT_DD(r);
            return 0;
        }
    }

    if (!Create_3D_Device(mode.width, mode.height)) return 0;
    if (!Setup_Fog()) return 0;

    // Written only once the device and fog are ready. Open_Race_Display compares Screen_Width with
    // the wanted width to tell whether the display is already up.
    Screen_Width = static_cast<int32_t>(mode.width);
    Screen_Height = static_cast<int32_t>(mode.height);
    Screen_Depth = static_cast<int32_t>(mode.bit_depth);

    platform::TextContext dc(Back_Buffer);
    dc.select_font(platform::default_window_font());
    platform::TextMetrics tm;
    // A failed measurement is not fatal: 8 pixels stand in for the average width.
    Text_Width = dc.get_text_metrics(tm) == platform::ok ? tm.average_char_width : 8;
    return 1;
}

int Setup_Fog() {
    // Having no fog to set counts as success, so Set_Race_Display_Mode carries on.
    if (Game_Options.software_3d == 1 || Game_Options.fog_level == 0) return 1;
    if (Fog_Caps == 2) {
        // For table fog the scene's own range is put at 10000 to 10001, and the working distances
        // go to the table state instead; with the start-up values those are 0 to 1000. The vertex
        // fog call below hands Fog_Start and Fog_End straight to the scene.
        if (!Set_Scene_Fog(true, Fog_Colour, 10000.0f, 10001.0f, 0.0f, false)) return 0;
        return Set_Table_Fog_State(Fog_Start, Fog_End);
    }
    return Set_Scene_Fog(true, Fog_Colour, Fog_Start, Fog_End, 1.0f, true);
}

int Open_Race_Display() {
    if (!DD_Display) return 0;
    // A change of screen_size makes the widths differ, so the display is then built again rather
    // than reused.
    if (Primary_Surface && Screen_Width == (Game_Options.screen_size ? 640 : 512)) return 1;
    if (!Take_Exclusive_Mode()) {
        Record_Failure("Could not set exclusive mode!");
        return 0;
    }
    if (!Create_Scene_Frames()) return 0;
    int index = 0;
    // With one entry of each size, sorting has put 512 x 384 in slot 0 and 640 x 480 in slot 1. A
    // screen_size of 1 asks for 640 and gives index 1; 0 asks for 512 and gives index 0. Any other
    // count uses slot 0.
    if (Mode_Count == 2) {
        const uint32_t width = Game_Options.screen_size ? 640 : 512;
        index = Mode_List[1].width == width ? 1 : 0;
    }
    return Set_Race_Display_Mode(index);
}
