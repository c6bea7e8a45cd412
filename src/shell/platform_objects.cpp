/*
 * Owns the display and scene objects and takes them down in a fixed order. Release_All goes from
 * the users to what they use: viewport and device before the surfaces, and the display object
 * last.
 */
#include "shell/platform_objects.h"

#include "audio/audio.h"
#include "menu/menu.h"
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
// Matches the other defaults: 640 pixels of 16 bits take 1280 bytes.
int32_t Screen_Pitch = 1280;

void Release_Race_Surfaces() {
    Depth_Buffer.reset();
    // The plain pointers are cleared before the owner frees the primary surface, so they never
    // point at freed memory.
    Back_Buffer = nullptr;
    Primary_Surface = nullptr;
    Primary_Surface_Owner.reset();
}

std::vector<std::string>* Release_Trace;

namespace {
// Has to be called before the release it names, because `present` is read from the pointer that
// the release clears.
void Trace(const char* what, bool present) {
    if (Release_Trace && present) Release_Trace->push_back(what);
}
}  // namespace

void Release_All() {
    // The menu's own 8-bit display, when the game ends on an 8-bit page.
    Release_Menu_Display();
    Trace("viewport", RM_Viewport);
    Trace("device", RM_Device);
    Release_3D_Device();
    Trace("depth buffer", Depth_Buffer != nullptr);
    Trace("back buffer", Back_Buffer);
    Trace("primary surface", Primary_Surface);
    Release_Race_Surfaces();
    Trace("display mode", DD_Display != nullptr);
    if (DD_Display) DD_Display->restore_display_mode();
    Trace("sounds", true);
    Release_Sounds();
    Trace("scene root", RM_Root);
    Release_Scene_Root_Object();
    Trace("cooperative level", DD_Display != nullptr);
    if (DD_Display) DD_Display->set_cooperative_level(platform::cooperative::normal);
    Trace("display object", DD_Display != nullptr);
    DD_Display.reset();
}
