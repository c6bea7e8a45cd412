#include "shell/platform_objects.h"

#include "audio/audio.h"
#include "shell/scene_setup.h"

std::unique_ptr<platform::DisplayDevice> DD_Display;
std::unique_ptr<platform::Surface> Primary_Surface_Owner;
platform::Surface* Primary_Surface;
platform::Surface* Back_Buffer;
std::unique_ptr<platform::Surface> Depth_Buffer;

scene::Root* RM_Root;
scene::Frame* Scene_Root_Frame;
scene::Frame* Camera_Frame;
scene::Viewport* RM_Viewport;
scene::Device* RM_Device;

int32_t Screen_Width = 640;
int32_t Screen_Height = 480;
int32_t Screen_Depth = 16;
int32_t Screen_Pitch = 1280;

void Release_Race_Surfaces() {
    Depth_Buffer.reset();
    Back_Buffer = nullptr;
    Primary_Surface = nullptr;
    Primary_Surface_Owner.reset();
}

void Release_All() {
    Release_3D_Device();  // viewport, immediate-mode devices, 3D device
    Release_Race_Surfaces();
    if (DD_Display) DD_Display->restore_display_mode();
    Release_Sounds();
    Release_Scene_Root_Object();
    if (DD_Display) DD_Display->set_cooperative_level(platform::cooperative::normal);
    DD_Display.reset();
}
