// The 3D scene: frames, visuals, lights, viewport and device.
//
// This is the first cut: just what the frame cycle calls. The full scene graph,
// the .X reader and the rasterizer grow behind these same calls.
#pragma once
#include <cstdint>
#include <vector>

namespace scene {

using Result = int32_t;
constexpr Result ok = 0;

class Frame {
public:
    // Advances the motions of this frame and its children by `delta` (ms).
    Result move(float delta);

    std::vector<Frame*> children;
};

class Viewport {
public:
    // Clears the viewport's picture to the scene background and its depth.
    Result clear();
    // Clears only the depth of the rectangle, keeping the picture below.
    Result clear_depth(int x1, int y1, int x2, int y2);
    Result render(Frame* scene_root);
    Result force_update(int x1, int y1, int x2, int y2);
};

class Device {
public:
    Result update();
};

}  // namespace scene
