// The 3D scene layer: the game's retained-mode scene graph and software
// rasterizer. Game code includes this header (or the one header it needs).
//
//   scene/result.h     Result codes (0 ok, 0x88760000 + n), last_error()
//   scene/fault.h      fault injection for tests
//   scene/math.h       Vector, Matrix, Quaternion, Box, Color, vector_rotate,
//                      create_color_rgba
//   scene/object.h     Object (reference count, app data), Ref<T>
//   scene/root.h       Root and create_root: makes frames, mesh builders,
//                      materials, lights, animation sets, devices, viewports,
//                      and loads textures
//   scene/frame.h      Frame: hierarchy, visuals, lights, placement, motion,
//                      scene background and fog
//   scene/mesh.h       MeshBuilder (.X loading, colour, material, quality),
//                      FaceArray, Face, render qualities
//   scene/texture.h    Texture (decal transparency), Material, Light
//   scene/animation.h  AnimationSet (load under a frame, set_time)
//   scene/device.h     Device, RenderTarget, enumerate_devices, table fog
//   scene/viewport.h   Viewport: clear, clear_depth, render, view settings
//   scene/xfile.h      the .X text reader as plain data
//   scene/image_file.h the BMP and PPM readers
//
// Ownership (see object.h): reference counts. create_* and
// MeshBuilder::get_faces hand the caller one reference, which release()
// gives back; the game releases its objects and sets its pointers to null.
// Objects held inside the scene (children, visuals, lights, textures) are
// kept alive by their holders. get_* results are borrowed.
//
// Space is left-handed with y up and row vectors; a camera looks along its
// frame's +z; front faces run clockwise as seen from the viewer.
#pragma once

#include "scene/animation.h"
#include "scene/device.h"
#include "scene/fault.h"
#include "scene/frame.h"
#include "scene/math.h"
#include "scene/mesh.h"
#include "scene/object.h"
#include "scene/result.h"
#include "scene/root.h"
#include "scene/texture.h"
#include "scene/viewport.h"
