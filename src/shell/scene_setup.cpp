// The 3D half of the display set-up.
#include "shell/scene_setup.h"

#include "platform/fault.h"
#include "platform/platform.h"
#include "shell/failure.h"
#include "shell/platform_objects.h"

namespace {

// The two 3D devices of this machine: an accelerated one and a plain software
// one. Both draw with the game's own rasterizer; --software-3d hides the first.
const Device_Description Hardware_Device = {COLOR_RGB, BD_16, BD_16, RASTER_FOG_TABLE | RASTER_FOG_VERTEX,
                                            SHADE_ALPHA_GOURAUD_BLEND};
const Device_Description Software_Device = {COLOR_MONO, BD_16, BD_8 | BD_16, 0, 0};
const Device_Description No_Device = {};

scene::Frame Root_Frame_Storage, Camera_Frame_Storage;
scene::Viewport Viewport_Storage;
scene::Device Device_Storage;

}  // namespace

int Query_3D_Object() {
    if (int32_t r = platform::check_fault("d3d.query"); r != 0) {
        REPORT_D3D(r);
        return 0;
    }
    return 1;
}

int32_t Enumerate_3D_Devices(
    const std::function<void(int32_t, const Device_Description&, const Device_Description&)>& each) {
    if (int32_t r = platform::check_fault("d3d.enum_devices"); r != 0) return r;
    if (!platform::config().software_3d) each(0, Hardware_Device, No_Device);
    each(1, No_Device, Software_Device);
    return 0;
}

int Create_Scene_Root_Object() { return 1; }

int Create_3D_Device(uint32_t, uint32_t) {
    RM_Device = &Device_Storage;
    RM_Viewport = &Viewport_Storage;
    return 1;
}

int Set_Table_Fog_State(float, float) { return 1; }

int Set_Scene_Fog(bool, uint32_t, float, float, float, bool) { return 1; }

int Create_Scene_Frames() {
    Scene_Root_Frame = &Root_Frame_Storage;
    Camera_Frame = &Camera_Frame_Storage;
    return 1;
}

void Release_3D_Device() {
    RM_Viewport = nullptr;
    RM_Device = nullptr;
}

void Release_Scene_Root_Object() {}
