// Local to src/shell: the 3D half of the display set-up, kept apart from the
// display half so each reads on its own.
#pragma once
#include <functional>

#include "shell/display_setup.h"

// The 3D object of the display device (a Direct3D failure when it fails).
int Query_3D_Object();

// Calls `each(id, hardware_side, software_side)` for every 3D device.
// Returns a platform result code.
int32_t Enumerate_3D_Devices(
    const std::function<void(int32_t, const Device_Description&, const Device_Description&)>& each);

// The scene root object with its default texture colours and shades.
int Create_Scene_Root_Object();

// The 3D device on the back buffer, its settings, the viewport band and the
// immediate-mode objects. Failures are reported by the family of the call.
int Create_3D_Device(uint32_t width, uint32_t height);

// The table-fog state change (linear, start, end) on the 3D device: 1 or 0.
int Set_Table_Fog_State(float start, float end);

// Scene fog on the scene root frame.
int Set_Scene_Fog(bool enable, uint32_t colour, float start, float end, float density, bool linear_mode);

// The scene root frame, the camera frame and the lights the menu makes before
// its first 3D page.
int Create_Scene_Frames();

void Release_3D_Device();
void Release_Scene_Root_Object();
