#include "shell/display_setup.h"

#include "audio/audio.h"
#include "menu/menu.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"

int Platform_Startup() {
    if (!DD_Display) {
        platform::Result r = platform::create_display_device(nullptr, DD_Display);
        if (r != platform::ok) {
            REPORT_DD(r);
            return 0;
        }
    }
    if (!Start_Sound()) return 0;
    return 1;
}

int Open_Race_Display() {
    if (!DD_Display) return 0;
    const uint32_t w = Game_Options.screen_size ? 640 : 512;
    const uint32_t h = Game_Options.screen_size ? 480 : 384;
    if (Primary_Surface && Screen_Width == static_cast<int32_t>(w)) return 1;
    Release_Race_Surfaces();
    platform::Result r = DD_Display->set_display_mode(w, h, 16);
    if (r != platform::ok) {
        REPORT_DD(r);
        return 0;
    }
    platform::SurfaceDesc desc;
    desc.caps = platform::surface_caps::primary | platform::surface_caps::flip |
                platform::surface_caps::complex | platform::surface_caps::device_3d;
    desc.back_buffer_count = 1;
    if ((r = DD_Display->create_surface(desc, Primary_Surface_Owner)) != platform::ok) {
        REPORT_DD(r);
        return 0;
    }
    Primary_Surface = Primary_Surface_Owner.get();
    if ((r = Primary_Surface->get_attached_back_buffer(Back_Buffer)) != platform::ok) {
        REPORT_DD(r);
        return 0;
    }
    platform::SurfaceDesc depth;
    depth.caps = platform::surface_caps::zbuffer | platform::surface_caps::system_memory;
    depth.width = w;
    depth.height = h;
    depth.zbuffer_bits = 16;
    if ((r = DD_Display->create_surface(depth, Depth_Buffer)) != platform::ok ||
        (r = Back_Buffer->add_attached_surface(Depth_Buffer.get())) != platform::ok) {
        REPORT_DD(r);
        return 0;
    }
    Screen_Width = static_cast<int32_t>(w);
    Screen_Height = static_cast<int32_t>(h);
    Screen_Depth = 16;
    Screen_Pitch = Primary_Surface->pitch();
    return 1;
}
