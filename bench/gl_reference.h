// The reference renderer of the llvmpipe comparison: Mesa's llvmpipe,
// reached through EGL without a window, drawing what hangs under a scene
// frame with fixed-function OpenGL in the state our device would use.
//
// The scene is walked once per view (load): every visual under the scene
// frame becomes world-space triangles with their normals, texture
// coordinates and colours, grouped by the GL state they need, and every
// light becomes a GL light. A frame (draw) then only clears, culls whole
// visuals against the view, draws the opaque groups, sorts the blended faces
// far to near and draws them, and waits for llvmpipe with glFinish.
//
// The picture is 5-6-5 with a 16-bit depth buffer, read back rows top
// first like our render target, so the two can be compared pixel for pixel.
// Our device's hardware (RGB) side is what it matches; the mono colour model
// of the software device is not reproduced.
//
// Where GL cannot say what our renderer does, the reference comes close:
// - a point light's range cuts ours off per vertex; here a light with a
//   range shines on a whole visual when the visual's bounding sphere reaches
//   into the range, and not at all otherwise;
// - ours maps textures affinely on meshes that do not ask for perspective
//   and interpolates colours linearly on the screen; GL is always
//   perspective-correct;
// - ours keeps depth linear in view distance; GL's depth is 1/z;
// - specular powers above GL's limit of 128 are drawn with 128;
// - on a device that blends without sorting, ours draws blended faces among
//   the opaque ones; here they come after them, in the order met.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/scene.h"

namespace bench {

enum class TextureFilter { nearest, linear };

class GlReference {
public:
    GlReference();
    ~GlReference();
    GlReference(const GlReference&) = delete;
    GlReference& operator=(const GlReference&) = delete;

    // Starts llvmpipe with `threads` rasterizer threads (LP_NUM_THREADS is set
    // before EGL starts) and makes the width x height framebuffer. False, with
    // the reason in `why`, when there is no EGL, no surfaceless platform, no
    // desktop GL or no such framebuffer; the object then stays unusable.
    bool start(int32_t width, int32_t height, int32_t threads, TextureFilter filter, std::string& why);
    bool started() const;
    // GL_RENDERER and GL_VERSION of the context.
    std::string renderer() const;

    // Takes the scene as `viewport` would draw it now: its camera, view
    // settings and rectangle, its device's settings, and everything under
    // `scene` as it hangs at this moment. Later changes to the scene are not
    // seen until the next load.
    void load(scene::Viewport& viewport, scene::Frame* scene);

    // One frame of the loaded scene, finished (glFinish) before it returns.
    void draw();

    // The framebuffer as 5-6-5 pixels, rows top first, `width` pixels a row.
    void read(std::vector<uint16_t>& pixels) const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace bench
