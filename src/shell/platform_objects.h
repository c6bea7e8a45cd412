// The platform objects of the race display and the 3D scene, and the display
// values derived from them. Each object is null while absent; releasing sets
// it back to null.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "scene/scene.h"

// --- display objects (whole run) --------------------------------------------
extern std::unique_ptr<platform::DisplayDevice> DD_Display;  // display object
extern std::unique_ptr<platform::Surface> Primary_Surface_Owner;
extern platform::Surface* Primary_Surface;  // flipping primary, null when absent
extern platform::Surface* Back_Buffer;      // its back buffer
extern std::unique_ptr<platform::Surface> Depth_Buffer;

// --- 3D scene objects (whole run) -------------------------------------------
extern scene::Root* RM_Root;            // makes every scene object
extern scene::Frame* Scene_Root_Frame;  // root of everything rendered
extern scene::Frame* Camera_Frame;      // child of the root; the racer's eye
extern scene::Viewport* RM_Viewport;
extern scene::Device* RM_Device;

// --- display values ----------------------------------------------------------
extern int32_t Screen_Width;   // pixels: 640 or 512 in a race mode
extern int32_t Screen_Height;  // pixels: 480 or 384
extern int32_t Screen_Depth;   // bits per pixel
extern int32_t Screen_Pitch;   // bytes per row of the primary surface

// Releases the race display surfaces (primary, back buffer, depth).
void Release_Race_Surfaces();

// Releases every platform object in the fixed order; each only if present.
void Release_All();

// When set (by tests), Release_All appends the name of each object it
// releases, in order.
extern std::vector<std::string>* Release_Trace;
